#include "recordings/TripScanner.h"

#include "recordings/ChannelSets.h"
#include "recordings/ListLog.h"
#include "recordings/RecordingDates.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <system_error>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 kProgressIntervalMs = 100;

bool SameThresholds(const EventThresholds& a, const EventThresholds& b)
{
    return a.magnitude == b.magnitude && a.change == b.change;
}

}  // namespace

std::shared_ptr<const RecordingSummary> SummaryCache::Find(const RecordingFileKey& key,
                                                           const EventThresholds& thresholds) const
{
    const std::lock_guard lock(mutex_);
    const auto it = entries_.find(key.path);
    if (it == entries_.end() || !(it->second.key == key) || !SameThresholds(it->second.thresholds, thresholds))
        return nullptr;
    return it->second.summary;
}

void SummaryCache::Store(const RecordingFileKey& key, const EventThresholds& thresholds,
                         std::shared_ptr<const RecordingSummary> summary)
{
    const std::lock_guard lock(mutex_);
    entries_[key.path] = Entry{key, thresholds, std::move(summary)};
}

std::size_t SummaryCache::Size() const
{
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

std::optional<TripScan> ScanTrips(const std::vector<RecordingEntry>& recordings, const TripSettings& settings,
                                  const ScanServices& services)
{
    // The catalogue is one database connection: one reader at a time.
    std::mutex catalogueMutex;
    std::atomic<std::size_t> filesRead{0};
    const auto summaryOf = [&](const QString& path) {
        const RecordingFileKey key = FileKeyOf(path);
        const bool keyed = key.size >= 0;
        std::shared_ptr<const RecordingSummary> summary = services.cache ? services.cache->Find(key, settings.events)
                                                                         : nullptr;
        if (summary)
            return summary;
        if (services.catalogue && keyed) {
            const std::lock_guard lock(catalogueMutex);
            summary = services.catalogue->Find(key, settings.events);
        }
        if (!summary) {
            ++filesRead;
            summary = std::make_shared<const RecordingSummary>(SummarizeRecordingFile(path, settings.events));
            if (services.catalogue && keyed) {
                const std::lock_guard lock(catalogueMutex);
                services.catalogue->Store(key, settings.events, *summary);
            }
        }
        if (services.cache && keyed)
            services.cache->Store(key, settings.events, summary);
        return summary;
    };

    const std::size_t n = recordings.size();
    TripScan scan;
    scan.paths.resize(n);
    scan.summaries.resize(n);
    scan.members.resize(n);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    std::size_t done = 0;  // guarded by progressMutex
    std::mutex progressMutex;
    const auto scanOne = [&](std::size_t i) {
        const RecordingEntry& entry = recordings[i];
        // The other channels are read only while none before them had GPS: most rear files have
        // none, and most sets carry it in the front file.
        std::shared_ptr<const RecordingSummary> summary;
        for (const QString& path : SetFiles(entry)) {
            if (services.stop && services.stop()) {
                stopped = true;
                return;
            }
            std::shared_ptr<const RecordingSummary> read = summaryOf(path);
            const bool hasGps = read->family != GpsFamily::None;
            if (!summary || hasGps)
                summary = std::move(read);
            if (hasGps)
                break;
        }
        if (!summary)
            summary = std::make_shared<const RecordingSummary>();
        // The list's time: that of the main file, when the camera closed it.
        const FileTime time = FileWriteTime(entry.filePath);
        TripMember& member = scan.members[i];
        member.timeKnown = time.result == 0;
        member.endSeconds = time.seconds;
        // The movie's length where it has one, else the seconds of its track.
        member.durationSeconds = summary->durationSeconds > 0 ? summary->durationSeconds
                                                              : std::int64_t(summary->positions.size());
        member.firstFix = summary->FirstFix();
        member.lastFix = summary->LastFix();
        scan.paths[i] = entry.filePath;
        scan.summaries[i] = std::move(summary);
        if (services.progress) {
            // Counted under the lock, so the counts are told in order.
            const std::lock_guard lock(progressMutex);
            services.progress(++done, n);
        }
    };
    // Files are read on a few threads at once: most of a file's reading is parsing, and the
    // files are independent. The summaries land in list order whatever the order of reading.
    const auto work = [&] {
        for (std::size_t i; !stopped && (i = next++) < n;)
            scanOne(i);
    };
    {
        const unsigned helpers = std::min(3u, std::max(1u, std::thread::hardware_concurrency())) - 1;
        std::vector<std::jthread> threads;
        for (unsigned t = 0; t < helpers && t + 1 < n; ++t) {
            try {
                threads.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // no thread to spare: this one reads them all
            }
        }
        work();
    }
    if (services.catalogue)
        services.catalogue->Flush();
    if (stopped)
        return std::nullopt;
    if (services.catalogue) {
        std::vector<QString> seen;
        seen.reserve(n);
        for (const RecordingEntry& entry : recordings)
            for (const QString& path : SetFiles(entry))
                seen.push_back(path);
        services.catalogue->DropVanished(seen);
    }
    scan.trips = GroupTrips(scan.members, settings);
    scan.filesRead = filesRead;
    qCInfo(lcList) << "trips:" << n << "recordings," << scan.filesRead << "files read, the others from the caches";
    for (std::size_t first = 0, last; first < n; first = last + 1) {
        last = first;
        while (last + 1 < n && scan.trips[last + 1] == scan.trips[first])
            ++last;
        scan.lines.push_back(last > first ? MakeTripLine(scan, int(first), int(last)) : TripLine{});
        if (services.stop && services.stop())
            return std::nullopt;
    }
    return scan;
}

TripLine MakeTripLine(const TripScan& scan, int first, int last, std::size_t maxPoints)
{
    TripLine line;
    std::size_t total = 0;
    for (int i = first; i <= last; ++i)
        total += scan.summaries[std::size_t(i)]->positions.size();
    const std::size_t stride = std::max<std::size_t>(1, (total + maxPoints - 1) / std::max<std::size_t>(1, maxPoints));
    QString& script = line.script;
    script = QStringLiteral("setTripLine([");
    std::size_t length = std::size_t(script.size()) + 2;
    for (int i = first; i <= last; ++i)
        length += std::size_t(scan.summaries[std::size_t(i)]->lineText.size()) / stride + 1;
    script.reserve(qsizetype(length));
    for (int i = first; i <= last; ++i) {
        const RecordingSummary& s = *scan.summaries[std::size_t(i)];
        const std::size_t before = line.points.size();
        for (std::size_t k = 0; k < s.positions.size(); ++k) {
            if (s.positions[k] && k % stride == 0)
                line.points.emplace_back(i, int(k));
        }
        if (line.points.size() == before)
            continue;
        if (before > 0)
            script += u',';
        if (stride == 1) {
            script += s.lineText;  // every point
            continue;
        }
        std::vector<std::optional<LatLon>> kept;
        kept.reserve(line.points.size() - before);
        for (std::size_t p = before; p < line.points.size(); ++p)
            kept.push_back(s.positions[std::size_t(line.points[p].second)]);
        script += TripLineText(kept);
    }
    script += QStringLiteral("])");
    return line;
}

TripScanner::TripScanner(QObject* parent, QString cataloguePath)
    : QObject(parent), cataloguePath_(std::move(cataloguePath))
{
    worker_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

TripScanner::~TripScanner()
{
    worker_.request_stop();
    wake_.notify_all();
    // jthread joins here; the worker is between files or inside one.
}

void TripScanner::Start(std::vector<RecordingEntry> recordings, const TripSettings& settings)
{
    {
        const std::lock_guard lock(mutex_);
        pending_ = Job{++generation_, std::move(recordings), settings};
    }
    result_.reset();
    wake_.notify_all();
}

void TripScanner::Run(std::stop_token stop)
{
#ifdef __linux__
    // Behind the window and the playing movie: the nice value is the thread's own on Linux, and
    // the threads that help this one read take it over.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
#endif
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return pending_.has_value(); })) {
                catalogue_.reset();  // closed here, not on the window's thread
                return;
            }
            job = std::move(*pending_);
            pending_.reset();
        }
        const std::uint64_t generation = job.generation;
        // Abandoned when the window is closing or a newer list was handed over.
        const auto abandoned = [&] {
            if (stop.stop_requested())
                return true;
            const std::lock_guard lock(mutex_);
            return generation_ != generation;
        };
        // Opened here, off the window's thread: a damaged or locked database is set aside here.
        if (!catalogue_ && !cataloguePath_.isEmpty())
            catalogue_ = std::make_unique<Catalogue>(cataloguePath_);
        ScanServices services;
        services.cache = cache_.get();
        services.catalogue = catalogue_ && catalogue_->IsOpen() ? catalogue_.get() : nullptr;
        services.stop = abandoned;
        QElapsedTimer sinceReport;
        sinceReport.start();
        services.progress = [&](std::size_t done, std::size_t total) {
            // A few times a second is enough for a count; the last one always goes.
            if (done < total && sinceReport.elapsed() < kProgressIntervalMs)
                return;
            sinceReport.restart();
            QMetaObject::invokeMethod(
                this, [this, generation, done, total] { DeliverProgress(generation, int(done), int(total)); },
                Qt::QueuedConnection);
        };
        std::optional<TripScan> scan = ScanTrips(job.recordings, job.settings, services);
        if (!scan)
            continue;
        auto shared = std::make_shared<const TripScan>(std::move(*scan));
        // Queued to the scanner's thread; dropped by Qt if the scanner is gone by then.
        QMetaObject::invokeMethod(
            this, [this, generation, shared] { Deliver(generation, shared); }, Qt::QueuedConnection);
    }
}

void TripScanner::DeliverProgress(std::uint64_t generation, int done, int total)
{
    {
        const std::lock_guard lock(mutex_);
        if (generation != generation_)
            return;
    }
    emit Progress(done, total);
}

void TripScanner::Deliver(std::uint64_t generation, std::shared_ptr<const TripScan> scan)
{
    {
        const std::lock_guard lock(mutex_);
        if (generation != generation_)
            return;
    }
    result_ = std::move(scan);
    emit Finished();
}
