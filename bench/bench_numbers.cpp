// Cost of finding the next free voucher number with few and many numbers taken
// on the day.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "store/bookfactory.h"
#include "store/datamodule.h"
#include "vouchers/vouchernumbers.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QString error;
    if (!BookFactory::createDataFolder(dir.path(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    DataModule dm(dir.path());
    if (!dm.connect(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    Database &db = dm.db();
    const QDate day(2026, 3, 10);
    int taken = 0;
    // taken carries over between rounds, so each round only adds the difference. For example, the
    // second round inserts 90 numbers to reach 100.
    for (int target : {10, 100, 1000, 5000}) {
        db.transaction([&] {
            // The numbers are the stem plus a running part counted from 1.
            for (; taken < target; ++taken)
                db.exec(QStringLiteral("insert into customer_lc(日期,单据编号,单据类型,pro) "
                                       "values('2026-3-10',?,'收入单','zs')"),
                        {VoucherNumbers::stem(QStringLiteral("QT"), day)
                         + VoucherNumbers::runningText(taken + 1)});
        });
        QList<double> times;
        QString next;
        // 200 calls with nothing inserted between them, so each times the same search. The last
        // result is kept for the baseline.
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer t;
            t.start();
            next = VoucherNumbers::next(db, QStringLiteral("QT"), day);
            times << t.nsecsElapsed() / 1000.0;
        }
        // After sorting, the middle element is taken as the median, which is times[100] for 200
        // samples.
        std::sort(times.begin(), times.end());
        // SQLite alone: one indexed look-up of a number, the least a take can do.
        QList<double> alone;
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer t;
            t.start();
            // One indexed look-up of the number next returned.
            db.selectOne(QStringLiteral("select 1 from customer_lc where 单据编号=? limit 1"), {next});
            alone << t.nsecsElapsed() / 1000.0;
        }
        std::sort(alone.begin(), alone.end());
        const double ours = times[times.size() / 2];
        const double base = alone[alone.size() / 2];
        std::printf("%5d numbers taken on the day: next %s in %.1f us (median); SQLite alone "
                    "(one indexed look-up) %.1f us; ratio %.1f\n",
                    taken, qPrintable(next), ours, base, ours / base);
    }
    return 0;
}
