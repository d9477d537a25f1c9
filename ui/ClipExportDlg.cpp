/*
 * Builds the Export dialog from the clipStrings texts of one language, clamped into the table's
 * range. The constructor shows the range or disables Export, puts the radio buttons into two
 * exclusive groups and lays everything out in a grid. UpdateChannels runs on every toggle of the
 * overlay button and offers all channels only for a channel set exported with overlay. accept
 * closes the dialog only when FreeClipPath returns the typed path unchanged; otherwise it puts a
 * proposed name into the edit, so a second Export is needed. Choice reads the widgets' state.
 */
#include "ui/ClipExportDlg.h"

#include "export/ClipRange.h"
#include "ui/ClipStrings.h"
#include "ui/Statics.h"
#include "ui/WindowLog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>

#include <algorithm>

namespace {

// Callers pass language_, which the constructor has clamped, and one of the kClip indices; neither
// is checked here.
QString Text(int language, int entry)
{
    return QString::fromUtf8(clipStrings[static_cast<std::size_t>(language)][static_cast<std::size_t>(entry)]);
}

// Each part is zero-padded to at least two digits and hours are not wrapped: 3725 gives 01:02:05,
// and 360000 gives 100:00:00.
QString Clock(int seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The window's look: black, white text, the title in the file name's yellow, the light grey of
// the buttons' hover frames around the dialog and its buttons.
constexpr const char* kSkin = R"(
QDialog { background: black; border: 1px solid rgb(200, 200, 200); }
QLabel, QRadioButton { color: white; background: black; }
QLabel#title { color: rgb(255, 255, 0); }
QRadioButton::indicator { width: 10px; height: 10px; border: 1px solid rgb(200, 200, 200); border-radius: 6px; background: black; }
QRadioButton::indicator:checked { background: rgb(255, 255, 0); }
QRadioButton:disabled, QPushButton:disabled { color: rgb(110, 110, 110); }
QRadioButton::indicator:disabled { border-color: rgb(110, 110, 110); }
QLineEdit { color: white; background: rgb(24, 24, 24); border: 1px solid rgb(120, 120, 120); padding: 2px; }
QPushButton { color: white; background: black; border: 1px solid rgb(200, 200, 200); padding: 4px 14px; }
QPushButton:pressed { background: rgb(60, 60, 60); }
)";

}  // namespace

// The texts below read language_, which works because language_ is declared first in the class and
// members are initialized in declaration order; moving it below the widgets would make these
// lookups read it uninitialized.
CClipExportDlg::CClipExportDlg(int language, std::optional<std::pair<int, int>> span, bool channelSet,
                               const QString& defaultPath, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      language_(std::clamp(language, 0, kLanguageCount - 1)),
      title_(Text(language_, kClipTitle)),
      lossless_(Text(language_, kClipLossless)),
      overlay_(Text(language_, kClipOverlay)),
      mainOnly_(Text(language_, kClipMainOnly)),
      allChannels_(Text(language_, kClipAllChannels)),
      saveAs_(Text(language_, kClipSaveAs)),
      browse_(Text(language_, kClipBrowse)),
      export_(Text(language_, kClipExport)),
      cancel_(Text(language_, kClipCancel)),
      channelSet_(channelSet)
{
    setObjectName(QStringLiteral("clipExport"));
    setStyleSheet(QString::fromLatin1(kSkin));
    setFont(ReadoutFont());
    // The name matches the QLabel#title selector in kSkin, which makes the title yellow.
    title_.setObjectName(QStringLiteral("title"));
    for (QLabel* label : {&title_, &rangeText_, &saveAs_, &noteText_})
        label->setTextFormat(Qt::PlainText);
    noteText_.setWordWrap(true);

    if (span) {
        // The two-string arg fills %1 and %2, and the next arg fills %3: a span of 65 to 125 gives
        // "From 00:01:05 to 00:02:05 (60 s)".
        rangeText_.setText(
            Text(language_, kClipRange).arg(Clock(span->first), Clock(span->second)).arg(span->second - span->first));
    } else {
        rangeText_.setText(Text(language_, kClipNoRange));
        rangeText_.setWordWrap(true);
        // accept also checks this flag, so Enter cannot export without a range.
        export_.setEnabled(false);
    }

    mode_.addButton(&lossless_);
    mode_.addButton(&overlay_);
    // The two groups keep the mode and the channel choice exclusive on their own, independently of
    // each other.
    lossless_.setChecked(true);
    channels_.addButton(&mainOnly_);
    channels_.addButton(&allChannels_);
    mainOnly_.setChecked(true);
    // Side by side is offered for a set only, and only re-encoded.
    mainOnly_.setVisible(channelSet_);
    allChannels_.setVisible(channelSet_);
    connect(&overlay_, &QRadioButton::toggled, this, &CClipExportDlg::UpdateChannels);
    // Called once here so that the starting state, with lossless checked, already has all channels
    // disabled.
    UpdateChannels();

    const QString free = FreeClipPath(defaultPath);
    // When FreeClipPath finds no free name it returns an empty string; the default is then shown,
    // and accept reports it.
    path_.setText(free.isEmpty() ? defaultPath : free);
    path_.setMinimumWidth(420);
    connect(&browse_, &QPushButton::clicked, this, &CClipExportDlg::Browse);
    // Goes to the overridden accept, which checks the name before the dialog closes.
    connect(&export_, &QPushButton::clicked, this, &CClipExportDlg::accept);
    connect(&cancel_, &QPushButton::clicked, this, &CClipExportDlg::reject);
    export_.setDefault(true);

    auto* grid = new QGridLayout(this);  // owned by the dialog
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setVerticalSpacing(8);
    int row = 0;
    grid->addWidget(&title_, row++, 0, 1, 3);
    grid->addWidget(&rangeText_, row++, 0, 1, 3);
    grid->addWidget(&lossless_, row++, 0, 1, 3);
    grid->addWidget(&overlay_, row++, 0, 1, 3);
    grid->addWidget(&mainOnly_, row, 0, 1, 1);
    grid->addWidget(&allChannels_, row++, 1, 1, 2);
    grid->addWidget(&saveAs_, row, 0);
    grid->addWidget(&path_, row, 1);
    grid->addWidget(&browse_, row++, 2);
    grid->addWidget(&noteText_, row++, 0, 1, 3);
    auto* buttons = new QHBoxLayout;  // owned by the grid
    buttons->addStretch();
    buttons->addWidget(&export_);
    buttons->addWidget(&cancel_);
    grid->addLayout(buttons, row, 0, 1, 3);
}

void CClipExportDlg::UpdateChannels()
{
    // All channels needs both a channel set and overlay; otherwise the option is disabled and main
    // only is checked again.
    const bool sideBySide = channelSet_ && overlay_.isChecked();
    allChannels_.setEnabled(sideBySide);
    if (!sideBySide)
        mainOnly_.setChecked(true);
}

ClipExportChoice CClipExportDlg::Choice() const
{
    const QString path = path_.text().trimmed();
    // A relative path is made absolute against the current directory; an empty path stays empty.
    return ClipExportChoice{overlay_.isChecked(), allChannels_.isEnabled() && allChannels_.isChecked(),
                            path.isEmpty() ? path : QFileInfo(path).absoluteFilePath()};
}

void CClipExportDlg::Browse()
{
    // The overwrite prompt is off because accept itself refuses a taken name. A cancelled file
    // dialog returns an empty string, which keeps the old path.
    const QString chosen = QFileDialog::getSaveFileName(
        this, title_.text(), path_.text(), QStringLiteral("MP4 (*.mp4)"), nullptr, QFileDialog::DontConfirmOverwrite);
    if (!chosen.isEmpty())
        path_.setText(chosen);
}

void CClipExportDlg::accept()
{
    if (!export_.isEnabled())
        return;
    const QString wanted = path_.text().trimmed();
    // A directory cannot take a clip, so it gets the same note as a missing name.
    if (wanted.isEmpty() || QFileInfo(wanted).isDir()) {
        noteText_.setText(Text(language_, kClipNoFreeName));
        return;
    }
    const QString free = FreeClipPath(wanted);
    if (free == wanted) {
        QDialog::accept();
        return;
    }
    // The name is taken: never overwrite. Offer a free one, or ask for another.
    qCInfo(lcWindow) << "export: " << wanted << "exists; proposing" << free;
    if (free.isEmpty()) {
        noteText_.setText(Text(language_, kClipNoFreeName));
    } else {
        // The next Export checks the proposed name again and closes the dialog only if it is still
        // free.
        path_.setText(free);
        noteText_.setText(Text(language_, kClipExists));
    }
}
