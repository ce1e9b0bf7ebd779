// Several desks posting on one PostgreSQL book at once (the server libpq's
// PG* variables name): one desk alone posts N vouchers, then five desks post
// N each at the same time. Beside them PostgreSQL alone does the same work:
// the statements one desk sent, recorded with their values, replayed through
// plain connections, first one, then five at once (each posting in its own
// committed transaction, numbers made unique per connection). Each desk is a
// process of its own: this program started again in a worker mode.
//
//   scripts/pgcluster.sh start /tmp/pgbench
//   scripts/pgcluster.sh run /tmp/pgbench build/bench_desks [postings per desk]
//   scripts/pgcluster.sh stop /tmp/pgbench

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "benchsupport.h"
#include "desks/deskvoucher.h"
#include "desks/desks.h"
#include "store/bookfactory.h"
#include "store/booklocation.h"
#include "store/dates.h"
#include "store/dialect.h"
#include "store/datamodule.h"
#include "store/settings.h"
#include "vouchers/postingengine.h"
#include "vouchers/vouchernumbers.h"

namespace {
using Statement = SentStatement;
constexpr int DeskCount = 5;
const QDate FirstDay(2026, 3, 10);

using Posting = QList<Statement>;

[[noreturn]] void stop(const QString &why)
{
    stopBench("bench_desks", why);
}

// A worker tells that it is connected, then waits for the start.
void readyAndWait()
{
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);
}

// --desk <folder> <desk> <postings> <partner> <day> [<record file>]
// Posts as a voucher window would: the next number, then OK. Prints the
// microseconds of each posting, the generated numbers replaced and the
// refusals a user would have seen.
int deskWorker(const QStringList &a)
{
    DataModule dm(a[0]);
    QString error;
    if (!dm.connect(&error))
        stop(error);
    Database &db = dm.db();
    const int desk = a[1].toInt(), postings = a[2].toInt();
    const QString partner = a[3];
    const QDate day = Dates::readStored(a[4]);
    QList<Posting> recorded;
    const bool recording = a.size() > 5;
    // When the posting asked for the write lock and when it had it: the
    // statement after the lock's is sent once the lock is granted.
    QElapsedTimer t;
    qint64 asked = -1, granted = -1;
    db.onStatement = [&](const QString &sql, const QVariantList &params) {
        if (asked >= 0 && granted < 0)
            granted = t.nsecsElapsed();
        if (sql == Dialect::writeLock())
            asked = t.nsecsElapsed();
        if (recording && !recorded.isEmpty())
            recorded.last().append({sql, params});
    };
    QRandomGenerator rng(7000 + desk);
    YesDialogs dialogs;
    int renumbered = 0, retries = 0;
    // The first postings of a connection prepare its statements: not timed.
    const int warmup = std::max(10, postings / 10);
    for (int i = -warmup; i < postings; ++i) {
        if (i == 0) {
            renumbered = retries = 0;
            readyAndWait();
        }
        Voucher v = deskVoucher(rng, day, i % 2 == 0, partner);
        if (i >= 0 && recording)
            recorded.append(Posting());
        asked = granted = -1;
        t.start();
        for (;;) {
            v.number = VoucherNumbers::next(db, VoucherKinds::prefix(v.kind), day);
            v.numberGenerated = true;
            const OkResult r = PostingEngine(db, dialogs, day, 100000).post(v);
            if (r.outcome == OkOutcome::Posted) {
                renumbered += r.renumbered ? 1 : 0;
                break;
            }
            if (dialogs.lastMessage != PostingEngine::NumberTaken)
                stop(QStringLiteral("posting refused: ") + dialogs.lastMessage);
            ++retries;
        }
        const qint64 done = t.nsecsElapsed();
        if (i >= 0)
            std::printf("t %lld\nw %lld\nh %lld\n", static_cast<long long>(done / 1000),
                        static_cast<long long>((granted - asked) / 1000),
                        static_cast<long long>((done - granted) / 1000));
    }
    db.onStatement = {};
    if (recording) {
        QFile f(a[5]);
        if (!f.open(QIODevice::WriteOnly))
            stop(QStringLiteral("cannot write ") + a[5]);
        QDataStream out(&f);
        out << recorded;
    }
    std::printf("renumbered %d\nretries %d\n", renumbered, retries);
    return 0;
}

// --replay <database> <record file> <suffix>
// The recorded postings through a plain connection, each in a transaction
// of its own, committed; the voucher numbers carry the suffix.
int replayWorker(const QStringList &a)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("replay"));
    db.setDatabaseName(a[0]);
    if (!db.open())
        stop(QStringLiteral("replay: ") + db.lastError().text());
    QFile f(a[1]);
    if (!f.open(QIODevice::ReadOnly))
        stop(QStringLiteral("cannot read ") + a[1]);
    QDataStream in(&f);
    QList<Posting> postings;
    in >> postings;
    // The numbers the desk posted, so that the copies stay unique.
    const QString suffix = a[2];
    for (Posting &p : postings)
        for (Statement &s : p)
            for (QVariant &value : s.params) {
                const QString text = value.toString();
                if (value.typeId() == QMetaType::QString && (text.startsWith(u"QT") || text.startsWith(u"XF"))
                    && text.size() >= 13 && text.size() <= 14)
                    value = text + suffix;
            }
    // Prepared once, as the program keeps its statements.
    std::map<QString, QSqlQuery> prepared;
    auto query = [&](const QString &sql) -> QSqlQuery & {
        auto it = prepared.find(sql);
        if (it == prepared.end()) {
            it = prepared.emplace(sql, QSqlQuery(db)).first;
            it->second.setForwardOnly(true);
            if (!it->second.prepare(sql))
                stop(QStringLiteral("replay: ") + it->second.lastError().text() + QStringLiteral(" in ")
                     + sql);
        }
        return it->second;
    };
    for (const Posting &p : postings)
        for (const Statement &s : p)
            query(s.sql);
    readyAndWait();
    for (const Posting &p : postings) {
        QElapsedTimer t;
        t.start();
        db.transaction();
        for (const Statement &s : p) {
            QSqlQuery &q = query(s.sql);
            for (int i = 0; i < s.params.size(); ++i)
                q.bindValue(i, s.params[i]);
            if (!q.exec())
                stop(QStringLiteral("replay: ") + q.lastError().text() + QStringLiteral(" in ") + s.sql);
            while (q.next()) {
            }
            q.finish();
        }
        if (!db.commit())
            stop(QStringLiteral("replay commit: ") + db.lastError().text());
        std::printf("t %lld\n", static_cast<long long>(t.nsecsElapsed() / 1000));
    }
    return 0;
}

struct Run {
    QList<double> times;  // microseconds per posting
    QList<double> waited; // of it waiting for the write lock
    QList<double> held;   // of it holding the write lock
    double seconds = 0;   // from the start to the last one done
    int renumbered = 0;
    int retries = 0;
    double percentile(double p) const
    {
        QList<double> s = times;
        std::sort(s.begin(), s.end());
        return s[std::max<qsizetype>(0, qsizetype(std::ceil(p * s.size())) - 1)];
    }
    double throughput() const { return times.size() / seconds; }
};

// Starts the workers, lets them go at once and gathers what they print.
Run runWorkers(const QList<QStringList> &arguments)
{
    QList<QProcess *> workers;
    for (const QStringList &args : arguments) {
        auto *p = new QProcess;
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), args);
        workers << p;
    }
    for (QProcess *p : workers)
        while (!p->canReadLine())
            if (!p->waitForReadyRead(60000))
                stop(QStringLiteral("a worker did not start"));
    for (QProcess *p : workers)
        p->readLine();
    QElapsedTimer wall;
    wall.start();
    for (QProcess *p : workers)
        p->write("go\n");
    // Written only when asked to: otherwise each would start when the one
    // before it has finished.
    for (QProcess *p : workers)
        p->waitForBytesWritten(-1);
    Run run;
    for (QProcess *p : workers) {
        if (!p->waitForFinished(-1) || p->exitCode() != 0)
            stop(QStringLiteral("a worker failed"));
    }
    run.seconds = wall.nsecsElapsed() / 1e9;
    for (QProcess *p : workers) {
        for (const QByteArray &line : p->readAllStandardOutput().split('\n')) {
            const QList<QByteArray> w = line.split(' ');
            if (w[0] == "t")
                run.times << w.value(1).toDouble();
            else if (w[0] == "w")
                run.waited << w.value(1).toDouble();
            else if (w[0] == "h")
                run.held << w.value(1).toDouble();
            else if (w[0] == "renumbered")
                run.renumbered += w.value(1).toInt();
            else if (w[0] == "retries")
                run.retries += w.value(1).toInt();
        }
        delete p;
    }
    return run;
}

void report(const char *what, const Run &r)
{
    std::printf("%-34s %5lld postings %7.1f/s   median %7.2f ms   p99 %7.2f ms", what,
                static_cast<long long>(r.times.size()), r.throughput(), median(r.times) / 1000.0,
                r.percentile(0.99) / 1000.0);
    if (!r.held.isEmpty())
        std::printf("   (median: waiting for the lock %.2f ms, holding it %.2f ms)",
                    median(r.waited) / 1000.0, median(r.held) / 1000.0);
    std::printf("\n");
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == u"--desk")
        return deskWorker(args.mid(1));
    if (args.value(0) == u"--replay")
        return replayWorker(args.mid(1));
    const int postings = args.isEmpty() ? 1000 : std::max(10, args[0].toInt());

    Database admin(QStringLiteral("bench_admin"));
    QString error;
    if (!admin.openPostgres(pgDatabase(qEnvironmentVariable("PGDATABASE", QStringLiteral("postgres"))),
                            &error))
        stop(error + QStringLiteral(" (run through scripts/pgcluster.sh run)"));
    const QString name = QStringLiteral("bench_desks_%1").arg(QCoreApplication::applicationPid());
    admin.exec(QStringLiteral("drop database if exists %1").arg(name));
    admin.exec(QStringLiteral("create database %1 template template0 encoding 'UTF8'").arg(name));
    Run alone, five, pgOne, pgFive;
    {
        QTemporaryDir folder;
        if (!BookFactory::createPostgresBook(pgDatabase(name), &error)
            || !BookLocation::write(folder.path(), pgDatabase(name), &error))
            stop(error);
        QString partner;
        {
            DataModule dm(folder.path());
            if (!dm.connect(&error))
                stop(error);
            Database &db = dm.db();
            db.exec(QStringLiteral("insert into customer_wldw(单位名称,简称,parentid,sys,pro) "
                                   "values('甲公司','JGS','22','0','customer')"));
            partner = QString::number(db.lastInsertId());
            // As the program leaves a book once a desk has logged in.
            Desks::ensureSchema(db);
            Settings s(db);
            s.set(QStringLiteral("createion"), QStringLiteral("1"));
            s.set(QStringLiteral("yecash"), QStringLiteral("100000000"));
            std::printf("%d postings a desk on %s\n\n", postings, qPrintable(db.describe()));
        }
        const QString record = folder.filePath(QStringLiteral("postings.bin"));
        auto desk = [&](int n, const QDate &day) {
            return QStringList{QStringLiteral("--desk"),  folder.path(), QString::number(n),
                               QString::number(postings), partner,       Dates::toText(day)};
        };
        alone = runWorkers({desk(0, FirstDay) << record});
        QList<QStringList> desks;
        for (int i = 0; i < DeskCount; ++i)
            desks << desk(i + 1, FirstDay.addDays(1));
        five = runWorkers(desks);
        auto replay = [&](int n) {
            return QStringList{QStringLiteral("--replay"), name, record, QStringLiteral("R%1").arg(n)};
        };
        pgOne = runWorkers({replay(0)});
        QList<QStringList> replays;
        for (int i = 0; i < DeskCount; ++i)
            replays << replay(i + 1);
        pgFive = runWorkers(replays);
    }
    admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name));

    report("one desk alone", alone);
    report("five desks at once", five);
    report("PostgreSQL alone, one connection", pgOne);
    report("PostgreSQL alone, five at once", pgFive);
    std::printf("\nfive desks / one desk:           median %.2fx   p99 %.2fx   throughput %.2fx\n",
                median(five.times) / median(alone.times), five.percentile(0.99) / alone.percentile(0.99),
                five.throughput() / alone.throughput());
    std::printf("program / PostgreSQL alone:      one desk median %.2fx   five desks median %.2fx"
                "   five desks throughput %.2fx\n",
                median(alone.times) / median(pgOne.times), median(five.times) / median(pgFive.times),
                five.throughput() / pgFive.throughput());
    std::printf("generated numbers replaced unseen: %d; retries a user would see: %d\n", five.renumbered,
                five.retries + alone.retries);
    std::printf("target: median at five desks <= 2x one desk alone, no retry seen: %s\n",
                median(five.times) <= 2 * median(alone.times) && five.retries + alone.retries == 0
                    ? "met"
                    : "NOT met");
    return 0;
}
