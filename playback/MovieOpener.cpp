#include "playback/MovieOpener.h"

#include <QMetaObject>

CMovieOpener::~CMovieOpener()
{
    if (thread_.joinable())
        thread_.join();
    // The jobs' belongings go here, on the window's thread, before the engine they came from.
    running_.reset();
    waiting_.reset();
}

void CMovieOpener::Wait()
{
    if (thread_.joinable())
        thread_.join();
    running_.reset();
    waiting_.reset();
}

void CMovieOpener::Start(Job job)
{
    auto next = std::make_unique<Job>(std::move(job));
    if (running_) {
        waiting_ = std::move(next);  // a job waiting before it is dropped
        return;
    }
    Launch(std::move(next));
}

void CMovieOpener::Launch(std::unique_ptr<Job> job)
{
    running_ = std::move(job);
    Job* job_ = running_.get();
    thread_ = std::thread([this, job_] {
        if (job_->work)
            job_->work();
        QMetaObject::invokeMethod(
            this, [this] { Finished(); }, Qt::QueuedConnection);
    });
}

void CMovieOpener::Finished()
{
    if (thread_.joinable())
        thread_.join();
    std::unique_ptr<Job> finished = std::move(running_);
    if (waiting_)
        Launch(std::move(waiting_));
    if (finished && finished->done)
        finished->done();
}
