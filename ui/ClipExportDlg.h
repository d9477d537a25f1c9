#pragma once
// CClipExportDlg: the small dialog of the Export command, in the window's skin (black, white
// text, the readouts' font, light grey frames). It shows the chosen range, or says that none is
// set, and asks: lossless or with overlay; the main channel or all channels side by side (for a
// set, with overlay only); where to save. An existing clip is never overwritten: Export on a
// taken name puts a free one in its place and waits for a second Export.

#include <QButtonGroup>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <optional>
#include <utility>

struct ClipExportChoice {
    bool overlay = false;
    bool allChannels = false;
    QString out;
};

class CClipExportDlg : public QDialog {
    Q_OBJECT

public:
    /// span: the range's first and last second, nothing when none is set (Export is then off).
    /// channelSet: the recording has more than one channel. defaultPath: where the clip goes
    /// unless the user says otherwise; a taken name is replaced by a free one at once.
    CClipExportDlg(int language, std::optional<std::pair<int, int>> span, bool channelSet, const QString& defaultPath,
                   QWidget* parent);

    ClipExportChoice Choice() const;

    // The parts, for the window test.
    QLabel& RangeText() { return rangeText_; }
    QLabel& NoteText() { return noteText_; }
    QRadioButton& OverlayButton() { return overlay_; }
    QRadioButton& AllChannelsButton() { return allChannels_; }
    QLineEdit& PathEdit() { return path_; }
    QPushButton& ExportButton() { return export_; }

    void accept() override;

private:
    void Browse();
    void UpdateChannels();

    int language_;
    QLabel title_;
    QLabel rangeText_;
    QRadioButton lossless_;
    QRadioButton overlay_;
    QButtonGroup mode_;
    QRadioButton mainOnly_;
    QRadioButton allChannels_;
    QButtonGroup channels_;
    QLabel saveAs_;
    QLineEdit path_;
    QPushButton browse_;
    QLabel noteText_;
    QPushButton export_;
    QPushButton cancel_;
    bool channelSet_;
};
