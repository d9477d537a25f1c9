#include "export/ClipExportJob.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>

ClipExportJob::ClipExportJob(QObject* parent) : QObject(parent) {}

ClipExportJob::~ClipExportJob()
{
    cancel_ = true;
    // The worker's queued calls to this object die with it; the thread must end first.
    Join();
}

void ClipExportJob::Join()
{
    if (worker_.joinable())
        worker_.join();
}

bool ClipExportJob::Start(const ClipExportRequest& request)
{
    if (running_)
        return false;
    Join();  // the last export's thread has ended (Finished was delivered) but is still joinable
    running_ = true;
    cancel_ = false;
    lastPercent_ = -1;
    worker_ = std::thread([this, request] {
        const ClipExportResult result = ExportClip(request, cancel_, [this](double fraction) {
            if (!std::isfinite(fraction))
                return;
            const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0);
            // Only forward, so at most a hundred and one signals whatever the number of frames (a
            // stream copy reports its packets' times, which go back and forth).
            if (percent <= lastPercent_)
                return;
            lastPercent_ = percent;
            QMetaObject::invokeMethod(
                this, [this, percent] { emit Progress(percent); }, Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                running_ = false;
                emit Finished(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void ClipExportJob::Cancel()
{
    if (running_)
        cancel_ = true;
}
