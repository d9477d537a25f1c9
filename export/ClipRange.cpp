/*
 * Keeps the clip's chosen start and end as optional whole seconds and turns them into a span for a
 * recording of a given length. It also finds a name where the clip, its GPX file and its log can
 * all be written without meeting anything already there. The setters keep the start before the end
 * by dropping the other end, never by swapping them.
 */
#include "export/ClipRange.h"

#include "gps/RecordingName.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

void ClipRange::SetStart(int second)
{
    // Negative seconds become 0. Setting start 30 over an end of 30 drops the end.
    start_ = std::max(second, 0);
    if (end_ && *end_ <= *start_)
        end_.reset();
}

void ClipRange::SetEnd(int second)
{
    end_ = std::max(second, 0);
    if (start_ && *start_ >= *end_)
        start_.reset();
}

bool ClipRange::SetAroundEvent(const std::vector<GEvent>& events, int second, int duration)
{
    // The first event in the vector's order whose last second is at or after `second`, so an event
    // that ended earlier is skipped.
    const auto it = std::find_if(events.begin(), events.end(), [second](const GEvent& e) { return e.last >= second; });
    if (it == events.end())
        return false;
    // Example: an event at 5..20 in a 60 s recording gives 0 (5 - 10, held at 0) to 30.
    start_ = std::max(it->first - kEventMarginSeconds, 0);
    // The end is held at or after the start, so a start past `duration` gives an empty range
    // rather than a reversed one.
    end_ = std::max(std::min(it->last + kEventMarginSeconds, duration), *start_);
    return true;
}

void ClipRange::Clear()
{
    start_.reset();
    end_.reset();
}

std::optional<std::pair<int, int>> ClipRange::Span(int duration) const
{
    if (!IsSet())
        return std::nullopt;
    // Example: start 50 with no end in a 40 s recording gives 40 to 40.
    const int last = std::max(duration, 0);
    const int from = std::min(start_.value_or(0), last);
    const int to = std::min(end_.value_or(last), last);
    return std::make_pair(from, std::max(from, to));
}

QString GpxPathFor(const QString& clipPath)
{
    const QFileInfo info(clipPath);
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral(".gpx");
}

QString LogPathForClip(const QString& clipPath) { return LogPathForRecording(clipPath, true); }

bool PathTaken(const QString& path)
{
    // lstat, not stat, so a link to nothing still counts as taken.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString FreeClipPath(const QString& path)
{
    const auto free = [](const QString& clip) {
        return !PathTaken(clip) && !PathTaken(GpxPathFor(clip)) && !PathTaken(LogPathForClip(clip));
    };
    if (free(path))
        return path;
    const QFileInfo info(path);
    const QString stem = info.path() + u'/' + info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    // "a.mp4" becomes "a-2.mp4", "a-3.mp4" and so on; a name without a suffix gets no dot.
    for (int n = 2; n <= 1000; ++n) {
        const QString candidate = stem + u'-' + QString::number(n) + suffix;
        if (free(candidate))
            return candidate;
    }
    return {};
}
