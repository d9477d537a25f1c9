/*
 * Keeps extra channel movies in step with a main movie. Open opens or adopts each other channel,
 * silences its sound and records its time scale and duration in an Other. SetBoxes places and
 * layers the pictures, and Play, Halt and SetTime start, stop and seek the channels along with the
 * main movie. Follow, called again and again, steers each channel toward the main movie's time by
 * waiting, jumping or adjusting its rate. Index 0 always means the main movie and index i means
 * others_[i - 1].
 */
#include "playback/ChannelMovies.h"

#include "playback/EngineLog.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace {
// A channel behind by this many seconds plays this much faster per second behind.
constexpr double kCatchUpGain = 2.0;
// A channel far behind is put this far ahead of the main movie: its seek takes about as long.
constexpr double kJumpLead = 0.15;
// Rates are given in steps of 1/1024, so that the same rate is not given again and again.
constexpr Fixed kRateStep = kFixed1 / 1024;

// A track whose media handler cannot be described yields 0, which matches no kind, so callers
// simply pass it over.
OSType TrackKind(Track track)
{
    OSType kind = 0;
    if (EngineGetMediaHandlerDescription(EngineTrackMedia(track), &kind) != noErr)
        return 0;
    return kind;
}
}  // namespace

// number counts only video tracks, from 0, while engine track indices count from 1; because of the
// short-circuit, number drops only on video tracks. For example, number 1 skips the first video
// track and returns the second; with too few video tracks the result is nullptr.
Track VideoTrackOf(Movie movie, int number)
{
    const long count = EngineTrackCount(movie);
    for (long i = 1; i <= count; ++i) {
        Track track = EngineTrackAt(movie, i);
        if (TrackKind(track) == FourCC("vide") && number-- == 0)
            return track;
    }
    return nullptr;
}

CChannelMovies::~CChannelMovies() { Close(); }

void CChannelMovies::Open(Movie main, const EngineRect& mainNaturalBox, const std::vector<ChannelSource>& channels,
                          QWidget* window, const std::vector<Movie>& opened)
{
    Close();
    main_ = main;
    // With nothing to follow, the movies handed in are disposed here, since no Other will own
    // them.
    if (!main || channels.empty()) {
        for (Movie movie : opened)
            EngineDisposeMovie(movie);
        return;
    }
    mainLetter_ = channels.front().letter;
    mainNaturalBox_ = mainNaturalBox;
    // A single channel on its first video track needs no layering, so the track is looked up only
    // for several channels or a later track.
    if (channels.size() > 1 || channels.front().videoTrack > 0)
        mainVideoTrack_ = VideoTrackOf(main, channels.front().videoTrack);
    if (channels.front().videoTrack > 0 && mainVideoTrack_)
        EngineSetTrackEnabled(mainVideoTrack_, true);
    for (std::size_t i = 1; i < channels.size(); ++i) {
        const ChannelSource& source = channels[i];
        Other other;
        other.letter = source.letter;
        // A non-empty opened list means the caller opened the movies already, entry i belonging to
        // channel i; otherwise each movie is opened from its path, with the window's port set
        // first.
        if (!opened.empty()) {
            other.movie = i < opened.size() ? opened[i] : nullptr;
            if (!other.movie)
                continue;  // the opener said why
        } else {
            EngineSetDrawPort(EngineWindowPort(window), nullptr);
            if (const OSErr err = EngineOpenMoviePath(source.narrowPath, &other.movie); err != noErr || !other.movie) {
                qCWarning(lcEngine).noquote()
                    << "channel" << source.letter << "left out:" << QString::fromLocal8Bit(source.narrowPath.c_str())
                    << "error" << err << QString::fromStdString(CurrentEngine().LastErrorText());
                continue;
            }
        }
        EngineGetMovieBox(other.movie, &other.naturalBox);
        other.videoTrack = VideoTrackOf(other.movie, source.videoTrack);
        if (source.videoTrack > 0 && other.videoTrack)
            EngineSetTrackEnabled(other.videoTrack, true);
        // The sound is the main channel's alone.
        for (long t = 1; t <= EngineTrackCount(other.movie); ++t) {
            Track track = EngineTrackAt(other.movie, t);
            if (TrackKind(track) == FourCC("soun"))
                EngineSetTrackEnabled(track, false);
        }
        other.scale = EngineMovieTimeScale(other.movie);
        // A zero scale gives duration 0, so Play and Follow treat the channel as already at its
        // end.
        other.duration = other.scale > 0 ? double(EngineMovieDuration(other.movie)) / other.scale : 0;
        qCInfo(lcEngine).noquote() << "channel" << source.letter
                                   << "opened:" << QString::fromLocal8Bit(source.narrowPath.c_str()) << "video track"
                                   << source.videoTrack + 1 << other.duration << "s";
        // From here the Other owns the movie; Close disposes it.
        others_.push_back(other);
    }
}

void CChannelMovies::Close()
{
    for (Other& other : others_)
        EngineDisposeMovie(other.movie);
    others_.clear();
    main_ = nullptr;
    mainVideoTrack_ = nullptr;
    mainNaturalBox_ = EngineRect{};
    playing_ = false;
}

Movie CChannelMovies::MovieAt(std::size_t i) const
{
    if (i == 0)
        return main_;
    return i <= others_.size() ? others_[i - 1].movie : nullptr;
}

QChar CChannelMovies::LetterAt(std::size_t i) const
{
    if (i == 0)
        return mainLetter_;
    return i <= others_.size() ? others_[i - 1].letter : QChar();
}

EngineRect CChannelMovies::NaturalBoxAt(std::size_t i) const
{
    if (i == 0)
        return mainNaturalBox_;
    return i <= others_.size() ? others_[i - 1].naturalBox : EngineRect{};
}

void CChannelMovies::SetBoxes(const std::vector<EngineRect>& boxes, std::size_t front)
{
    for (std::size_t i = 0; i < Count() && i < boxes.size(); ++i) {
        if (Movie movie = MovieAt(i))
            EngineSetMovieBox(movie, boxes[i]);
        // The picture shown large lies behind the insets.
        Track track = i == 0 ? mainVideoTrack_ : others_[i - 1].videoTrack;
        if (track && Count() > 1)
            EngineSetTrackLayer(track, i == front ? 1 : 0);
    }
}

double CChannelMovies::MainSeconds() const
{
    const TimeScale scale = EngineMovieTimeScale(main_);
    return scale > 0 ? double(EngineGetMovieTime(main_)) / scale : 0;
}

double CChannelMovies::Seconds(const Other& other) const
{
    return other.scale > 0 ? double(EngineGetMovieTime(other.movie)) / other.scale : 0;
}

void CChannelMovies::PlayAt(Other& other, Fixed rate)
{
    other.rate = rate;
    other.waiting = false;
    EngineSetMovieRate(other.movie, rate);
}

void CChannelMovies::Play()
{
    playing_ = true;
    if (others_.empty())
        return;
    // A channel whose duration the main time has already passed stays halted on its last frame.
    const double main = MainSeconds();
    for (Other& other : others_)
        if (main < other.duration)
            PlayAt(other, kFixed1);
}

void CChannelMovies::Halt()
{
    playing_ = false;
    for (Other& other : others_) {
        EngineHaltMovie(other.movie);
        other.waiting = false;
        other.alignedTo = -1;  // put where the main movie comes to stand
    }
}

void CChannelMovies::SetTime(TimeValue time)
{
    const TimeScale scale = EngineMovieTimeScale(main_);
    if (scale <= 0)
        return;
    const double seconds = double(time) / scale;
    for (Other& other : others_) {
        // The time is clamped to the channel's length: seeking to 40 s puts a 30 s channel at 30
        // s. alignedTo records the target so a halted Follow does not seek again.
        EngineSetMovieTime(other.movie, TimeValue(std::min(seconds, other.duration) * other.scale));
        other.alignedTo = seconds;
        // A channel that had come to its end plays again from there.
        if (playing_ && seconds < other.duration)
            PlayAt(other, kFixed1);
    }
}

void CChannelMovies::Follow()
{
    if (others_.empty() || !main_)
        return;
    const double main = MainSeconds();
    for (Other& other : others_) {
        if (!playing_) {
            // Halted: each channel shows the frame of the moment the main movie stands at.
            if (main != other.alignedTo) {
                EngineSetMovieTime(other.movie, TimeValue(std::min(main, other.duration) * other.scale));
                other.alignedTo = main;
            }
            continue;
        }
        if (main >= other.duration)
            continue;  // a shorter channel stays on its last frame
        const double lag = main - Seconds(other);
        // A waiting channel resumes at normal rate once the main movie has reached it (lag no
        // longer negative).
        if (other.waiting) {
            if (lag >= 0)
                PlayAt(other, kFixed1);
            continue;
        }
        if (lag < -kJumpApart) {
            // Far ahead: it waits for the main movie.
            EngineHaltMovie(other.movie);
            other.waiting = true;
            qCDebug(lcEngine) << "channel" << other.letter << "waits:" << -lag << "s ahead";
            continue;
        }
        if (lag > kJumpApart) {
            qCDebug(lcEngine) << "channel" << other.letter << "jumps:" << lag << "s behind";
            // The lead makes up for the time the seek itself takes, so the channel lands near the
            // main movie rather than behind it.
            EngineSetMovieTime(other.movie, TimeValue(std::min(main + kJumpLead, other.duration) * other.scale));
            PlayAt(other, kFixed1);
            continue;
        }
        double rate = 1;
        // Within kInStep the channel plays at rate 1. Beyond it, the rate rises or falls by twice
        // the lag before clamping: 0.1 s behind gives 1.2, and 0.1 s ahead gives 0.8.
        if (std::abs(lag) > kInStep)
            rate += std::clamp(lag * kCatchUpGain, -kMaxRateChange, kMaxRateChange);
        // The rate is rounded to whole steps of 1/1024, so 1.2 becomes 1229/1024. Small changes in
        // lag then map to the same value, and PlayAt runs only when the value differs from the
        // rate last set.
        const Fixed fixed = Fixed(std::lround(rate * kFixed1 / kRateStep)) * kRateStep;
        if (fixed != other.rate)
            PlayAt(other, fixed);
    }
}
