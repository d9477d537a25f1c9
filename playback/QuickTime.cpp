/*
 * Opens, adopts and releases one engine movie and its controller, keeps the caption window's title
 * in step with the file name, and passes the view's window messages to the controller. Every open
 * path (OpenMovie, FinishOpenMovie, TakeMovie) first runs ReleaseHeld and then ends in Adopt or
 * Failed. The open paths keep `path` length-prefixed until Adopt turns it back into text.
 * madeMovie_ and madeController_ record what this wrapper created, so it can dispose of them even
 * after the public `movie` and `controller` fields were changed elsewhere.
 */
#include "playback/QuickTime.h"

#include "playback/VideoView.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {
std::uint32_t MessageTime()
{
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Only these messages move the remembered cursor position; any other message reuses the last one.
bool IsInputMessage(std::uint32_t message)
{
    switch (QEvent::Type(message)) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Enter: return true;
    default: return false;
    }
}
}  // namespace

CQuickTime::CQuickTime() = default;

CQuickTime::~CQuickTime() { ReleaseHeld(); }

// Each field is cleared only when it still names what was made, so a movie or controller set from
// outside is left in place.
void CQuickTime::ReleaseHeld()
{
    if (madeController_) {
        EngineDisposeController(madeController_);
        if (controller == madeController_)
            controller = nullptr;
        madeController_ = nullptr;
    }
    if (madeMovie_) {
        EngineDisposeMovie(madeMovie_);
        if (movie == madeMovie_)
            movie = nullptr;
        madeMovie_ = nullptr;
    }
    isOpen = 0;
}

// A movie counts as forgotten when `movie` no longer names the one made here, for example when it
// was set to null without disposing.
void CQuickTime::ReleaseForgotten()
{
    if (madeMovie_ && movie != madeMovie_)
        ReleaseHeld();
}

int CQuickTime::OpenMovie(const char* newPath)
{
    if (!newPath || !*newPath)
        return 0;
    // Whatever this wrapper opened before goes now, also a movie that Stop forgot.
    ReleaseHeld();
    // Stays as the result when the path is longer than 255 bytes and no engine call is made.
    lastError = kEngineParamErr;
    lastErrorText.clear();
    std::memset(path, 0, sizeof path);
    const std::size_t length = std::strlen(newPath);
    // `path` has 256 bytes: one length byte and up to 255 characters.
    if (length <= 255) {
        std::memcpy(path, newPath, length);
        ToLengthPrefixed(path);
        EngineFileSpec spec;
        EngineMakeFileSpec(reinterpret_cast<const unsigned char*>(path), &spec);
        // The engine puts the new movie in the current draw port, so the port must be this
        // window's before the file is read.
        EngineSetDrawPort(EngineWindowPort(window), nullptr);
        std::int16_t fileRef = 0;
        lastError = EngineOpenMovieFile(spec, &fileRef, 1);
        if (lastError != noErr) {
            lastErrorText = CurrentEngine().LastErrorText();
        } else {
            Movie opened = nullptr;
            const OSErr err = EngineMovieFromFile(&opened, fileRef);
            // The reason is taken before another call can replace it.
            lastError = err == noErr && !opened ? kEngineInvalidMovie : err;
            if (lastError != noErr)
                lastErrorText = CurrentEngine().LastErrorText();
            // The file reference is closed whether or not a movie came out of it.
            EngineCloseMovieFile(fileRef);
            if (err == noErr && opened) {
                Adopt(opened);
                return 1;
            }
        }
    }
    // A path too long for the engine's length byte fails like a file that cannot be read.
    if (length > 255)
        lastErrorText = "the path is longer than the engine takes (255 bytes)";
    // After a failure the caption shows only the prefix, because FileNamePart finds an empty path.
    std::memset(path, 0, sizeof path);
    UpdateCaption();
    return 0;
}

void CQuickTime::Adopt(Movie opened)
{
    movie = opened;
    madeMovie_ = opened;
    SetUpController(opened);
    isOpen = 1;
    // On entry `path` is length-prefixed and must be plain text again before UpdateCaption reads
    // the file name from it.
    FromLengthPrefixed(path);
    UpdateCaption();
}

void CQuickTime::Failed(OSErr error, std::string why)
{
    lastError = error;
    lastErrorText = std::move(why);
    std::memset(path, 0, sizeof path);
    UpdateCaption();
}

std::unique_ptr<EngineOpening> CQuickTime::BeginOpenMovie(const char* newPath)
{
    if (!newPath || !*newPath)
        return nullptr;
    EngineSetDrawPort(EngineWindowPort(window), nullptr);
    return EngineBeginOpenMovie(newPath);
}

int CQuickTime::FinishOpenMovie(std::unique_ptr<EngineOpening> opening)
{
    if (!opening)
        return 0;
    // The path is copied first because `opening` is handed on to the engine below.
    const std::string openedPath = opening->path;
    ReleaseHeld();
    std::memset(path, 0, sizeof path);
    if (openedPath.size() > 255) {
        Failed(kEngineParamErr, "the path is longer than the engine takes (255 bytes)");
        return 0;
    }
    Movie opened = nullptr;
    const OSErr err = EngineFinishOpenMovie(std::move(opening), &opened);
    if (err != noErr || !opened) {
        Failed(err == noErr ? kEngineInvalidMovie : err, CurrentEngine().LastErrorText());
        return 0;
    }
    lastError = noErr;
    lastErrorText.clear();
    // The zeroed buffer followed by the prefix conversion meets Adopt's precondition that `path`
    // is length-prefixed.
    std::memcpy(path, openedPath.data(), openedPath.size());
    ToLengthPrefixed(path);
    Adopt(opened);
    return 1;
}

int CQuickTime::TakeMovie(const char* newPath, Movie opened, OSErr error, std::string why)
{
    ReleaseHeld();
    // On failure this wrapper owns `opened`, so it is disposed here. An error of noErr is reported
    // as kEngineParamErr so that a failure never reads as success.
    if (!newPath || !opened || std::strlen(newPath) > 255) {
        if (opened)
            EngineDisposeMovie(opened);
        Failed(error == noErr ? kEngineParamErr : error, std::move(why));
        return 0;
    }
    lastError = noErr;
    lastErrorText.clear();
    std::memset(path, 0, sizeof path);
    std::memcpy(path, newPath, std::strlen(newPath));
    ToLengthPrefixed(path);
    Adopt(opened);
    return 1;
}

void CQuickTime::CloseMovie()
{
    if (isOpen == 1) {
        // A controller or movie set from outside is disposed here; ReleaseHeld then disposes the
        // ones made here.
        if (controller && controller != madeController_)
            EngineDisposeController(controller);
        if (movie && movie != madeMovie_)
            EngineDisposeMovie(movie);
        ReleaseHeld();
        controller = nullptr;
        movie = nullptr;
    }
    // The window is shrunk even when no movie was open.
    EngineSizeWindow(EngineWindowPort(window), 320, 1, false);
    std::memset(path, 0, sizeof path);
    UpdateCaption();
}

void CQuickTime::CreateEmptyMovie()
{
    CloseMovie();
    EngineSetDrawPort(EngineWindowPort(window), nullptr);
    movie = EngineNewMovie(1);
    // If the engine gives no movie, isOpen stays 0 and the caption is left as CloseMovie set it.
    if (!movie)
        return;
    madeMovie_ = movie;
    std::memset(path, 0, sizeof path);
    std::strcpy(path, "Untitled");
    UpdateCaption();
    SetUpController(movie);
    isOpen = 1;
}

void CQuickTime::HandleWindowMessage(QWidget* target, std::uint32_t message, std::uintptr_t wParam,
                                     std::intptr_t lParam)
{
    // A forgotten movie is released before the controller sees the message.
    ReleaseForgotten();
    if (IsInputMessage(message)) {
        const QPoint at = QCursor::pos();
        // These are global screen coordinates cut to 16 bits, not coordinates relative to the
        // window.
        cursorX_ = std::int16_t(at.x());
        cursorY_ = std::int16_t(at.y());
    }
    EngineNativeMessage native;
    native.window = target;
    native.message = message;
    native.wParam = wParam;
    native.lParam = lParam;
    native.time = MessageTime();
    native.x = cursorX_;
    native.y = cursorY_;
    EngineEvent event;
    EngineTranslateMessage(native, &event);
    ControllerPassEvent(controller, event);  // the controller's answer does not matter here
}

int CQuickTime::AttachWindow(QWidget* newWindow)
{
    if (!newWindow)
        return 0;
    window = newWindow;
    // A window with no parent has no caption window, so UpdateCaption changes nothing.
    captionWindow = newWindow->parentWidget();
    UpdateCaption();
    EngineAttachWindow(window, 0, nullptr);
    return 0;
}

void CQuickTime::DetachWindow()
{
    CloseMovie();
    EngineDetachWindow(window);
}

void CQuickTime::SetUpController(Movie forMovie)
{
    EngineGetMovieBox(forMovie, &naturalBox);
    EngineGetMovieBox(forMovie, &controllerBox);
    // The box takes the picture size and is then moved to 0,0. For example, left 10, top 20 and a
    // picture of 320 × 240 give left 0, top 0, right 310, bottom 220.
    controllerBox.right = pictureWidth;
    controllerBox.bottom = pictureHeight;
    const std::int16_t dx = controllerBox.left, dy = controllerBox.top;
    controllerBox.left = std::int16_t(controllerBox.left - dx);
    controllerBox.right = std::int16_t(controllerBox.right - dx);
    controllerBox.top = std::int16_t(controllerBox.top - dy);
    controllerBox.bottom = std::int16_t(controllerBox.bottom - dy);

    controller = EngineNewController(forMovie, controllerBox, 1);
    madeController_ = controller;
    EngineRect bounds;
    ControllerGetBounds(controller, &bounds);
    ControllerAllowEditing(controller, true);
    long flags = 0;
    ControllerAction(controller, kActionGetFlags, &flags);
    // The engine's flags are read first so that the palette flag is added to them and none are
    // cleared.
    ControllerAction(controller, kActionSetFlags,
                     reinterpret_cast<void*>(std::intptr_t(flags | kControllerFlagUseWindowPalette)));
    ControllerAction(controller, kActionSetKeysEnabled, reinterpret_cast<void*>(std::intptr_t(1)));
    // The filter receives the window as its refCon.
    ControllerSetActionFilter(controller, &CVideoView::VideoActionFilter, reinterpret_cast<std::intptr_t>(window));
    EngineRect desktop = DesktopBounds();
    ControllerAction(controller, kActionSetGrowBoxBounds, &desktop);
    // The filter is already set, so it hears the size change that hiding the bar causes.
    ControllerShowBar(controller, false);
}

void CQuickTime::UpdateCaption()
{
    std::string text = CaptionPrefix();
    const std::string name = FileNamePart();
    // A prefix of "Player" and a path of "/films/a.mov" give "Player - a.mov"; with an empty
    // prefix the title is just "a.mov".
    if (!name.empty()) {
        if (!text.empty())
            text += " - ";
        text += name;
    }
    if (captionWindow)
        captionWindow->setWindowTitle(QString::fromLocal8Bit(text.data(), qsizetype(text.size())));
}

std::string CQuickTime::FileNamePart() const
{
    // The length is bounded by the buffer, so a `path` without a terminator is still read safely.
    const std::string whole(path, strnlen(path, sizeof path));
    const auto slash = whole.rfind('/');
    return slash == std::string::npos ? whole : whole.substr(slash + 1);
}

std::string CQuickTime::CaptionPrefix() const
{
    return std::string(captionPrefix, strnlen(captionPrefix, sizeof captionPrefix));
}

void CQuickTime::ToLengthPrefixed(char* text) const
{
    if (!text)
        return;
    // Longer text is cut to 255 characters, because the length must fit in one byte.
    const std::size_t length = strnlen(text, 255);
    // For example, "abc" becomes the bytes 3, 'a', 'b', 'c'. The buffer must hold length + 1
    // bytes.
    std::memmove(text + 1, text, length);
    text[0] = char(std::uint8_t(length));
}

void CQuickTime::FromLengthPrefixed(char* text) const
{
    if (!text)
        return;
    // The length byte is read as unsigned, so values from 128 to 255 do not turn negative.
    const std::size_t length = std::uint8_t(text[0]);
    std::memmove(text, text + 1, length);
    text[length] = '\0';
}

int CQuickTime::BorderWidth() const
{
    return captionWindow ? captionWindow->frameGeometry().width() - captionWindow->width() : 0;
}

int CQuickTime::BorderHeight() const
{
    // The caption height is taken out as well, so only the frame's own border remains.
    return captionWindow ? captionWindow->frameGeometry().height() - captionWindow->height() - CaptionHeight() : 0;
}

int CQuickTime::CaptionHeight() const
{
    // A child widget or a frameless window has no title bar, so its caption height is 0.
    if (!captionWindow || !captionWindow->isWindow() || (captionWindow->windowFlags() & Qt::FramelessWindowHint))
        return 0;
    return captionWindow->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, captionWindow);
}

EngineRect CQuickTime::DesktopBounds() const
{
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect g = screen->geometry();
    // The rectangle is always at 0,0 whatever the screen's position, and both sides are capped at
    // 32767 to fit 16 bits.
    return EngineRect{0, 0, std::int16_t(std::min(g.height(), 32767)), std::int16_t(std::min(g.width(), 32767))};
}
