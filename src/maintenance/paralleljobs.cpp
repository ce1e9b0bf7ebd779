/*
 * Runs independent jobs on a few worker threads, heaviest first, while the calling thread reports
 * progress. Each worker claims the next index under one mutex, stamps its start time, runs the job
 * outside the lock, then adds its weight and elapsed seconds to the shared totals and wakes the
 * caller. The caller loops under the same mutex, estimating progress from finished weight plus the
 * running jobs' likely share, and wakes on each finish or every 100 ms. It joins every thread
 * before rethrowing the first exception a job let out.
 */
#include "maintenance/paralleljobs.h"

#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

int ParallelJobs::defaultThreads()
{
    // Beyond a few the heaviest job alone sets the time.
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

void ParallelJobs::run(std::vector<Job> jobs, int threads, const std::function<void(int)> &progress)
{
    using Clock = std::chrono::steady_clock;
    // A stable sort keeps jobs of equal weight in the caller's order; the heaviest start first, so
    // none of them is left running alone at the end.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const Job &a, const Job &b) { return a.weight > b.weight; });
    qint64 total = 0;
    for (Job &j : jobs) {
        // Weights of zero or below count as 1, so total is at least 1 for the division below and
        // every job moves the bar.
        j.weight = std::max<qint64>(j.weight, 1);
        total += j.weight;
    }
    std::mutex m;
    std::condition_variable changed;
    size_t next = 0, finished = 0;
    qint64 done = 0;
    double doneSeconds = 0; // the finished jobs' time, for the pace
    // Holds job i's start time only while it runs; the progress loop reads it under the same
    // mutex.
    std::vector<std::optional<Clock::time_point>> running(jobs.size());
    std::exception_ptr failure;
    auto worker = [&] {
        for (;;) {
            size_t i;
            {
                std::lock_guard lock(m);
                // next is the only claim counter, so each index is handed to exactly one worker.
                if (next == jobs.size())
                    return;
                i = next++;
                running[i] = Clock::now();
            }
            std::exception_ptr thrown;
            try {
                jobs[i].work();
            } catch (...) {
                thrown = std::current_exception();
            }
            {
                std::lock_guard lock(m);
                ++finished;
                done += jobs[i].weight;
                doneSeconds += std::chrono::duration<double>(Clock::now() - *running[i]).count();
                running[i].reset();
                // Only the first exception is kept and later ones are dropped; the remaining jobs
                // still run.
                if (thrown && !failure)
                    failure = thrown;
            }
            changed.notify_one();
        }
    };
    // 0 is reported before any thread starts, even when there are no jobs.
    if (progress)
        progress(0);
    // No more workers than jobs, and at least one: 8 threads for 3 jobs gives 3; an empty list
    // gives one worker that returns at once.
    const int count = std::clamp(threads, 1, int(std::max<size_t>(jobs.size(), 1)));
    std::vector<std::thread> pool;
    pool.reserve(count);
    for (int t = 0; t < count; ++t)
        pool.emplace_back(worker);
    {
        // The finished weight, plus the running jobs' share at the pace the
        // finished ones kept, so that a long job does not freeze the bar.
        std::unique_lock lock(m);
        int shown = 0;
        for (;;) {
            const bool all = finished == jobs.size();
            double estimate = double(done);
            // The pace exists only once a job has finished. Example: 300 done in 6 s is 50 per
            // second; a running job of weight 1000 started 4 s ago adds min(950, 200) = 200.
            if (done > 0 && doneSeconds > 0) {
                const double pace = done / doneSeconds;
                const Clock::time_point now = Clock::now();
                for (size_t i = 0; i < jobs.size(); ++i)
                    if (running[i])
                        estimate += std::min(0.95 * jobs[i].weight,
                                             pace * std::chrono::duration<double>(now - *running[i]).count());
            }
            // Held at 99 until every job has finished, so 100 always means done.
            const int percent = all ? 100 : std::min(99, int(estimate * 100 / double(total)));
            if (percent > shown && progress) {
                shown = percent;
                // The lock is released around the callback so workers can record their finishes
                // meanwhile.
                lock.unlock();
                progress(percent);
                lock.lock();
                continue; // more may have finished meanwhile
            }
            if (all)
                break;
            // The timed wait lets the estimate creep forward while a long job runs and nothing
            // finishes.
            changed.wait_for(lock, std::chrono::milliseconds(100));
        }
    }
    for (std::thread &t : pool)
        t.join();
    // Rethrown only after every thread is joined, so no worker outlives this call.
    if (failure)
        std::rethrow_exception(failure);
}
