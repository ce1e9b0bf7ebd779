#include "maintenance/paralleljobs.h"

#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

int ParallelJobs::defaultThreads()
{
    // Beyond a few the heaviest job alone sets the time.
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

void ParallelJobs::run(std::vector<Job> jobs, int threads, const std::function<void(int)> &progress)
{
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job &a, const Job &b) { return a.weight > b.weight; });
    qint64 total = 0;
    for (Job &j : jobs) {
        j.weight = std::max<qint64>(j.weight, 1);
        total += j.weight;
    }
    std::mutex m;
    std::condition_variable changed;
    size_t next = 0, finished = 0;
    qint64 done = 0;
    std::exception_ptr failure;
    auto worker = [&] {
        for (;;) {
            size_t i;
            {
                std::lock_guard lock(m);
                if (next == jobs.size())
                    return;
                i = next++;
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
                if (thrown && !failure)
                    failure = thrown;
            }
            changed.notify_one();
        }
    };
    const int count = std::clamp(threads, 1, int(std::max<size_t>(jobs.size(), 1)));
    std::vector<std::thread> pool;
    pool.reserve(count);
    for (int t = 0; t < count; ++t)
        pool.emplace_back(worker);
    {
        std::unique_lock lock(m);
        int shown = -1;
        for (;;) {
            const int percent = total ? int(done * 100 / total) : 100;
            const bool all = finished == jobs.size();
            if (percent != shown && progress) {
                shown = percent;
                lock.unlock();
                progress(percent);
                lock.lock();
                continue; // more may have finished meanwhile
            }
            if (all)
                break;
            changed.wait(lock);
        }
    }
    for (std::thread &t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}
