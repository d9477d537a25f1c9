#pragma once
// The real engine: movie structure from the box reader, playing and drawing from libmpv with one
// mpv instance per open movie.

#include "engine/Engine.h"
#include "playback/MpvLibrary.h"
#include "playback/VideoOutput.h"

#include <QPointer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class MpvPlayer;
class QObject;
class QPainter;
class QString;
class QWidget;

/// The event the engine posts to a movie's window whenever it has drawn a new frame, so that the
/// window keeps receiving messages while a movie plays.
int EngineWakeUpEventType();

/// How long a picture drawn with EngineDrawPicture stays on top of the movie.
constexpr int kEnginePictureShowMs = 1200;

/// Ends mpv instances on threads of their own, each with the window it drew into, which is
/// deleted once it has ended. Used on the engine's thread; waits for them when it goes.
class PlayerEnder {
public:
    PlayerEnder() = default;
    ~PlayerEnder();
    PlayerEnder(const PlayerEnder&) = delete;
    PlayerEnder& operator=(const PlayerEnder&) = delete;
    void End(std::unique_ptr<MpvPlayer> player, QPointer<QWidget> window);

    /// One instance being ended. The window waits for it too, should it go first (with the
    /// window it lies in): mpv must never be left with a window that is gone.
    struct Ending {
        std::thread thread;
        std::atomic<bool> done{false};
        QPointer<QWidget> window;
        void Wait()
        {
            if (thread.joinable())
                thread.join();
        }
    };

private:
    std::vector<std::shared_ptr<Ending>> endings_;
};

class RealEngine : public EngineBackend {
public:
    /// `structure` answers the structure operations (the box reader); `library` plays. The video
    /// output is chosen here, once (ChooseVideoOutput), unless one is given.
    RealEngine(std::shared_ptr<MpvLibrary> library, std::unique_ptr<EngineBackend> structure,
               std::optional<VideoOutputChoice> output = std::nullopt);
    ~RealEngine() override;

    // Movie files and structure: the structure engine's, with the movie's mpv instance made
    // and released alongside.
    OSErr MakeFileSpec(const unsigned char* lengthPrefixedPath, EngineFileSpec* spec) override;
    OSErr OpenMovieFile(const EngineFileSpec& spec, std::int16_t* fileRef, std::int8_t permission) override;
    OSErr MovieFromFile(Movie* movie, std::int16_t fileRef) override;
    OSErr CloseMovieFile(std::int16_t fileRef) override;
    void DisposeMovie(Movie movie) override;
    /// Opening in steps: the file's structure is read and the movie's mpv instance started and
    /// loaded by the opening's Run, on whichever thread runs it.
    std::unique_ptr<EngineOpening> BeginOpenMovie(const std::string& narrowPath) override;
    OSErr FinishOpenMovie(std::unique_ptr<EngineOpening> opening, Movie* movie) override;
    bool OpensAhead() const override;
    TimeScale MovieTimeScale(Movie movie) override;
    TimeValue MovieDuration(Movie movie) override;
    long TrackCount(Movie movie) override;
    Track TrackAt(Movie movie, long index) override;
    Media TrackMedia(Track track) override;
    OSErr MediaDataRefKind(Media media, short index, OSType* kind) override;
    TimeScale MediaTimeScale(Media media) override;
    OSErr GetMediaHandlerDescription(Media media, OSType* mediaType) override;
    long MediaSampleCount(Media media) override;
    OSErr ReadMediaSample(Media media, std::uint8_t* buffer, long capacity, long* byteCount,
                          TimeValue64 mediaTime) override;
    std::string LastErrorText() const override;

    // Presentation.
    OSErr InitializeQTML(long flags) override;
    OSErr EnterMovies() override;
    void LeaveMovies() override;
    Port AttachWindow(NativeWindow window, long flags, void* reserved) override;
    void DetachWindow(NativeWindow window) override;
    Port WindowPort(NativeWindow window) override;
    void SetDrawPort(Port port, void* device) override;
    Movie NewMovie(long flags) override;
    void DisposeController(MovieController controller) override;
    void PlayMovie(Movie movie) override;
    void HaltMovie(Movie movie) override;
    void MovieToEnd(Movie movie) override;
    void SetMovieTime(Movie movie, TimeValue time) override;
    void SetMovieVolume(Movie movie, std::int16_t volume) override;
    void SetMovieRate(Movie movie, Fixed rate) override;
    TimeValue GetMovieTime(Movie movie) override;
    void SetTrackEnabled(Track track, bool enabled) override;
    void SetTrackLayer(Track track, std::int16_t layer) override;
    void GetMovieBox(Movie movie, EngineRect* box) override;
    void SetMovieBox(Movie movie, const EngineRect& box) override;
    void SizeWindow(Port port, short width, short height, bool redraw) override;
    MovieController NewController(Movie movie, const EngineRect& bounds, long flags) override;
    OSErr ControllerGetBounds(MovieController controller, EngineRect* bounds) override;
    OSErr ControllerAction(MovieController controller, short action, void* params) override;
    OSErr ControllerShowBar(MovieController controller, bool show) override;
    OSErr ControllerAllowEditing(MovieController controller, bool allow) override;
    OSErr ControllerSetActionFilter(MovieController controller, ControllerActionFilterProc filter,
                                    std::intptr_t refCon) override;
    OSErr TranslateMessage(const EngineNativeMessage& message, EngineEvent* event) override;
    bool ControllerPassEvent(MovieController controller, const EngineEvent& event) override;
    TimeValue ControllerCurrentTime(MovieController controller, TimeScale* scale) override;
    PicHandle MoviePicture(Movie movie, TimeValue time) override;
    void DrawPicture(PicHandle picture, const EngineRect& rect) override;
    std::vector<std::uint8_t> PictureToDib(PicHandle picture) override;
    void DisposePicture(PicHandle picture) override;

    /// Measurements of one movie, for benchmarks and tests.
    struct MovieStats {
        bool hasPlayer = false;
        std::uint64_t framesRendered = 0;
        std::uint64_t framesPainted = 0;
        std::int64_t framesDropped = -1;                     ///< mpv's frame-drop-count
        std::int64_t decoderFramesDropped = -1;              ///< mpv's decoder-frame-drop-count
        std::chrono::steady_clock::time_point firstPaint{};  ///< epoch when nothing was painted yet
        double volume = -1;                                  ///< mpv's volume, 0 to 100
        double speed = 1;                                    ///< mpv's playback speed
        bool paused = true;
    };
    MovieStats Stats(Movie movie) const;
    /// Movies not yet disposed, and mpv instances among them.
    std::size_t MovieCount() const { return movies_.size(); }
    std::size_t PlayerCount() const;
    /// How movies reach the screen.
    const VideoOutputChoice& VideoOutput() const { return output_; }
    /// The native window mpv draws a movie into (0 when none); for tests.
    std::uint64_t MovieWindowId(Movie movie) const;
    /// The picture area of a port now (x, y, width, height in window coordinates); for tests.
    bool SurfaceGeometry(Port port, int* x, int* y, int* width, int* height) const;

    /// Loads a file into an instance; *why says why it cannot be played (unchanged when it can).
    static void LoadPlayer(MpvPlayer& player, const std::string& path, std::string* why);

    /// Paints what the port shows; called by the port's surface.
    void PaintPort(std::uintptr_t port, QPainter& painter, int originX, int originY);

private:
    struct MovieState;
    struct PortState;
    struct ControllerState;
    struct PictureState;

    /// Takes a movie in: its mpv instance plays the file at path (none without a path), and a
    /// movie mpv cannot play is released.
    OSErr AddMovie(std::unique_ptr<MovieState> state, Movie* movie, const std::string* path, const QString& shownPath);
    /// The end of AddMovie: a movie to be played (`played`) without a player, or with the reason
    /// in lastError_, is released; otherwise it is the engine's.
    OSErr TakeIn(std::unique_ptr<MovieState> state, Movie* movie, bool played, std::unique_ptr<MpvPlayer> player,
                 const QString& shownPath);
    /// The hidden native window a movie of the port is drawn into by mpv (none on the software
    /// render path or without the port's window).
    QPointer<QWidget> MakeVideoWindow(std::uintptr_t port);
    /// A transport stream, which the structure engine cannot read: played by mpv alone.
    OSErr StreamFromFile(Movie* movie, const std::string& path, const QString& shownPath);
    static bool IsTransportStreamAt(const std::string& path);
    MovieState* FindMovie(Movie movie) const;
    PortState* FindPort(std::uintptr_t port) const;
    ControllerState* FindController(MovieController controller) const;
    PictureState* FindPicture(PicHandle picture) const;
    std::uintptr_t NextHandle() { return nextHandle_++; }
    void OnWake(std::uint64_t playerId);
    std::function<void()> WakeFor(std::uint64_t playerId);
    std::unique_ptr<MpvPlayer> MakePlayer();
    /// The spare instance if there is one, else a new one.
    std::unique_ptr<MpvPlayer> TakePlayer();
    void MakeSpare();
    void CollectSpare();
    /// Render size, surface and repaint after a change of a movie's box, frame or port.
    void MovieChanged(MovieState& movie);
    void UpdateSurface(std::uintptr_t port);
    static bool SurfaceShows(const PortState* port, const EngineRect& box);
    void DropMovie(std::uintptr_t movie);
    /// Ends a movie's mpv instance off this thread, then deletes the window it drew into.
    void EndPlayer(std::unique_ptr<MpvPlayer> player, QPointer<QWidget> window);
    void ExpirePictures(std::uintptr_t port);
    /// A movie's frame changed: the window that shows it is laid out or repainted.
    void FrameChanged(MovieState& movie, bool deferLayout);
    TimeValue CurrentTime(MovieState& movie);
    /// The movie of a track handed out by TrackAt, and the track's kind and number among the
    /// movie's tracks of that kind (from 1); false for an unknown or damaged track.
    bool TrackPlace(Track track, MovieState** movie, OSType* kind, int* number);
    /// The movies' windows of a port stacked by their layers, the lowest in front.
    void Restack(std::uintptr_t port);

    std::shared_ptr<MpvLibrary> library_;
    std::unique_ptr<EngineBackend> structure_;
    std::unique_ptr<QObject> notifier_;  // lives on the user-interface thread; queued work runs there
    VideoOutputChoice output_;
    std::string lastError_;  // why the last movie could not be played
    bool audio_ = false;
    std::map<std::int16_t, std::string> filePaths_;
    // An instance made ahead, so that opening a movie does not wait for mpv to start.
    std::unique_ptr<MpvPlayer> spare_;
    std::thread spareMaker_;                // makes the next spare instance
    std::atomic<bool> spareReady_{false};   // it has made it
    std::unique_ptr<MpvPlayer> madeSpare_;  // its result, taken after joining it
    std::uint64_t nextPlayerId_ = 1;
    std::shared_ptr<PlayerEnder> ender_ = std::make_shared<PlayerEnder>();
    std::map<std::uintptr_t, std::unique_ptr<MovieState>> movies_;
    std::map<std::uintptr_t, std::unique_ptr<PortState>> ports_;
    std::map<std::uintptr_t, std::unique_ptr<ControllerState>> controllers_;
    std::map<std::uintptr_t, std::unique_ptr<PictureState>> pictures_;
    struct TrackOwner {
        std::uintptr_t movie = 0;
        long index = 0;  // from 1
    };
    std::map<std::uintptr_t, TrackOwner> tracks_;  // tracks TrackAt handed out
    std::uintptr_t currentPort_ = 0;
    // Handles of this engine's own objects; far above the structure engine's serial numbers.
    std::uintptr_t nextHandle_ = std::uintptr_t(1) << 40;
};

/// The real engine over a loaded libmpv and the box reader, with the video output given or chosen
/// for this process.
std::unique_ptr<EngineBackend> MakeRealEngine(std::shared_ptr<MpvLibrary> library,
                                              std::optional<VideoOutputChoice> output = std::nullopt);
