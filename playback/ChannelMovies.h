#pragma once
// CChannelMovies: the other channels of the playing recording (rear, interior), each its own
// engine movie drawing into the video view beside the main channel's movie, and kept in step
// with the main movie's clock: they play, halt, seek and end with it, and a channel that runs
// ahead or behind is brought back by playing it a little slower or faster.

#include "engine/Engine.h"

#include <QChar>

#include <cstddef>
#include <string>
#include <vector>

class QWidget;

/// One channel to show: its letter, its file (a narrow path in the locale's encoding) and its
/// video track within the file (0 the first).
struct ChannelSource {
    QChar letter;
    std::string narrowPath;
    int videoTrack = 0;
};

class CChannelMovies {
public:
    /// Channels that differ by less than this are left alone (seconds).
    static constexpr double kInStep = 0.004;
    /// Channels further apart than this are put in step at once rather than by their speed.
    static constexpr double kJumpApart = 0.5;
    /// How much faster or slower than the main movie a channel plays at most while it catches up.
    static constexpr double kMaxRateChange = 0.1;

    CChannelMovies() = default;
    ~CChannelMovies();
    CChannelMovies(const CChannelMovies&) = delete;
    CChannelMovies& operator=(const CChannelMovies&) = delete;

    /// Opens the channels after the first of `channels` into the window the main movie draws
    /// into, without sound, each showing its own video track; the main movie shows the first
    /// channel's track. `mainNaturalBox` is the main movie's own size. A channel that cannot be
    /// opened is left out (the log says why). Closes what was open before. Where `opened` is
    /// given, channel i's movie was opened already (opened[i], null when it could not be) and is
    /// taken over instead.
    void Open(Movie main, const EngineRect& mainNaturalBox, const std::vector<ChannelSource>& channels, QWidget* window,
              const std::vector<Movie>& opened = {});
    /// Releases the channels' movies.
    void Close();

    /// Channels shown, the main one included (1 when there are no others).
    std::size_t Count() const { return 1 + others_.size(); }
    /// Movie of channel i: 0 the main movie.
    Movie MovieAt(std::size_t i) const;
    QChar LetterAt(std::size_t i) const;
    /// The picture size of channel i at its own size (0 x 0 unknown).
    EngineRect NaturalBoxAt(std::size_t i) const;
    /// Each channel's box in the window; `front` is drawn behind the others.
    void SetBoxes(const std::vector<EngineRect>& boxes, std::size_t front);

    /// After the main movie was told the same: the channels play, halt, or go to `time` of the
    /// main movie's time scale.
    void Play();
    void Halt();
    void SetTime(TimeValue time);
    /// Keeps the channels with the main movie's clock; run several times a second.
    void Follow();

    /// Playing (true after Play, false after Halt).
    bool Playing() const { return playing_; }

private:
    struct Other {
        QChar letter;
        Movie movie = nullptr;
        Track videoTrack = nullptr;
        EngineRect naturalBox;
        TimeScale scale = 0;
        double duration = 0;    // seconds
        Fixed rate = kFixed1;   // the rate it was last given while playing
        bool waiting = false;   // halted while playing, ahead of the main movie
        double alignedTo = -1;  // main movie's time it was last put at while halted
    };

    double MainSeconds() const;
    double Seconds(const Other& other) const;
    void PlayAt(Other& other, Fixed rate);

    Movie main_ = nullptr;
    Track mainVideoTrack_ = nullptr;
    EngineRect mainNaturalBox_;
    QChar mainLetter_;
    std::vector<Other> others_;
    bool playing_ = false;
};

/// The video track `number` (0 the first) of a movie, or null.
Track VideoTrackOf(Movie movie, int number);
