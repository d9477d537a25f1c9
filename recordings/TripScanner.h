#pragma once
// Reading the recordings of the list for their trips and events, on a worker thread of its own.
// The window hands over the list and goes on; the result comes back as a queued signal on the
// thread that owns the scanner. Summaries are cached per file (path, size and time), in memory
// and in the catalogue on disk, so a list read once (in this run or an earlier one) is grouped
// again at once. A set of channels counts once: its summary is that of the channel that carries
// GPS.

#include "recordings/Catalogue.h"
#include "recordings/RecordingEntry.h"
#include "recordings/Trips.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

/// The line of one trip as the map page draws it under the route.
struct TripLine {
    QString script;  ///< "setTripLine([[longitude,latitude],...])"
    /// Recording index (in the list) and second of each point of the line.
    std::vector<std::pair<int, int>> points;
};

/// The trips and events of one list.
struct TripScan {
    std::vector<QString> paths;  ///< the main file of each recording of the list, in its order
    /// Of each recording, the summary of the first of its files that has GPS (main first), else
    /// of its main file; never null.
    std::vector<std::shared_ptr<const RecordingSummary>> summaries;
    std::vector<TripMember> members;
    std::vector<int> trips;  ///< trip number of each recording, from 1
    /// The line of trip t at t - 1, made with the scan (off the window's thread); empty for a
    /// trip of one recording, which has its route and needs none.
    std::vector<TripLine> lines;
    std::size_t filesRead = 0;  ///< files read for this scan (the others came from the caches)
};

/// The line of the trip of recordings first to last of scan: every second with a position, or,
/// for a trip of more than maxPoints such seconds, every n-th second (each recording's first
/// among them). The line is sent again with every recording the page shows, and the browser's
/// drawing of tens of thousands of points takes the processor from the window for longer than a
/// step may stall it; a few thousand points draw a day's drive as well on a map, and a click on
/// the line finds the kept second nearest to it.
TripLine MakeTripLine(const TripScan& scan, int first, int last, std::size_t maxPoints = 4000);

/// Summaries by file, safe to use from any thread.
class SummaryCache {
public:
    /// The summary of the file as it is now (key), or null when none is kept for it.
    std::shared_ptr<const RecordingSummary> Find(const RecordingFileKey& key, const EventThresholds& thresholds) const;
    void Store(const RecordingFileKey& key, const EventThresholds& thresholds,
               std::shared_ptr<const RecordingSummary> summary);
    std::size_t Size() const;

private:
    struct Entry {
        RecordingFileKey key;
        EventThresholds thresholds;
        std::shared_ptr<const RecordingSummary> summary;
    };
    mutable std::mutex mutex_;
    std::map<QString, Entry> entries_;
};

/// Where ScanTrips keeps and finds summaries, and whom it tells how far it is; all optional.
struct ScanServices {
    SummaryCache* cache = nullptr;
    /// Asked before the catalogue (which is on disk); what it gives is kept in the cache too. After
    /// the scan it has every file read written out and the vanished files of the list's folders
    /// dropped.
    Catalogue* catalogue = nullptr;
    /// Asked between files; true stops the scan.
    std::function<bool()> stop;
    /// Told after each recording: how many of the list's recordings are done, of how many.
    std::function<void(std::size_t done, std::size_t total)> progress;
};

/// Reads (or takes from the caches) every recording of the list and groups them into trips;
/// nullopt when services.stop said stop.
std::optional<TripScan> ScanTrips(const std::vector<RecordingEntry>& recordings, const TripSettings& settings,
                                  const ScanServices& services = {});

class TripScanner : public QObject {
    Q_OBJECT
public:
    /// cataloguePath: the catalogue on disk, opened on the worker at the first scan; empty for
    /// none (the summaries are then kept for the run only).
    explicit TripScanner(QObject* parent = nullptr, QString cataloguePath = Catalogue::DefaultPath());
    /// Asks the worker to stop and waits for the file it is reading, if any.
    ~TripScanner() override;

    /// Starts reading the list; a scan still running is abandoned. Returns at once.
    void Start(std::vector<RecordingEntry> recordings, const TripSettings& settings);
    /// The scan of the list last started, once it is done; null before.
    std::shared_ptr<const TripScan> Result() const { return result_; }
    SummaryCache& Cache() { return *cache_; }

signals:
    /// The scan of the list last started is done; Result() holds it.
    void Finished();
    /// The scan of the list last started has done this many of its recordings (a few times a
    /// second, and at the end).
    void Progress(int done, int total);

private:
    struct Job {
        std::uint64_t generation = 0;
        std::vector<RecordingEntry> recordings;
        TripSettings settings;
    };
    void Run(std::stop_token stop);
    void Deliver(std::uint64_t generation, std::shared_ptr<const TripScan> scan);
    void DeliverProgress(std::uint64_t generation, int done, int total);

    std::shared_ptr<SummaryCache> cache_ = std::make_shared<SummaryCache>();
    QString cataloguePath_;
    std::unique_ptr<Catalogue> catalogue_;  // the worker's alone
    std::shared_ptr<const TripScan> result_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<Job> pending_;
    std::uint64_t generation_ = 0;  // of the last Start; guarded by mutex_
    std::jthread worker_;           // last member: stopped and joined first
};
