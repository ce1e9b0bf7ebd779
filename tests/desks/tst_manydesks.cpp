// Several desks on one book at once: four processes post, reverse and save
// drafts as fast as they can. Afterwards no number is there twice, every
// reported posting is there, the cash balance and the journal's running
// balances form one exact chain, and the operation log is one chain.
#include <QProcess>
#include <QTest>

#include "audit/audit.h"
#include "deskvoucher.h"
#include "store/database.h"
#include "store/settings.h"
#include "support/testbook.h"

namespace {
constexpr int Desks = 4;
constexpr int Operations = 200;
const qint64 OpeningFen = 1000000000; // 10,000,000.00: no payment is refused for want of cash

qint64 fen(const QVariant &v)
{
    return qRound64(v.toDouble() * 100);
}
} // namespace

class TestManyDesks : public QObject {
    Q_OBJECT
private slots:
    void fourDesksAtOnce()
    {
        TestBook book;
        Database &db = book.db();
        const QString partner = prepareDeskBook(db);

        QList<QProcess *> desks;
        for (int i = 0; i < Desks; ++i) {
            auto *p = new QProcess(this);
            p->start(QStringLiteral(DESKWORKER),
                     {book.folder(), QString::number(i), QString::number(Operations), partner});
            desks << p;
        }
        QStringList posted, reversed;
        int drafts = 0, renumbered = 0;
        for (QProcess *p : desks) {
            QVERIFY(p->waitForFinished(240000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            for (const QString &line : QString::fromUtf8(p->readAllStandardOutput()).split(u'\n')) {
                const QStringList words = line.split(u' ');
                if (words[0] == u"posted")
                    posted << words.value(1);
                else if (words[0] == u"reversed")
                    reversed << words.value(1);
                else if (words[0] == u"draft")
                    ++drafts;
                else if (words[0] == u"renumbered")
                    renumbered += words.value(1).toInt();
                // A number another desk took first is replaced unseen.
                else if (words[0] == u"retries")
                    QCOMPARE(words.value(1), QStringLiteral("0"));
            }
        }
        qInfo("%d generated numbers taken by another desk first were replaced", renumbered);
        QVERIFY(posted.size() > Desks * Operations / 2);

        // Every reported posting is there, each number once.
        QCOMPARE(db.selectOne("select count(*) as n from (select 单据编号 from customer_lc group by 单据编号 "
                              "having count(*) > 1) d")
                     .integer("n"),
                 0);
        for (const QString &n : posted)
            QVERIFY2(!db.selectOne("select 编号 from customer_lc where 单据编号=?", {n}).isNull(),
                     qPrintable(n));
        for (const QString &n : reversed)
            QCOMPARE(db.selectOne("select hr from customer_lc where 单据编号=?", {n}).integer("hr"), 1);
        QCOMPARE(db.selectOne("select count(*) as n from customer_cg").integer("n"), drafts);

        // The cash journal's running balances are one chain from the opening,
        // in the order the postings committed, and end at the balance.
        qint64 running = OpeningFen;
        for (const Row &r : db.select("select 金额, 余额 from customer_lsz_xj order by 帐款编号")) {
            running += fen(r.value("金额"));
            QCOMPARE(fen(r.value("余额")), running);
        }
        QCOMPARE(Settings(db).money(QStringLiteral("yecash")).fen(), running);

        QVERIFY(Audit::check(db).whole());
    }
};

QTEST_MAIN(TestManyDesks)
#include "tst_manydesks.moc"
