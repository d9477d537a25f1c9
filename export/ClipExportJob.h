#pragma once
// One clip export at a time, off the window's thread: ExportClip runs on a worker thread of the
// job's own; its progress and its result come back to the job's thread as signals. Destroying
// the job cancels a running export and waits for it, so the window can close at any time.

#include "export/ClipExport.h"

#include <QObject>

#include <atomic>
#include <thread>

class ClipExportJob : public QObject {
    Q_OBJECT

public:
    explicit ClipExportJob(QObject* parent = nullptr);
    ~ClipExportJob() override;

    /// Starts the export; false (and nothing started) while one is still running.
    bool Start(const ClipExportRequest& request);
    /// Asks the running export to stop; Finished follows with Cancelled (or with its result, when
    /// it ended first).
    void Cancel();
    bool Running() const { return running_; }

signals:
    /// Whole per cent of the work done, rising, each value at most once.
    void Progress(int percent);
    void Finished(const ClipExportResult& result);

private:
    void Join();

    std::thread worker_;
    std::atomic_bool cancel_{false};
    /// The last per cent handed on, written by the worker only.
    std::atomic_int lastPercent_{-1};
    bool running_ = false;
};
