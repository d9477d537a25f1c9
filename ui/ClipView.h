#pragma once
// The player's side of clip export: I and O set the range's start and end at the playing second,
// X the seconds around the next G-sensor event; the range is a band on the progress slider and a
// new recording clears it. Ctrl+E opens the export dialog; the export then runs in the
// background while playback goes on, with its progress, a cancel button and the result in a
// strip in the title bar. One export at a time; closing the window cancels it and waits.

#include "export/ClipExportJob.h"
#include "export/ClipRange.h"
#include "recordings/RecordingEntry.h"
#include "ui/ClipExportDlg.h"

#include <QLabel>
#include <QObject>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class CVindrelDlg;

class CClipView : public QObject {
    Q_OBJECT

public:
    /// videosFolder: where clips go by default (in Vindrel/ inside it).
    CClipView(CVindrelDlg& dialog, QString videosFolder);
    ~CClipView() override;

    /// I, O and X at the playing second.
    void SetStart();
    void SetEnd();
    void SetAroundEvent();
    /// Ctrl+E: the export dialog for the playing recording (or the running export's strip).
    void OpenExportDialog();
    /// A new recording is open, or the list changed: the range goes.
    void ClearRange();

    const ClipRange& Range() const { return range_; }
    /// The dialog while it is open, else null.
    CClipExportDlg* ExportDialog() const { return exportDialog_.get(); }
    ClipExportJob& Job() { return job_; }
    // The strip in the title bar.
    QWidget& Strip() { return strip_; }
    QLabel& StatusText() { return status_; }
    QProgressBar& ProgressBar() { return progress_; }
    QPushButton& CancelButton() { return cancel_; }

signals:
    /// An export ended (done, refused, failed or cancelled); its result is in the strip.
    void ExportFinished(const ClipExportResult& result);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool RecordingPlaying() const;
    int PlayingSecond() const;
    int Duration() const;
    QString Text(int entry) const;
    void ShowRange();
    void StartExport();
    void OnProgress(int percent);
    void OnFinished(const ClipExportResult& result);
    /// Shows a line in the strip for a while, without the progress.
    void Say(const QString& text);
    void PlaceStrip();

    CVindrelDlg& dlg_;
    QString videosFolder_;
    ClipRange range_;
    /// The recording the range was chosen on.
    QString rangeRecording_;
    std::unique_ptr<CClipExportDlg> exportDialog_;
    /// What the open dialog shows: the recording and the range. The export is of these even when
    /// playback has moved on meanwhile.
    RecordingEntry exportEntry_;
    std::optional<std::pair<int, int>> exportSpan_;
    QWidget strip_;
    QLabel status_;
    QProgressBar progress_;
    QPushButton cancel_;
    QTimer hideStrip_;
    QShortcut startKey_;
    QShortcut endKey_;
    QShortcut eventKey_;
    QShortcut exportKey_;
    /// Last: destroyed first, so a running export is cancelled and waited for while the rest of
    /// the view still exists.
    ClipExportJob job_;
};
