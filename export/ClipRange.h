#pragma once
// The range of a recording the user chooses for a clip, and a free name to save it under. No
// window here: the player window keeps one ClipRange and shows it on the progress slider.

#include "gps/GEvents.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

/// Seconds kept before an event's first second and after its last by the X key.
inline constexpr int kEventMarginSeconds = 10;

/// A start (I), an end (O), or both, in whole seconds of the playing recording. A start alone
/// runs to the recording's end and an end alone from its beginning; a start at or after the end
/// drops the end, an end at or before the start drops the start.
class ClipRange {
public:
    void SetStart(int second);
    void SetEnd(int second);
    /// The seconds around the first event that is still going on at `second` or starts after it:
    /// its first second less 10 s to its last second plus 10 s, held inside a recording of
    /// `duration` seconds. False, and the range as it was, when no event is left.
    bool SetAroundEvent(const std::vector<GEvent>& events, int second, int duration);
    void Clear();
    bool IsSet() const { return start_ || end_; }
    /// First and last second in a recording of `duration` seconds; nothing when neither end is set.
    std::optional<std::pair<int, int>> Span(int duration) const;

private:
    std::optional<int> start_;
    std::optional<int> end_;
};

/// `path` when nothing (no file, folder or link) is at it or at the GPX file's place beside it
/// (the same name ending in .gpx); otherwise the first of name-2.ext, name-3.ext, ... where
/// neither is taken. Empty when none
/// of the first thousand is free.
QString FreeClipPath(const QString& path);

/// The GPX file that goes beside the clip at `clipPath`.
QString GpxPathFor(const QString& clipPath);

/// The player's GPS log that goes beside the clip at `clipPath`: the player shows a recording's
/// route only where a log beside it (or in the card's gps folder) rates its GPS, so a clip
/// opened on its own needs one to play with its route.
QString LogPathForClip(const QString& clipPath);

/// True when anything is at path: a file, a folder, or a link, also one to nothing (an export
/// never writes through a link).
bool PathTaken(const QString& path);
