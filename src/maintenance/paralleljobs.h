#pragma once

#include <QtGlobal>
#include <functional>
#include <vector>

// Independent pieces of one long piece of work, spread over the cores.
namespace ParallelJobs {

struct Job {
    qint64 weight = 1;          // its share of the whole: the order and the progress
    std::function<void()> work; // runs on a worker thread, on connections of its own
};

// Heaviest first on up to threads workers; progress (percent of the weight
// done) is reported on the calling thread. Returns when every job has run;
// the first exception a job let out is thrown again here.
void run(std::vector<Job> jobs, int threads, const std::function<void(int)> &progress = {});

// The cores worth using for them.
int defaultThreads();
} // namespace ParallelJobs
