#include "export/ClipRange.h"

#include <QFileInfo>

#include <algorithm>

void ClipRange::SetStart(int second)
{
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
    const auto it = std::find_if(events.begin(), events.end(), [second](const GEvent& e) { return e.last >= second; });
    if (it == events.end())
        return false;
    start_ = std::max(it->first - kEventMarginSeconds, 0);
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

QString FreeClipPath(const QString& path)
{
    // Anything at the path counts, a link to nothing too: the export does not write through it.
    const auto taken = [](const QString& p) {
        const QFileInfo info(p);
        return info.exists() || info.isSymLink();
    };
    const auto free = [&taken](const QString& clip) { return !taken(clip) && !taken(GpxPathFor(clip)); };
    if (free(path))
        return path;
    const QFileInfo info(path);
    const QString stem = info.path() + u'/' + info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int n = 2; n <= 1000; ++n) {
        const QString candidate = stem + u'-' + QString::number(n) + suffix;
        if (free(candidate))
            return candidate;
    }
    return {};
}
