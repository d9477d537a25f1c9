#pragma once
// CMovieOpener: runs the slow part of opening recordings (EngineOpening::Run, reading their GPS)
// on a thread of its own, one at a time, and reports back on the window's thread. A request made
// while one runs waits in its place; a newer request replaces the waiting one, so that stepping
// fast through the list never piles up opens: at most one runs and one waits.

#include <QObject>

#include <functional>
#include <memory>
#include <thread>

class CMovieOpener : public QObject {
public:
    struct Job {
        /// Runs on the opener's thread.
        std::function<void()> work;
        /// Runs on the window's thread once work has run. A job replaced before it ran is dropped
        /// without either; what it holds is released on the window's thread.
        std::function<void()> done;
    };

    CMovieOpener() = default;
    /// Waits for the job that runs; neither it nor a waiting one reports back.
    ~CMovieOpener() override;
    CMovieOpener(const CMovieOpener&) = delete;
    CMovieOpener& operator=(const CMovieOpener&) = delete;

    void Start(Job job);
    /// Drops the waiting job (the running one still reports back).
    void DropWaiting() { waiting_.reset(); }
    /// Waits for the running job and drops it and the waiting one: neither reports back.
    void Wait();
    bool Busy() const { return running_ != nullptr; }

private:
    void Launch(std::unique_ptr<Job> job);
    void Finished();

    std::thread thread_;
    std::unique_ptr<Job> running_;
    std::unique_ptr<Job> waiting_;
};
