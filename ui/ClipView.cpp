/*
 * CClipView adds clip export to the main dialog. Window-wide shortcuts set a range, which the
 * dialog's progress slider shows as a band. Ctrl+E opens an export dialog, and a strip in the
 * title bar shows progress and results. The range remembers the file path it was set on, so
 * OpenExportDialog uses it only while that same recording plays. The entry and span are copied
 * when the dialog opens, and StartExport builds the request from those copies. The job's Progress
 * and Finished signals drive the strip, and Say leaves the result there until a single-shot timer
 * hides it. A resize filter on the title bar keeps the strip in place.
 */
#include "ui/ClipView.h"

#include "ui/ClipStrings.h"
#include "ui/Statics.h"
#include "ui/TripView.h"
#include "ui/VindrelDlg.h"
#include "ui/WindowLog.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QStandardPaths>

namespace {

// The files of a set's other channels that side by side can draw: the export reads each file's
// first picture, so a channel that is a further video track of the main movie is left out.
QStringList OtherChannelFiles(const RecordingEntry& entry)
{
    QStringList files;
    // Index 0 is the main file and is skipped. For example, channel 1 in its own file is kept,
    // while channel 2 as track 1 of the main file, or any channel in the main file itself, is
    // dropped.
    for (std::size_t i = 1; i < entry.channels.size(); ++i) {
        const RecordingChannel& channel = entry.channels[i];
        if (channel.videoTrack == 0 && channel.filePath != entry.filePath)
            files << channel.filePath;
    }
    return files;
}

// How long the result stays in the title bar.
constexpr int kResultShowMs = 15000;
// The strip's place: left of the caption buttons, in the middle of the 45-pixel title strip.
constexpr int kStripWidth = 470;
constexpr int kStripHeight = 24;
constexpr int kStripRightGap = 80;

constexpr const char* kStripSkin = R"(
QLabel { color: white; }
QProgressBar { border: 1px solid rgb(200, 200, 200); background: black; color: white; text-align: center; }
QProgressBar::chunk { background: rgb(0, 96, 224); }
QPushButton { color: white; background: black; border: 1px solid rgb(200, 200, 200); padding: 1px 10px; }
QPushButton:pressed { background: rgb(60, 60, 60); }
)";

}  // namespace

CClipView::CClipView(CVindrelDlg& dialog, QString videosFolder)
    : dlg_(dialog),
      videosFolder_(std::move(videosFolder)),
      strip_(&dialog.titleBar),
      startKey_(QKeySequence(Qt::Key_I), &dialog),
      endKey_(QKeySequence(Qt::Key_O), &dialog),
      eventKey_(QKeySequence(Qt::Key_X), &dialog),
      exportKey_(QKeySequence(Qt::CTRL | Qt::Key_E), &dialog)
{
    // The folder falls back in order: the given folder, then the platform's movies location, then
    // the home folder.
    if (videosFolder_.isEmpty())
        videosFolder_ = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (videosFolder_.isEmpty())
        videosFolder_ = QDir::homePath();

    // With WindowShortcut the keys fire only while the dialog's window is active.
    for (QShortcut* key : {&startKey_, &endKey_, &eventKey_, &exportKey_})
        key->setContext(Qt::WindowShortcut);
    connect(&startKey_, &QShortcut::activated, this, &CClipView::SetStart);
    connect(&endKey_, &QShortcut::activated, this, &CClipView::SetEnd);
    connect(&eventKey_, &QShortcut::activated, this, &CClipView::SetAroundEvent);
    connect(&exportKey_, &QShortcut::activated, this, &CClipView::OpenExportDialog);

    strip_.setObjectName(QStringLiteral("clipStrip"));
    strip_.setStyleSheet(QString::fromLatin1(kStripSkin));
    status_.setTextFormat(Qt::PlainText);
    status_.setFont(TimeFont());
    status_.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progress_.setRange(0, 100);
    progress_.setFixedSize(110, 14);
    progress_.setTextVisible(false);
    cancel_.setText(Text(kClipCancel));
    cancel_.setFont(TimeFont());
    auto* row = new QHBoxLayout(&strip_);  // owned by the strip
    row->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 lets the status label take whatever width the progress bar and button leave.
    row->addWidget(&status_, 1);
    row->addWidget(&progress_);
    row->addWidget(&cancel_);
    strip_.hide();
    // Cancel only asks the job to stop; the outcome reaches the strip through OnFinished.
    connect(&cancel_, &QPushButton::clicked, this, [this] {
        qCInfo(lcWindow) << "export: cancel pressed";
        job_.Cancel();
    });
    hideStrip_.setSingleShot(true);
    connect(&hideStrip_, &QTimer::timeout, &strip_, &QWidget::hide);
    // Every resize of the title bar repositions the strip through eventFilter.
    dlg_.titleBar.installEventFilter(this);
    PlaceStrip();

    connect(&job_, &ClipExportJob::Progress, this, &CClipView::OnProgress);
    connect(&job_, &ClipExportJob::Finished, this, &CClipView::OnFinished);
}

CClipView::~CClipView()
{
    // The filter is removed first so no Resize reaches this object while it is being torn down.
    dlg_.titleBar.removeEventFilter(this);
    if (job_.Running())
        qCInfo(lcWindow) << "export: the window closes; cancelling the export and waiting for it";
}

QString CClipView::Text(int entry) const
{
    // An out-of-range language picks the nearest table row: a negative value gives row 0, and a
    // value past the end gives the last row.
    const auto language = static_cast<std::size_t>(std::clamp(dlg_.language, 0, kLanguageCount - 1));
    return QString::fromUtf8(clipStrings[language][static_cast<std::size_t>(entry)]);
}

bool CClipView::eventFilter(QObject* watched, QEvent* e)
{
    // The event is passed on to the base, so the title bar still handles its own resize.
    if (watched == &dlg_.titleBar && e->type() == QEvent::Resize)
        PlaceStrip();
    return QObject::eventFilter(watched, e);
}

void CClipView::PlaceStrip()
{
    const QWidget& title = dlg_.titleBar;
    // The strip stays at least 200 pixels from the left. A 1000-pixel bar gives min(470, 720) =
    // 470 wide at x 450; a 500-pixel bar gives 220 wide; a 250-pixel bar gives 0. With a 45-pixel
    // bar the strip's top sits at (45 - 24) / 2 = 10.
    const int width = std::min(kStripWidth, std::max(0, title.width() - kStripRightGap - 200));
    strip_.setGeometry(title.width() - kStripRightGap - width, (title.height() - kStripHeight) / 2, width,
                       kStripHeight);
}

bool CClipView::RecordingPlaying() const
{
    const int current = dlg_.currentRecording;
    // The index is checked against the list so the recordings lookups in the setters cannot run
    // past the end.
    return dlg_.recordingLoaded && current >= 0 && std::size_t(current) < dlg_.recordings.size();
}

int CClipView::PlayingSecond() const { return dlg_.progressSlider.position(); }

int CClipView::Duration() const { return dlg_.progressSlider.rangeMax(); }

void CClipView::ShowRange() { dlg_.progressSlider.SetBand(range_.Span(Duration())); }

void CClipView::ClearRange()
{
    range_.Clear();
    rangeRecording_.clear();
    ShowRange();
}

void CClipView::SetStart()
{
    if (!RecordingPlaying())
        return;
    range_.SetStart(PlayingSecond());
    // The path lets OpenExportDialog tell whether the range belongs to the recording playing when
    // Ctrl+E is pressed.
    rangeRecording_ = dlg_.recordings[std::size_t(dlg_.currentRecording)].filePath;
    qCDebug(lcWindow) << "export range: start at" << PlayingSecond();
    ShowRange();
}

void CClipView::SetEnd()
{
    if (!RecordingPlaying())
        return;
    range_.SetEnd(PlayingSecond());
    rangeRecording_ = dlg_.recordings[std::size_t(dlg_.currentRecording)].filePath;
    qCDebug(lcWindow) << "export range: end at" << PlayingSecond();
    ShowRange();
}

void CClipView::SetAroundEvent()
{
    if (!RecordingPlaying() || !dlg_.tripView)
        return;
    // The range's recording and the band change only when an event range was set; otherwise
    // nothing here changes.
    if (range_.SetAroundEvent(dlg_.tripView->CurrentEvents(), PlayingSecond(), Duration())) {
        rangeRecording_ = dlg_.recordings[std::size_t(dlg_.currentRecording)].filePath;
        qCDebug(lcWindow) << "export range: around the event at or after" << PlayingSecond();
        ShowRange();
    }
}

void CClipView::OpenExportDialog()
{
    // A running export gets no second dialog; the strip shows the busy text until OnProgress
    // overwrites it.
    if (job_.Running()) {
        status_.setText(Text(kClipBusy));  // the next per cent shows the progress again
        strip_.show();
        return;
    }
    // Only one export dialog is open at a time; a further Ctrl+E while it is open does nothing.
    if (exportDialog_)
        return;
    if (!RecordingPlaying()) {
        Say(Text(kClipNoRecording));
        return;
    }
    exportEntry_ = dlg_.recordings[std::size_t(dlg_.currentRecording)];
    exportSpan_.reset();
    // A range set on another recording is ignored. exportSpan_ then stays empty and the default
    // name covers 0 to the whole duration.
    if (rangeRecording_ == exportEntry_.filePath)
        exportSpan_ = range_.Span(Duration());
    const QString name = QFileInfo(exportEntry_.filePath).completeBaseName();
    const QString path = DefaultClipPath(videosFolder_, name, exportSpan_ ? exportSpan_->first : 0,
                                         exportSpan_ ? exportSpan_->second : Duration());
    // The flag tells the dialog whether the set has other channel files that an all-channels
    // export could draw.
    exportDialog_ = std::make_unique<CClipExportDlg>(dlg_.language, exportSpan_,
                                                     !OtherChannelFiles(exportEntry_).isEmpty(), path, &dlg_);
    // finished comes for both accept and reject. StartExport reads the dialog's Choice, so it runs
    // before the deferred reset.
    connect(exportDialog_.get(), &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted)
            StartExport();
        // Not from inside its own signal.
        QTimer::singleShot(0, this, [this] { exportDialog_.reset(); });
    });
    qCInfo(lcWindow) << "export: dialog for" << exportEntry_.filePath << "range"
                     << (exportSpan_ ? exportSpan_->first : -1) << (exportSpan_ ? exportSpan_->second : -1);
    exportDialog_->open();
}

void CClipView::StartExport()
{
    if (!exportSpan_)
        return;  // the dialog does not export without a range
    const ClipExportChoice choice = exportDialog_->Choice();
    ClipExportRequest request;
    request.source = exportEntry_.filePath;
    if (choice.allChannels)
        request.otherChannels = OtherChannelFiles(exportEntry_);
    request.from = exportSpan_->first;
    request.to = exportSpan_->second;
    request.out = choice.out;
    request.overlay = choice.overlay;
    // Any unit index above 0 gives speed unit 1; index 0, or no selection, gives 0.
    request.speedUnit = dlg_.unitCombo.currentIndex() > 0 ? 1 : 0;
    // The default folder is the player's own; any other the user chose exists already.
    const QString defaultFolder = QDir(videosFolder_).filePath(QStringLiteral("Vindrel"));
    // The folder is created only when the chosen file sits directly in videosFolder_/Vindrel; both
    // sides are compared as absolute paths.
    if (QFileInfo(choice.out).absolutePath() == QFileInfo(defaultFolder).absoluteFilePath())
        QDir().mkpath(defaultFolder);

    // When Start refuses the request, the strip is left as it was.
    if (!job_.Start(request))
        return;
    qCInfo(lcWindow) << "export: started" << request.source << request.from << "to" << request.to << "into"
                     << request.out << (request.overlay ? "with overlay" : "lossless") << "channels"
                     << 1 + request.otherChannels.size();
    // Stopping the hide timer keeps an earlier result's timeout from hiding the new progress; the
    // tooltip left by Say is cleared.
    hideStrip_.stop();
    status_.setToolTip(QString());
    status_.setText(Text(kClipExporting).arg(0));
    progress_.setValue(0);
    progress_.show();
    cancel_.show();
    strip_.show();
    strip_.raise();
}

void CClipView::OnProgress(int percent)
{
    // Progress that arrives after the job has stopped is dropped, so it cannot overwrite the
    // result line.
    if (!job_.Running())
        return;
    status_.setText(Text(kClipExporting).arg(percent));
    progress_.setValue(percent);
}

void CClipView::OnFinished(const ClipExportResult& result)
{
    // Every status other than Done and Cancelled shows the failure text with the job's message.
    switch (result.status) {
    case ClipExportStatus::Done: Say(Text(kClipDone).arg(QDir::toNativeSeparators(result.clipPath))); break;
    case ClipExportStatus::Cancelled: Say(Text(kClipCancelled)); break;
    default: Say(Text(kClipFailed).arg(result.message)); break;
    }
    qCInfo(lcWindow) << "export: ended with status" << int(result.status) << result.message << result.clipPath;
    // The signal is emitted after the strip already shows the result.
    emit ExportFinished(result);
}

void CClipView::Say(const QString& text)
{
    // The progress bar and cancel button reappear only in StartExport.
    progress_.hide();
    cancel_.hide();
    // A long path gives way in the middle; the whole line is in the tooltip.
    status_.setText(status_.fontMetrics().elidedText(text, Qt::ElideMiddle, strip_.width()));
    status_.setToolTip(text);
    strip_.show();
    strip_.raise();
    // Each call restarts the timer, so the latest line stays for the full kResultShowMs.
    hideStrip_.start(kResultShowMs);
}
