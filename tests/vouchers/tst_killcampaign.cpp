/*
 * Checks that the book survives being killed, using two processes. main runs the test normally,
 * and the test restarts this same program with --post, a data folder and a seed. That child
 * connects, prints "ready", then posts random vouchers, saves drafts and checkpoints without end.
 * The parent kills it after a random pause, reopens the book and collects every broken rule from
 * violations. This repeats DUNVELL_KILLS times when that is positive, else 300, and passes only
 * with no violation and at least one voucher in customer_lc.
 */
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>

#include "store/bookfactory.h"
#include "store/datamodule.h"
#include "support/fakedialogs.h"
#include "vouchers/postingengine.h"
#include "voucherfixture.h"

using namespace VoucherFixture;

// Kills a program that posts at random moments; after every kill the book
// must pass integrity_check and show no half-written voucher and no drift.
namespace {
// Every child posts on this one day.
const QDate Day(2026, 5, 1);

// The child: posts (and saves drafts) through the core library until killed.
int poster(const QString &folder, quint32 seed)
{
    DataModule dm(folder);
    if (!dm.connect())
        return 3;
    Database &db = dm.db();
    FakeDialogs dialogs; // every question answered "确定"
    PostingEngine engine(db, dialogs, Day);
    QRandomGenerator rng(seed);
    const QString partner = db.selectOne(QStringLiteral("select id from customer_wldw where 单位名称='甲'"))
                                .text(QStringLiteral("id"));
    // The parent waits for this line before its random pause, so counted kills land after setup.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (qint64 i = 0;; ++i) {
        // Kills must land inside checkpoints too, not only inside postings.
        if (i % 3 == 2)
            db.checkpoint();
        // Each child has its own seed and i keeps growing, so numbers such as K7-12 never repeat
        // across children.
        const QString number = QStringLiteral("K%1-%2").arg(seed).arg(i);
        // bounded(1, 100000) gives 1 to 99,999 fen, that is 0.01 to 999.99.
        const QString amount = Money::fromFen(rng.bounded(1, 100000)).toShortText();
        const QByteArray a = amount.toUtf8();
        Voucher v;
        // Five equally likely branches: an income, a partner payment, a two-line cash expense, a
        // transfer, or a draft only.
        switch (rng.bounded(5)) {
        case 0:
            v = withPartner(VoucherKind::Income, Day, number, "甲", partner, "现金", amount,
                            {{"其它收入", 39, a.constData()}, {"其它收入", 39, "1"}});
            // Paid equals the sum of the two lines, the amount plus 1.
            v.paidAmount = (Money::parse(amount).value() + Money::fromFen(100)).toShortText();
            break;
        case 1:
            v = withPartner(VoucherKind::PartnerPayment, Day, number, "甲", partner, "银行存款", amount,
                            {{"费用支出", 47, a.constData()}});
            break;
        case 2:
            v = lines(VoucherKind::CashExpense, Day, number,
                      {{"费用支出", 47, a.constData()}, {"费用支出", 47, "2.5"}});
            break;
        case 3: v = transfer(Day, number, {{"现金", "银行存款", a.constData()}}); break;
        default:
            v = lines(VoucherKind::CashExpense, Day, number, {{"费用支出", 47, a.constData()}});
            engine.saveDraft(v, std::nullopt);
            // Drafts skip the post below.
            continue;
        }
        // The outcome is ignored, so a stopped posting just moves on to the next number.
        engine.post(v);
    }
}

// Reads the first column as a count of fen; an empty table's null sum reads as 0.
Money fenSum(Database &db, const QString &sql)
{
    return Money::fromFen(db.selectOne(sql).record().value(0).toLongLong());
}

// The book's invariants; empty when they hold.
QStringList violations(Database &db)
{
    QStringList out;
    const QString check = db.selectOne(QStringLiteral("pragma integrity_check")).record().value(0).toString();
    if (check != u"ok")
        out << QStringLiteral("integrity_check: ") + check;
    Settings s(db);
    // Cash in yecash must equal initcash plus every cash journal amount; the bank check does the
    // same against bankmoney.
    const Money cash =
        s.money(QStringLiteral("initcash"))
        + fenSum(db, QStringLiteral("select sum(cast(round(金额*100) as integer)) from customer_lsz_xj"));
    if (cash != s.money(QStringLiteral("yecash")))
        out << QStringLiteral("cash drift: journal %1, yecash %2")
                   .arg(cash.toTwoDecimals(), s.text(QStringLiteral("yecash")));
    const Money bank =
        s.money(QStringLiteral("initbankmoney"))
        + fenSum(db, QStringLiteral("select sum(cast(round(金额*100) as integer)) from customer_lsz_bank"));
    if (bank != s.money(QStringLiteral("bankmoney")))
        out << QStringLiteral("bank drift: journal %1, bankmoney %2")
                   .arg(bank.toTwoDecimals(), s.text(QStringLiteral("bankmoney")));
    const Row last =
        db.selectOne(QStringLiteral("select 余额 from customer_lsz_xj order by 帐款编号 desc limit 1"));
    // A book with no cash rows skips this check.
    if (!last.isNull() && last.money(QStringLiteral("余额")) != s.money(QStringLiteral("yecash")))
        out << QStringLiteral("last cash row disagrees with yecash");
    // Takes partner 甲's jsum and dsum in fen, minus the sums of its ledger debits and credits;
    // both differences must be 0.
    const Row partner = db.selectOne(
        QStringLiteral("select cast(round(w.jsum*100) as integer) - (select sum(cast(round(j*100) as "
                       "integer)) from customer_lsz_wlfx where wldwid=w.id) as dj,"
                       " cast(round(w.dsum*100) as integer) - (select sum(cast(round(d*100) as integer)) "
                       "from customer_lsz_wlfx where wldwid=w.id) as dd"
                       " from customer_wldw w where 单位名称='甲'"));
    if (partner.integer(QStringLiteral("dj")) != 0 || partner.integer(QStringLiteral("dd")) != 0)
        out << QStringLiteral("partner totals drift");
    // Half a voucher: a voucher without its money row, or rows without voucher.
    const qint64 bare =
        db.selectOne(QStringLiteral(
                         "select count(*) from customer_lc c where not exists (select 1 from customer_lsz_xj "
                         "x where x.单据编号=c.单据编号)"
                         " and not exists (select 1 from customer_lsz_bank b where b.单据编号=c.单据编号)"))
            .record()
            .value(0)
            .toLongLong();
    if (bare != 0)
        out << QStringLiteral("%1 vouchers without journal rows").arg(bare);
    for (const char *table :
         {"customer_lsz_xj", "customer_lsz_bank", "customer_lsz_total", "customer_lsz_wlfx"}) {
        // The partner ledger calls the voucher number djno; the other tables use 单据编号.
        const QString column = QLatin1String(table) == u"customer_lsz_wlfx" ? QStringLiteral("djno")
                                                                            : QStringLiteral("单据编号");
        const qint64 orphans =
            db.selectOne(QStringLiteral("select count(*) from %1 t where not exists (select 1 from "
                                        "customer_lc c where c.单据编号=t.%2)")
                             .arg(QLatin1String(table), column))
                .record()
                .value(0)
                .toLongLong();
        if (orphans != 0)
            out << QStringLiteral("%1 rows of %2 without their voucher")
                       .arg(orphans)
                       .arg(QLatin1String(table));
    }
    // Counts numbers used more than once, not the extra rows.
    const qint64 dup = db.selectOne(QStringLiteral("select count(*) from (select 单据编号 from customer_lc "
                                                   "group by 单据编号 having count(*)>1)"))
                           .record()
                           .value(0)
                           .toLongLong();
    if (dup != 0)
        out << QStringLiteral("%1 duplicate voucher numbers").arg(dup);
    return out;
}
} // namespace

class TestKillCampaign : public QObject {
    Q_OBJECT
private slots:
    void killsLeaveAWholeBook()
    {
        const int kills = qEnvironmentVariableIntValue("DUNVELL_KILLS") > 0
                              ? qEnvironmentVariableIntValue("DUNVELL_KILLS")
                              : 300;
        QTemporaryDir dir;
        QVERIFY(BookFactory::createDataFolder(dir.path()));
        {
            DataModule dm(dir.path());
            QVERIFY(dm.connect());
            setBalances(dm.db(), "1000000", "1000000");
            addPartner(dm.db(), QStringLiteral("甲"));
        }
        // A fixed seed repeats the same sequence of pauses on each run.
        QRandomGenerator rng(20261212);
        QElapsedTimer clock;
        clock.start();
        int landed = 0, violated = 0;
        qint64 posted = 0;
        for (int k = 0; k < kills; ++k) {
            QProcess child;
            child.setProgram(QCoreApplication::applicationFilePath());
            // The seed is k+1, so every child numbers its vouchers differently.
            child.setArguments({QStringLiteral("--post"), dir.path(), QString::number(k + 1)});
            child.start();
            QVERIFY(child.waitForStarted());
            // landed counts children that said ready within 10 s, so their kill fell inside the
            // posting loop.
            if (child.waitForReadyRead(10000) && child.readAll().contains("ready"))
                ++landed;
            // The child posts for 0.5 to 40 ms before the kill.
            QThread::usleep(rng.bounded(500, 40000));
            child.kill();
            QVERIFY(child.waitForFinished(10000));
            // The book is reopened after each kill, in the state the next child will find it.
            DataModule dm(dir.path());
            QVERIFY(dm.connect());
            const QStringList v = violations(dm.db());
            if (!v.isEmpty()) {
                ++violated;
                qWarning("kill %d: %s", k + 1, qPrintable(v.join(QStringLiteral("; "))));
            }
            // All children share one folder, so this is the running total of posted vouchers.
            posted = dm.db()
                         .selectOne(QStringLiteral("select count(*) from customer_lc"))
                         .record()
                         .value(0)
                         .toLongLong();
        }
        qInfo("kills %d (%d while posting), vouchers posted %lld, violations %d, %lld ms", kills, landed,
              posted, violated, clock.elapsed());
        QCOMPARE(violated, 0);
        QVERIFY(posted > 0);
    }
};

// With exactly --post, a folder and a seed, the program runs as the child; otherwise it runs as
// the test.
int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--post") == 0) {
        QCoreApplication app(argc, argv);
        return poster(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toUInt());
    }
    QCoreApplication app(argc, argv);
    TestKillCampaign test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_killcampaign.moc"
