/*
 * Routes every Engine* and Controller* free function, and InitializeQTML and EnterMovies, to one
 * process-wide installed EngineBackend. It also gives that backend's virtual methods default
 * bodies that return the failure code, 0, an empty result or a null handle. InstallEngine swaps a
 * backend in and hands the previous one back to the caller; CurrentEngine is looked up on every
 * call, so a swap takes effect on the next operation. EngineOpenMoviePath drives the file steps in
 * a fixed order: spec, open, movie, close. The default stepwise open stores only the path and does
 * the whole open at finish.
 */
#include "Engine.h"

#include <cstring>

// The dispatcher: every Engine* operation is a call through the installed engine.
namespace {
// A function-local static, so the backend exists on first use from any translation unit and is
// built once even under concurrent first calls. It starts as a default EngineBackend, whose
// failure code is kEngineNotStarted.
std::unique_ptr<EngineBackend>& Installed()
{
    static std::unique_ptr<EngineBackend> engine = std::make_unique<EngineBackend>();
    return engine;
}
}  // namespace

std::unique_ptr<EngineBackend> InstallEngine(std::unique_ptr<EngineBackend> engine)
{
    // A null argument becomes a fresh default backend, which keeps the installed pointer non-null
    // for CurrentEngine to dereference.
    if (!engine)
        engine = std::make_unique<EngineBackend>();
    // After the swap `engine` holds the backend that was installed, and returning it passes
    // ownership to the caller. A reference taken from CurrentEngine before this call now refers to
    // that returned object and lives only as long as the caller keeps it.
    std::swap(engine, Installed());
    return engine;
}

// Dereferences without a check, relying on Installed never holding null.
EngineBackend& CurrentEngine() { return *Installed(); }

// The failure substitute: every operation answers the failure code or a null handle.
OSErr EngineBackend::MakeFileSpec(const unsigned char*, EngineFileSpec*) { return failure_; }
OSErr EngineBackend::OpenMovieFile(const EngineFileSpec&, std::int16_t*, std::int8_t) { return failure_; }
OSErr EngineBackend::MovieFromFile(Movie*, std::int16_t) { return failure_; }
OSErr EngineBackend::CloseMovieFile(std::int16_t) { return failure_; }
void EngineBackend::DisposeMovie(Movie) {}
TimeScale EngineBackend::MovieTimeScale(Movie) { return 0; }
TimeValue EngineBackend::MovieDuration(Movie) { return 0; }
long EngineBackend::TrackCount(Movie) { return 0; }
Track EngineBackend::TrackAt(Movie, long) { return nullptr; }
Media EngineBackend::TrackMedia(Track) { return nullptr; }
// Out-parameters are written only through non-null pointers; the kind is zeroed so a caller that
// ignores the error still reads 0 rather than an old value.
OSErr EngineBackend::MediaDataRefKind(Media, short, OSType* kind)
{
    if (kind)
        *kind = 0;
    return failure_;
}
TimeScale EngineBackend::MediaTimeScale(Media) { return 0; }
OSErr EngineBackend::GetMediaHandlerDescription(Media, OSType* mediaType)
{
    if (mediaType)
        *mediaType = 0;
    return failure_;
}
long EngineBackend::MediaSampleCount(Media) { return 0; }
// The byte count is zeroed so no bytes appear read; the buffer itself is left untouched.
OSErr EngineBackend::ReadMediaSample(Media, std::uint8_t*, long, long* byteCount, TimeValue64)
{
    if (byteCount)
        *byteCount = 0;
    return failure_;
}

// Each forwarding function fetches CurrentEngine at call time and passes its arguments straight
// on; nothing about the backend is kept here.
OSErr EngineMakeFileSpec(const unsigned char* p, EngineFileSpec* spec) { return CurrentEngine().MakeFileSpec(p, spec); }
OSErr EngineOpenMovieFile(const EngineFileSpec& spec, std::int16_t* fileRef, std::int8_t permission)
{
    return CurrentEngine().OpenMovieFile(spec, fileRef, permission);
}
OSErr EngineMovieFromFile(Movie* movie, std::int16_t fileRef) { return CurrentEngine().MovieFromFile(movie, fileRef); }
OSErr EngineCloseMovieFile(std::int16_t fileRef) { return CurrentEngine().CloseMovieFile(fileRef); }
void EngineDisposeMovie(Movie movie) { CurrentEngine().DisposeMovie(movie); }
TimeScale EngineMovieTimeScale(Movie movie) { return CurrentEngine().MovieTimeScale(movie); }
TimeValue EngineMovieDuration(Movie movie) { return CurrentEngine().MovieDuration(movie); }
long EngineTrackCount(Movie movie) { return CurrentEngine().TrackCount(movie); }
Track EngineTrackAt(Movie movie, long index) { return CurrentEngine().TrackAt(movie, index); }
Media EngineTrackMedia(Track track) { return CurrentEngine().TrackMedia(track); }
// dataRef and attributes are accepted for the declared signature and dropped; backends receive
// only media, index and kind.
OSErr EngineMediaDataRefKind(Media media, short index, OSType* kind, void*, void*)
{
    return CurrentEngine().MediaDataRefKind(media, index, kind);
}
TimeScale EngineMediaTimeScale(Media media) { return CurrentEngine().MediaTimeScale(media); }
OSErr EngineGetMediaHandlerDescription(Media media, OSType* mediaType)
{
    return CurrentEngine().GetMediaHandlerDescription(media, mediaType);
}
long EngineMediaSampleCount(Media media) { return CurrentEngine().MediaSampleCount(media); }
// The sample description and maxSamples are dropped in the same way, since the backend's
// ReadMediaSample has no parameters for them.
OSErr EngineReadMediaSample(Media media, std::uint8_t* buffer, long capacity, long* byteCount, TimeValue64 mediaTime,
                            void*, long)
{
    return CurrentEngine().ReadMediaSample(media, buffer, capacity, byteCount, mediaTime);
}

OSErr EngineOpenMoviePath(const std::string& narrowPath, Movie* movie)
{
    // A null out-pointer is rejected before any write; from here on *movie is null on every early
    // return.
    if (!movie)
        return kEngineParamErr;
    *movie = nullptr;
    // The length must fit the single prefix byte, so only paths of 1 to 255 bytes pass. For
    // "a.mov" the buffer holds 5 followed by the five characters, with no terminator; a 300-byte
    // path returns kEngineParamErr.
    if (narrowPath.empty() || narrowPath.size() > 255)
        return kEngineParamErr;
    // The engine takes a length-prefixed path: a length byte, then the characters.
    unsigned char prefixed[256];
    prefixed[0] = static_cast<unsigned char>(narrowPath.size());
    std::memcpy(prefixed + 1, narrowPath.data(), narrowPath.size());
    EngineFileSpec spec;
    // Each step calls the Engine* functions rather than a backend directly, so the whole sequence
    // reaches the installed backend through the dispatcher.
    EngineMakeFileSpec(prefixed, &spec);
    std::int16_t fileRef = 0;
    // A failed open returns its code at once, with *movie still null and no file reference to
    // close.
    if (OSErr err = EngineOpenMovieFile(spec, &fileRef, 1))
        return err;
    OSErr err = EngineMovieFromFile(movie, fileRef);
    // The file reference is closed whether or not the movie was made, and before the result is
    // checked, so it never outlives this call; a successful movie is handed back after its file is
    // closed.
    EngineCloseMovieFile(fileRef);
    // Cleared on failure so the caller sees null even if the backend wrote a handle before
    // failing.
    if (err)
        *movie = nullptr;
    return err;
}

std::unique_ptr<EngineOpening> EngineBackend::BeginOpenMovie(const std::string& narrowPath)
{
    // No work is done ahead: the opening only carries the path, and its Run stays the base no-op.
    return std::make_unique<EngineOpening>(narrowPath);
}

OSErr EngineBackend::FinishOpenMovie(std::unique_ptr<EngineOpening> opening, Movie* movie)
{
    if (!movie)
        return kEngineParamErr;
    *movie = nullptr;
    // A null opening is a parameter error. Otherwise the whole open happens now through
    // EngineOpenMoviePath, whose steps go through the dispatcher rather than this object's
    // virtuals. The opening is destroyed when this returns.
    return opening ? EngineOpenMoviePath(opening->path, movie) : kEngineParamErr;
}

std::unique_ptr<EngineOpening> EngineBeginOpenMovie(const std::string& narrowPath)
{
    return CurrentEngine().BeginOpenMovie(narrowPath);
}

OSErr EngineFinishOpenMovie(std::unique_ptr<EngineOpening> opening, Movie* movie)
{
    // The opening is moved in, so the caller gives up ownership whether or not the finish
    // succeeds.
    return CurrentEngine().FinishOpenMovie(std::move(opening), movie);
}

// ---- Presentation: the substitute's answers ---------------------------------------------------
OSErr EngineBackend::InitializeQTML(long) { return failure_; }
OSErr EngineBackend::EnterMovies() { return failure_; }
void EngineBackend::LeaveMovies() {}
Port EngineBackend::AttachWindow(NativeWindow, long, void*) { return nullptr; }
void EngineBackend::DetachWindow(NativeWindow) {}
Port EngineBackend::WindowPort(NativeWindow) { return nullptr; }
void EngineBackend::SetDrawPort(Port, void*) {}
Movie EngineBackend::NewMovie(long) { return nullptr; }
void EngineBackend::DisposeController(MovieController) {}
void EngineBackend::PlayMovie(Movie) {}
void EngineBackend::HaltMovie(Movie) {}
void EngineBackend::MovieToEnd(Movie) {}
void EngineBackend::SetMovieTime(Movie, TimeValue) {}
void EngineBackend::SetMovieVolume(Movie, std::int16_t) {}
void EngineBackend::SetMovieRate(Movie, Fixed) {}
TimeValue EngineBackend::GetMovieTime(Movie) { return 0; }
void EngineBackend::SetTrackEnabled(Track, bool) {}
void EngineBackend::SetTrackLayer(Track, std::int16_t) {}
void EngineBackend::GetMovieBox(Movie, EngineRect* box)
{
    if (box)
        *box = EngineRect{};
}
void EngineBackend::SetMovieBox(Movie, const EngineRect&) {}
void EngineBackend::SizeWindow(Port, short, short, bool) {}
MovieController EngineBackend::NewController(Movie, const EngineRect&, long) { return nullptr; }
OSErr EngineBackend::ControllerGetBounds(MovieController, EngineRect* bounds)
{
    if (bounds)
        *bounds = EngineRect{};
    return failure_;
}
OSErr EngineBackend::ControllerAction(MovieController, short, void*) { return failure_; }
OSErr EngineBackend::ControllerShowBar(MovieController, bool) { return failure_; }
OSErr EngineBackend::ControllerAllowEditing(MovieController, bool) { return failure_; }
OSErr EngineBackend::ControllerSetActionFilter(MovieController, ControllerActionFilterProc, std::intptr_t)
{
    return failure_;
}
// The event is reset to a default EngineEvent, whose `what` is 0, kEngineNullEvent, so a caller
// that ignores the error sees only idle time.
OSErr EngineBackend::TranslateMessage(const EngineNativeMessage&, EngineEvent* event)
{
    if (event)
        *event = EngineEvent{};
    return failure_;
}
// False tells the caller the controller did not use the event.
bool EngineBackend::ControllerPassEvent(MovieController, const EngineEvent&) { return false; }
// The scale is zeroed along with the returned time, so a caller dividing by it has to check for 0
// first.
TimeValue EngineBackend::ControllerCurrentTime(MovieController, TimeScale* scale)
{
    if (scale)
        *scale = 0;
    return 0;
}
PicHandle EngineBackend::MoviePicture(Movie, TimeValue) { return nullptr; }
void EngineBackend::DrawPicture(PicHandle, const EngineRect&) {}
// An empty vector is the answer the header gives for no picture.
std::vector<std::uint8_t> EngineBackend::PictureToDib(PicHandle) { return {}; }
void EngineBackend::DisposePicture(PicHandle) {}

// ---- Presentation operations through the dispatcher -------------------------------------------
OSErr InitializeQTML(long flags) { return CurrentEngine().InitializeQTML(flags); }
// The presentation functions forward like the movie functions, one call each to CurrentEngine at
// the time of the call.
OSErr EnterMovies() { return CurrentEngine().EnterMovies(); }
void EngineLeaveMovies() { CurrentEngine().LeaveMovies(); }
Port EngineAttachWindow(NativeWindow window, long flags, void* reserved)
{
    return CurrentEngine().AttachWindow(window, flags, reserved);
}
void EngineDetachWindow(NativeWindow window) { CurrentEngine().DetachWindow(window); }
Port EngineWindowPort(NativeWindow window) { return CurrentEngine().WindowPort(window); }
void EngineSetDrawPort(Port port, void* device) { CurrentEngine().SetDrawPort(port, device); }
Movie EngineNewMovie(long flags) { return CurrentEngine().NewMovie(flags); }
void EngineDisposeController(MovieController controller) { CurrentEngine().DisposeController(controller); }
void EnginePlayMovie(Movie movie) { CurrentEngine().PlayMovie(movie); }
void EngineHaltMovie(Movie movie) { CurrentEngine().HaltMovie(movie); }
void EngineMovieToEnd(Movie movie) { CurrentEngine().MovieToEnd(movie); }
void EngineSetMovieTime(Movie movie, TimeValue time) { CurrentEngine().SetMovieTime(movie, time); }
void EngineSetMovieVolume(Movie movie, std::int16_t volume) { CurrentEngine().SetMovieVolume(movie, volume); }
void EngineSetMovieRate(Movie movie, Fixed rate) { CurrentEngine().SetMovieRate(movie, rate); }
TimeValue EngineGetMovieTime(Movie movie) { return CurrentEngine().GetMovieTime(movie); }
void EngineSetTrackEnabled(Track track, bool enabled) { CurrentEngine().SetTrackEnabled(track, enabled); }
void EngineSetTrackLayer(Track track, std::int16_t layer) { CurrentEngine().SetTrackLayer(track, layer); }
void EngineGetMovieBox(Movie movie, EngineRect* box) { CurrentEngine().GetMovieBox(movie, box); }
void EngineSetMovieBox(Movie movie, const EngineRect& box) { CurrentEngine().SetMovieBox(movie, box); }
void EngineSizeWindow(Port port, short width, short height, bool redraw)
{
    CurrentEngine().SizeWindow(port, width, height, redraw);
}
MovieController EngineNewController(Movie movie, const EngineRect& bounds, long flags)
{
    return CurrentEngine().NewController(movie, bounds, flags);
}
OSErr ControllerGetBounds(MovieController c, EngineRect* bounds)
{
    return CurrentEngine().ControllerGetBounds(c, bounds);
}
OSErr ControllerAction(MovieController c, short action, void* params)
{
    return CurrentEngine().ControllerAction(c, action, params);
}
OSErr ControllerShowBar(MovieController c, bool show) { return CurrentEngine().ControllerShowBar(c, show); }
OSErr ControllerAllowEditing(MovieController c, bool allow) { return CurrentEngine().ControllerAllowEditing(c, allow); }
OSErr ControllerSetActionFilter(MovieController c, ControllerActionFilterProc filter, std::intptr_t refCon)
{
    return CurrentEngine().ControllerSetActionFilter(c, filter, refCon);
}
OSErr EngineTranslateMessage(const EngineNativeMessage& message, EngineEvent* event)
{
    return CurrentEngine().TranslateMessage(message, event);
}
bool ControllerPassEvent(MovieController c, const EngineEvent& event)
{
    return CurrentEngine().ControllerPassEvent(c, event);
}
TimeValue ControllerCurrentTime(MovieController c, TimeScale* scale)
{
    return CurrentEngine().ControllerCurrentTime(c, scale);
}
PicHandle EngineMoviePicture(Movie movie, TimeValue time) { return CurrentEngine().MoviePicture(movie, time); }
void EngineDrawPicture(PicHandle picture, const EngineRect& rect) { CurrentEngine().DrawPicture(picture, rect); }
std::vector<std::uint8_t> EnginePictureToDib(PicHandle picture) { return CurrentEngine().PictureToDib(picture); }
void EngineDisposePicture(PicHandle picture) { CurrentEngine().DisposePicture(picture); }
