/*
 * Checks that ParallelJobs::run runs each job exactly once, on a thread other than the test's,
 * starting the heaviest first. It also checks that progress is reported on the calling thread as a
 * rising series from 0 to 100, and that a job's exception is rethrown only after the remaining
 * jobs have run.
 */
#include <QTest>
#include <QThread>
#include <atomic>
#include <mutex>
#include <stdexcept>

#include "maintenance/paralleljobs.h"

class TestParallelJobs : public QObject {
    Q_OBJECT
private slots:
    void everyJobRunsOnceHeaviestFirst_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one worker") << 1;
        QTest::newRow("three workers") << 3;
    }

    void everyJobRunsOnceHeaviestFirst()
    {
        QFETCH(int, threads);
        std::mutex m;
        QList<int> started;
        std::vector<ParallelJobs::Job> jobs;
        // With one worker the start order follows falling weight: index 1 and index 4 (both 40),
        // then 3 (7), 0 (5), 5 (1) and 2 (0).
        const QList<int> weights{5, 40, 0, 7, 40, 1};
        for (int i = 0; i < weights.size(); ++i)
            jobs.push_back({weights[i], [&, i] {
                                QVERIFY(QThread::currentThread() != thread());
                                std::lock_guard lock(m);
                                started << i;
                            }});
        QList<int> seen;
        ParallelJobs::run(jobs, threads, [&](int p) {
            QCOMPARE(QThread::currentThread(), thread());
            seen << p;
        });
        QCOMPARE(started.size(), weights.size());
        if (threads == 1)
            QCOMPARE(started, (QList<int>{1, 4, 3, 0, 5, 2})); // equal weights keep their order
        QCOMPARE(seen.first(), 0);
        QCOMPARE(seen.last(), 100);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    }

    void aFailingJobIsReportedAfterTheOthers()
    {
        std::atomic<int> ran = 0;
        std::vector<ParallelJobs::Job> jobs;
        jobs.push_back({10, [] { throw std::runtime_error("broken"); }});
        for (int i = 0; i < 4; ++i)
            jobs.push_back({1, [&] { ++ran; }});
        // The throwing job weighs most, so it is picked first, yet all four light jobs must still
        // finish before run rethrows.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ParallelJobs::run(jobs, 2));
        QCOMPARE(ran.load(), 4);
    }
};

QTEST_GUILESS_MAIN(TestParallelJobs)
#include "tst_paralleljobs.moc"
