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
    for (int target : {10, 100, 1000, 5000}) {
        db.transaction([&] {
            for (; taken < target; ++taken)
                db.exec(QStringLiteral("insert into customer_lc(日期,单据编号,单据类型,pro) values('2026-3-10',?,'收入单','zs')"),
                        {VoucherNumbers::stem(QStringLiteral("QT"), day) + VoucherNumbers::runningText(taken + 1)});
        });
        QList<double> times;
        QString next;
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer t;
            t.start();
            next = VoucherNumbers::next(db, QStringLiteral("QT"), day);
            times << t.nsecsElapsed() / 1000.0;
        }
        std::sort(times.begin(), times.end());
        std::printf("%5d numbers taken on the day: next %s in %.0f us (median)\n", taken,
                    qPrintable(next), times[times.size() / 2]);
    }
    return 0;
}
