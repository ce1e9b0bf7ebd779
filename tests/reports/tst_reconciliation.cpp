/*
 * Tests Reconciliation, which rebuilds a work table (customer_wlz) of each partner's receivable
 * and payable balance from its ledger rows, then lists, totals, sorts, marks in bold and prints
 * that table. The partner helper inserts a partner with its ledger rows. rebuild reports progress,
 * returns a count, and on failure keeps the previous table. The cases compare the rebuilt balances
 * with each partner's own balance and check that quoted names survive. They also cover the bold
 * limits, the shared sort toggle and the printed layout.
 */
#include <QTest>

#include "masterdata/partners.h"
#include "reports/reconciliation.h"
#include "store/database.h"
#include "support/failingtrigger.h"
#include "support/testbook.h"

namespace {
// A partner with its ledger rows (j, d as stored).
int partner(Database &db, const QString &name, const QList<std::pair<double, double>> &rows,
            const QString &pro = QStringLiteral("det"))
{
    // Partners go under parent '22' with pro 'det' unless told otherwise;
    // balancesGoIntoTheWorkTable shows that a 'class' partner is left out of the rebuild.
    db.exec(
        QStringLiteral("insert into customer_wldw(单位名称,简称,parentid,sys,pro) values(?,?,'22','0',?)"),
        {name, name.left(8), pro});
    const int id = int(db.lastInsertId());
    // Each (j, d) pair becomes one ledger row dated 2026-3-1, with the partner id stored as text.
    for (const auto &[j, d] : rows)
        db.exec(
            QStringLiteral(
                "insert into customer_lsz_wlfx(idate,djno,zy,j,d,wldwid) values('2026-3-1','QT1','x',?,?,?)"),
            {j, d, QString::number(id)});
    return id;
}

QStringList names(const QList<BalanceRow> &rows)
{
    QStringList out;
    for (const BalanceRow &r : rows)
        out << r.name;
    return out;
}
} // namespace

class TestReconciliation : public QObject {
    Q_OBJECT
private slots:
    void balancesGoIntoTheWorkTable()
    {
        TestBook book;
        Database &db = book.db();
        // 1000 - 250.5 leaves 749.50 receivable, and the second partner owes 300. The third nets
        // to 0 to the fen, the fourth has no rows, and the 'class' partner is excluded, which
        // leaves four.
        partner(db, "应收", {{1000, 0}, {0, 250.5}});
        partner(db, "应付", {{0, 300}});
        partner(db, "持平", {{0.1, 0}, {0.2, 0}, {0, 0.3}});
        partner(db, "无帐", {});
        partner(db, "分组", {{5, 0}}, "class");
        QList<std::pair<int, int>> steps;
        QCOMPARE(Reconciliation::rebuild(db,
                                         [&](int done, int total) {
                                             steps << std::pair{done, total};
                                         }),
                 4);
        // Progress runs from 0 of 4 up to 4 of 4.
        QCOMPARE(steps.first(), (std::pair{0, 4}));
        QCOMPARE(steps.last(), (std::pair{4, 4}));
        const QList<BalanceRow> all = Reconciliation::list(db, false);
        QCOMPARE(names(all), (QStringList{"应收", "应付", "持平", "无帐"}));
        QCOMPARE(all[0].receivable.toTwoDecimals(), QString("749.50"));
        QCOMPARE(all[0].payable.toTwoDecimals(), QString("0.00"));
        QCOMPARE(all[1].payable.toTwoDecimals(), QString("300.00"));
        QCOMPARE(all[2].receivable.fen() + all[2].payable.fen(), 0); // 0.1+0.2-0.3 is 0 to the fen
        const Reconciliation::Totals t = Reconciliation::totals(db);
        QCOMPARE(t.receivable.toTwoDecimals(), QString("749.50"));
        QCOMPARE(t.payable.toTwoDecimals(), QString("300.00"));
        // The zero-balance filter leaves out the balanced and the empty partner.
        QCOMPARE(names(Reconciliation::list(db, true)), (QStringList{"应收", "应付"}));
    }

    void groupedPassEqualsEachPartnersOwnBalance()
    {
        TestBook book;
        Database &db = book.db();
        PartnerStore store(db);
        QList<int> ids;
        for (int p = 0; p < 40; ++p) {
            QList<std::pair<double, double>> rows;
            // Deterministic data: partner p gets (p*7)%11 rows, from 0 to 10, with amounts below
            // 100 derived from p and k. For example, p = 1 gets 7 rows, the first with j = 1.31
            // and d = 0.37.
            for (int k = 0; k < (p * 7) % 11; ++k)
                rows << std::pair{double((p * 131 + k * 17) % 9999) / 100.0,
                                  double((p * 37 + k * 91) % 7777) / 100.0};
            ids << partner(db, QStringLiteral("P%1").arg(p), rows);
        }
        Reconciliation::rebuild(db);
        const QList<BalanceRow> rows = Reconciliation::list(db, false);
        QCOMPARE(rows.size(), ids.size());
        // Receivable less payable must equal PartnerStore's own balance to the fen, and neither
        // side may go negative.
        for (const BalanceRow &r : rows) {
            const Money b = store.balance(r.partnerId.toInt());
            QCOMPARE(r.receivable.fen() - r.payable.fen(), b.fen());
            QVERIFY(r.receivable.fen() >= 0 && r.payable.fen() >= 0);
        }
    }

    void namesWithQuotesAreStoredAsTyped()
    {
        TestBook book;
        // Quotes, % and _ in the name must come back exactly as typed.
        partner(book.db(), "老王\"的店'%_", {{12.34, 0}});
        Reconciliation::rebuild(book.db());
        QCOMPARE(Reconciliation::list(book.db(), true).first().name, QString("老王\"的店'%_"));
    }

    void aFailureMidwayKeepsTheOldTable()
    {
        TestBook book;
        Database &db = book.db();
        partner(db, "甲", {{10, 0}});
        partner(db, "乙", {{0, 20}});
        Reconciliation::rebuild(db);
        partner(db, "丙", {{30, 0}});
        // The trigger fails on the third partner's insert during the second rebuild, so the table
        // from the first rebuild must stay.
        failingTrigger(db, QStringLiteral("boom"), QStringLiteral("before insert"),
                       QStringLiteral("customer_wlz"), QStringLiteral("new.单位全名='丙'"));
        QVERIFY_THROWS_EXCEPTION(DbError, Reconciliation::rebuild(db));
        QCOMPARE(names(Reconciliation::list(db, false)), (QStringList{"甲", "乙"}));
    }

    void boldAtTheLimits_data()
    {
        QTest::addColumn<QString>("receivable");
        QTest::addColumn<QString>("payable");
        QTest::addColumn<QString>("recvLimit");
        QTest::addColumn<QString>("payLimit");
        QTest::addColumn<bool>("bold");
        // With both limits at 0, no row is bold. With a limit set, reaching it counts: 1000.00
        // against 1000 is bold but 999.99 is not, and an all-zero row never is.
        QTest::newRow("limits 0") << "5000.00"
                                  << "0.00"
                                  << "0"
                                  << "0" << false;
        QTest::newRow("exactly the limit") << "1000.00"
                                           << "0.00"
                                           << "1000"
                                           << "0" << true;
        QTest::newRow("a fen below") << "999.99"
                                     << "0.00"
                                     << "1000"
                                     << "0" << false;
        QTest::newRow("payable at its limit") << "0.00"
                                              << "500.00"
                                              << "0"
                                              << "500" << true;
        QTest::newRow("payable below") << "0.00"
                                       << "499.99"
                                       << "1000"
                                       << "500" << false;
        QTest::newRow("zero row, limits set") << "0.00"
                                              << "0.00"
                                              << "1000"
                                              << "500" << false;
    }
    void boldAtTheLimits()
    {
        QFETCH(QString, receivable);
        QFETCH(QString, payable);
        QFETCH(QString, recvLimit);
        QFETCH(QString, payLimit);
        QFETCH(bool, bold);
        // Field order: name, receivable, payable, then partner id. The parse results are
        // dereferenced because every test input parses.
        BalanceRow r{"x", *Money::parse(receivable), *Money::parse(payable), "1"};
        QCOMPARE(Reconciliation::isBold(r, *Money::parse(recvLimit), *Money::parse(payLimit)), bold);
    }

    void sortClauseIsSharedByBothHeadings()
    {
        // One direction is shared by both headings and flips on each call, so after 应收款 has gone
        // desc, asc, desc, switching to 应付款 starts ascending.
        Reconciliation::SortOrder o;
        QCOMPARE(o.next("应收款"), QString(" order by 应收款 desc"));
        QCOMPARE(o.next("应收款"), QString(" order by 应收款 asc"));
        QCOMPARE(o.next("应收款"), QString(" order by 应收款 desc"));
        QCOMPARE(o.next("应付款"), QString(" order by 应付款 asc"));
        QCOMPARE(o.next("应付款"), QString(" order by 应付款 desc"));

        TestBook book;
        partner(book.db(), "小", {{1, 0}});
        partner(book.db(), "大", {{9, 0}});
        partner(book.db(), "中", {{5, 0}});
        Reconciliation::rebuild(book.db());
        Reconciliation::SortOrder s;
        // A fresh SortOrder starts descending, giving 9, 5, 1, and the next call reverses it.
        QCOMPARE(names(Reconciliation::list(book.db(), true, s.next("应收款"))),
                 (QStringList{"大", "中", "小"}));
        QCOMPARE(names(Reconciliation::list(book.db(), true, s.next("应收款"))),
                 (QStringList{"小", "中", "大"}));
    }

    void printedAndExported()
    {
        // Money() is zero and prints as 0.00.
        const QList<BalanceRow> rows{{"甲", *Money::parse(u"12.50"), Money(), "1"},
                                     {"老王\"的店'", Money(), *Money::parse(u"3"), "2"}};
        const ReportDocument doc =
            layoutReport(Reconciliation::report(Reconciliation::title("顺达", "2026-3-1", "2026-3-10"),
                                                "应收款合计：12.50", "应付款合计：0.00", rows));
        const QStringList lines = doc.lines();
        QVERIFY(lines.contains("顺达 2026-3-1 至 2026-3-10 往来对帐"));
        QVERIFY(lines.contains("单位全名 | 应收款 | 应付款"));
        QVERIFY(lines.contains("甲 | 12.50 | 0.00"));
        QVERIFY(lines.contains("老王\"的店' | 0.00 | 3.00"));
        // The footer joins the two total texts with four spaces, then adds the page number.
        QVERIFY(lines.contains("应收款合计：12.50    应付款合计：0.00 | 页数：1"));
    }
};

QTEST_GUILESS_MAIN(TestReconciliation)
#include "tst_reconciliation.moc"
