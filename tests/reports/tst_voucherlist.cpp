/*
 * Checks the voucher list report after two of four posted vouchers are reversed: the row order,
 * each row's amount and mark, per-kind totals that leave reversed pairs out, and the same rows
 * rendered as a table and as a laid-out printed report. Vouchers are posted through the
 * ClosingFixture helpers and reversed with ReversalEngine on the same day, so VoucherList::range
 * over that one day sees the originals and their reversals together.
 */
#include <QTest>

#include "closing/closingfixture.h"
#include "reports/voucherlist.h"
#include "support/testbook.h"
#include "vouchers/reversalengine.h"

using namespace ClosingFixture;

namespace {
// Looks up the 编号 key of the customer_lc row with the given 单据编号, which is the value
// ReversalEngine::reverse takes; every number passed here is posted before the lookup.
qint64 keyOf(Database &db, const QString &number)
{
    return db.selectOne(QStringLiteral("select 编号 from customer_lc where 单据编号=?"), {number})
        .integer(QStringLiteral("编号"));
}
} // namespace

// Reversed vouchers and their reversals are marked, their amounts have one
// sign rule for every kind, and they stay out of the totals, which are per kind.
class TestVoucherList : public QObject {
    Q_OBJECT
private slots:
    void reversalsMarkedAndLeftOutOfTheTotals()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, QStringLiteral("5000"), QStringLiteral("5000"));
        const QString a = addCustomer(db, PartnerA, QStringLiteral("A1"));
        const QDate day(2007, 1, 5);
        post(db, withPartner(VoucherKind::Income, day, QStringLiteral("QT20070105001"), PartnerA, a,
                             QStringLiteral("现金"), QStringLiteral("400"), {{"服务收入", 41, "400"}}));
        post(db,
             lines(VoucherKind::CashExpense, day, QStringLiteral("XF20070105001"), {{"房租", 50, "100"}}));
        post(db, lines(VoucherKind::CashExpense, day, QStringLiteral("XF20070105002"), {{"房租", 50, "30"}}));
        post(db, transfer(day, QStringLiteral("TX20070105001"), {{"现金", "银行存款", "150"}}));
        FakeDialogs dialogs;
        // reverse returns a positive value when it posts a reversal; the two reversals are made XF
        // first, then QT, and that order shows in the rows below.
        QVERIFY(ReversalEngine(db, dialogs, day).reverse(keyOf(db, QStringLiteral("XF20070105001"))) > 0);
        QVERIFY(ReversalEngine(db, dialogs, day).reverse(keyOf(db, QStringLiteral("QT20070105001"))) > 0);

        const QList<VoucherListRow> rows = VoucherList::range(db, day, day);
        QStringList seen;
        for (const VoucherListRow &r : rows)
            seen << r.number.left(2) + u' ' + r.amount.toShortText() + u' ' + r.mark;
        // The four originals come first in posting order, then the reversals in the order they
        // were made. Originals carry 已冲销; each reversal carries 冲销 plus the original's number and
        // the negated amount, for income (QT -400) as for expense (XF -100).
        QCOMPARE(seen, (QStringList{"QT 400 已冲销", "XF 100 已冲销", "XF 30 ", "TX 150 ",
                                    "XF -100 冲销XF20070105001", "QT -400 冲销QT20070105001"}));

        QStringList totals;
        for (const VoucherList::KindTotal &t : VoucherList::totals(rows))
            totals << t.kind + u'=' + t.amount.toShortText() + u'/' + QString::number(t.count);
        // 收入单 is 0/0 because its only voucher and its reversal are both excluded; 现金支出 counts only
        // XF20070105002 (30, one voucher); 往来支出 has no vouchers yet still appears as 0/0, so the
        // four kinds are always listed in this order.
        QCOMPARE(totals, (QStringList{"收入单=0/0", "现金支出=30/1", "往来支出=0/0", "提现转帐=150/1"}));

        const TableShape t = VoucherList::table(QStringLiteral("单据列表"), rows);
        QCOMPARE(t.headings.last(), QStringLiteral("冲销"));
        // Row 4 is the XF reversal; mid(6) takes the amount column and the mark column, which the
        // heading check above puts last.
        QCOMPARE(t.rows[4].mid(6), (QStringList{"-100.00", "冲销XF20070105001"}));
        QCOMPARE(t.totals.size(), 4);
        // totals[1] follows the kind order of VoucherList::totals, so it is the 现金支出 line, with
        // its label first and its sum last.
        QCOMPARE(t.totals[1].first(), QStringLiteral("现金支出合计"));
        QCOMPARE(t.totals[1].last(), QStringLiteral("30.00"));

        const QStringList printed =
            layoutReport(VoucherList::report(QStringLiteral("单据列表"), rows)).lines();
        QVERIFY2(printed.contains(QStringLiteral("现金支出合计：30.00")), qPrintable(printed.join(u'\n')));
        QVERIFY(printed.contains(QStringLiteral("提现转帐合计：150.00")));
    }
};

QTEST_GUILESS_MAIN(TestVoucherList)
#include "tst_voucherlist.moc"
