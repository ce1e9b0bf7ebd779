// The report windows offer to read their figures again once another desk
// (or another window) changed the book, and keep what the user chose.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "reports/reconciliation.h"
#include "reports/windows/ledgermodel.h"
#include "reports/windows/tfmstats_syb_mx.h"
#include "reports/windows/tfmstats_wlfx.h"
#include "reports/windows/tfmstats_wlfx_mx.h"
#include "reports/windows/tfmstats_xjlsz.h"
#include "reports/windows/tfmstats_xjrj.h"
#include "store/settings.h"
#include "support/otherdesk.h"
#include "uikit/refreshoffer.h"
#include "vouchers/windows/voucherwindow.h"
#include "vouchers/windows/voucherwindows.h"
#include "../../vouchers/windows/vouchers_fixture.h"

namespace {
using namespace TestVouchers;

// An open book with 500 in cash and two customers; today 2026-3-10.
struct Book : VoucherFixture {
    // Both ids come from customer() and are set before the constructor body runs, so every Book
    // starts with two partner rows whose ids the tests pass on to saleTo.
    int a = customer(QStringLiteral("甲公司"));
    int b = customer(QStringLiteral("乙公司"));
    // Period starts 2026-3-1 and yecash is 500, so the money ledger below works out 500 - 80 - 20
    // - 30 = 370 after its third rent.
    Book()
    {
        state.companyName = QStringLiteral("顺达商行");
        state.periodStart = QDate(2026, 3, 1);
        Settings s(db());
        s.set(QStringLiteral("lastjc"), QStringLiteral("2026-3-1"));
        s.set(QStringLiteral("createion"), QStringLiteral("1"));
        s.set(QStringLiteral("yecash"), QStringLiteral("500"));
    }
    int customer(const QString &name)
    {
        // New partners go under parentid '22' as 'det' rows with jsum and dsum at zero, so only
        // the postings below give them balances.
        db().exec(QStringLiteral(
                      "insert into customer_wldw(单位名称,parentid,pro,jsum,dsum) values(?,'22','det',0,0)"),
                  {name});
        return int(db().lastInsertId());
    }
    // Posted here, before the window reads.
    void postHere(const Voucher &v)
    {
        // Posts through this fixture's own connection before any window exists, so the window
        // reads it on opening and it never raises an offer.
        QCOMPARE(PostingEngine(db(), dialogs, today).post(v).outcome, OkOutcome::Posted);
    }
    // Posted by another copy of the program on the same book.
    void postElsewhere(const Voucher &v)
    {
        // Posts through a separate OtherDesk on the same folder, so the change reaches the book
        // from outside the window's connection; that is the change the offer has to notice.
        OtherDesk other(book.folder(), today);
        QVERIFY(other.isOpen());
        QCOMPARE(other.post(v), OkOutcome::Posted);
    }
};

// The bar stays away until the book changes elsewhere, then comes up; the
// figures stay as they were until asked.
void offeredAfterPostingElsewhere(Book &b, RefreshOffer *offer, const Voucher &v)
{
    // First check on an unchanged book must find nothing; the posting alone must not raise the
    // bar; only the next check() raises it.
    QVERIFY(offer);
    offer->check();
    QVERIFY(!offer->isOffered());
    b.postElsewhere(v);
    QVERIFY(!offer->isOffered());
    offer->check();
    QVERIFY(offer->isOffered());
}

// Voucher numbers in model row order, so tests see both which rows are listed and in what order.
QStringList numbers(const Tfmstats_xjlsz &w)
{
    QStringList out;
    for (int i = 0; i < w.model()->rowCount(); ++i)
        out << w.model()->row(i).number;
    return out;
}

// Partner names in model order, so a sort kept or lost after reading again shows in the list.
QStringList names(const Tfmstats_wlfx &w)
{
    QStringList out;
    for (const BalanceRow &r : w.model()->rows())
        out << r.name;
    return out;
}

// Clicks the button with that object name, so the window's own slot runs as for a user.
void click(QWidget *w, const char *name)
{
    w->findChild<QPushButton *>(QLatin1String(name))->click();
}
} // namespace

class TestRefreshOffers : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test; the runners hold lambdas that capture the finished test's locals by
    // reference, so they are cleared before the next test.
    void cleanup()
    {
        Tfmstats_xjrj::setDetailRunner({});
        Tfmstats_wlfx_mx::setRunner({});
        VoucherWindows::setModalRunner({});
    }

    // Two rents of 80 and 20 are read on opening; 30 more comes from elsewhere, giving three rows
    // and cash of 370.
    void moneyLedger()
    {
        Book b;
        b.postHere(rentPaid(b.today, QStringLiteral("XF20260310001"), QStringLiteral("80")));
        b.postHere(rentPaid(b.today, QStringLiteral("XF20260310002"), QStringLiteral("20")));
        Tfmstats_xjlsz w(b.ctx);
        QCOMPARE(numbers(w), (QStringList{"XF20260310001", "XF20260310002"}));
        w.setCurrentRow(0);
        offeredAfterPostingElsewhere(
            b, w.refreshOffer(), rentPaid(b.today, QStringLiteral("XF20260310003"), QStringLiteral("30")));
        // Still two rows: an offer alone does not read the book.
        QCOMPARE(numbers(w).size(), 2);
        click(&w, "btn_refreshoffer");
        QVERIFY(!w.refreshOffer()->isOffered());
        QCOMPARE(numbers(w), (QStringList{"XF20260310001", "XF20260310002", "XF20260310003"}));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbl_ye"))->text(), QStringLiteral("现金余额：370.00"));
        QCOMPARE(w.currentRow(), 0); // the row the user was on, not the last

        // A search shown stays a search.
        w.searchFor(QStringLiteral("1000"));
        QCOMPARE(numbers(w), (QStringList{"XF20260310001", "XF20260310002", "XF20260310003"}));
        w.setCurrentRow(1);
        offeredAfterPostingElsewhere(b, w.refreshOffer(),
                                     rentPaid(b.today, QStringLiteral("XF20260310004"), QStringLiteral("5")));
        click(&w, "btn_refreshoffer");
        QCOMPARE(numbers(w),
                 (QStringList{"XF20260310001", "XF20260310002", "XF20260310003", "XF20260310004"}));
        QCOMPARE(w.currentRow(), 1);

        // Its own 刷新 puts the bar away too.
        offeredAfterPostingElsewhere(b, w.refreshOffer(),
                                     rentPaid(b.today, QStringLiteral("XF20260310011"), QStringLiteral("1")));
        click(&w, "btn_refresh");
        QVERIFY(!w.refreshOffer()->isOffered());
        // Five rows: the four before plus XF20260310011.
        QCOMPARE(numbers(w).size(), 5);
        // After 刷新 the window is up to date, so a fresh check finds no change to offer.
        w.refreshOffer()->check();
        QVERIFY(!w.refreshOffer()->isOffered());
    }

    // The day book and the detail list opened from one of its lines.
    void cashDayBookAndItsDetail()
    {
        Book b;
        // A sale to 甲公司 and a rent of 80; only the rent counts in the payments total.
        b.postHere(saleTo(b.today, QStringLiteral("QT20260310001"), QStringLiteral("甲公司"), b.a,
                          QStringLiteral("100"), QStringLiteral("100")));
        b.postHere(rentPaid(b.today, QStringLiteral("XF20260310001"), QStringLiteral("80")));
        Tfmstats_xjrj w(b.ctx);
        QCOMPARE(w.paymentsText(), QStringLiteral("支出合计:80.00"));
        // The rent line is taken as the grid's last row; the next check confirms it is 房租.
        const int rent = w.grid()->rowCount() - 1;
        QCOMPARE(w.grid()->item(rent, 0)->text(), QStringLiteral("房租"));
        w.grid()->setCurrentCell(rent, 0);
        offeredAfterPostingElsewhere(
            b, w.refreshOffer(), rentPaid(b.today, QStringLiteral("XF20260310002"), QStringLiteral("30")));
        QCOMPARE(w.paymentsText(), QStringLiteral("支出合计:80.00"));
        click(&w, "btn_refreshoffer");
        QVERIFY(!w.refreshOffer()->isOffered());
        QCOMPARE(w.paymentsText(), QStringLiteral("支出合计:110.00"));
        QCOMPARE(w.grid()->currentRow(), rent);

        // Both start at the opposite of what is expected, so the checks after openDetail only pass
        // if the runner actually ran.
        int shown = -1;
        bool offeredBefore = true;
        // The runner gets the detail list while it is open: two rents (80, 30) under 房租, then a
        // third of 5 from elsewhere read in by its own offer button.
        Tfmstats_xjrj::setDetailRunner([&](Tfmstats_syb_mx &list) {
            QCOMPARE(list.rows().size(), 2);
            list.refreshOffer()->check();
            offeredBefore = list.refreshOffer()->isOffered();
            offeredAfterPostingElsewhere(
                b, list.refreshOffer(),
                rentPaid(b.today, QStringLiteral("XF20260310003"), QStringLiteral("5")));
            click(&list, "btn_refreshoffer");
            QVERIFY(!list.refreshOffer()->isOffered());
            shown = int(list.rows().size());
        });
        QVERIFY(w.openDetail(rent));
        // The detail read the book when it opened, so its first check found nothing new.
        QVERIFY(!offeredBefore);
        QCOMPARE(shown, 3);
        // The day book under it was read again with the detail.
        QCOMPARE(w.paymentsText(), QStringLiteral("支出合计:115.00"));
        QVERIFY(!w.refreshOffer()->isOffered());

        // Its own day buttons put the bar away.
        offeredAfterPostingElsewhere(b, w.refreshOffer(),
                                     rentPaid(b.today, QStringLiteral("XF20260310004"), QStringLiteral("1")));
        click(&w, "btn_today");
        QVERIFY(!w.refreshOffer()->isOffered());
        // 115 + 1 = 116 after btn_today reads the book.
        QCOMPARE(w.paymentsText(), QStringLiteral("支出合计:116.00"));
    }

    void partnerBalances()
    {
        // Receivables of 100 for 甲公司 and 300 for 乙公司, 400 in all.
        Book b;
        b.postHere(saleTo(b.today, QStringLiteral("QT20260310001"), QStringLiteral("甲公司"), b.a,
                          QStringLiteral("100")));
        b.postHere(saleTo(b.today, QStringLiteral("QT20260310002"), QStringLiteral("乙公司"), b.b,
                          QStringLiteral("300")));
        // The sort order is shared, so it is reset to keep an earlier test's choice out of this
        // one.
        Reconciliation::SortOrder::shared().reset();
        Tfmstats_wlfx w(b.ctx);
        w.sortBy(QStringLiteral("应收款"));
        w.sortBy(QStringLiteral("应收款")); // ascending
        QCOMPARE(names(w), (QStringList{"甲公司", "乙公司"}));
        w.setCurrentRow(0);
        offeredAfterPostingElsewhere(b, w.refreshOffer(),
                                     saleTo(b.today, QStringLiteral("QT20260310003"),
                                            QStringLiteral("甲公司"), b.a, QStringLiteral("500")));
        QCOMPARE(w.receivableText(), QStringLiteral("应收款合计：400.00"));
        click(&w, "btn_refreshoffer");
        QVERIFY(!w.refreshOffer()->isOffered());
        // 甲公司 grows from 100 to 600 and the total to 900; ascending now puts 乙公司 (300) first.
        QCOMPARE(w.receivableText(), QStringLiteral("应收款合计：900.00"));
        QCOMPARE(names(w), (QStringList{"乙公司", "甲公司"})); // still ascending
        // The current row follows 甲公司 to its new place instead of staying on index 0.
        QCOMPARE(w.model()->rows()[w.currentRow()].name, QStringLiteral("甲公司"));

        // A settlement posted from the window itself leaves no offer behind.
        VoucherWindows::setModalRunner([&](VoucherWindow &v) {
            v.findChild<QComboBox *>(QStringLiteral("cbe_jsr"))->setCurrentIndex(0);
            b.dialogs.threeAskAnswers = {Dialogs::First};
            v.okAction();
        });
        click(&w, "btn_receive");
        QVERIFY2(b.dialogs.messages.isEmpty(), qPrintable(b.dialogs.lastMessage()));
        // The total drops from 900 to 300, the 600 that 甲公司 owed.
        QCOMPARE(w.receivableText(), QStringLiteral("应收款合计：300.00"));
        w.refreshOffer()->check();
        QVERIFY(!w.refreshOffer()->isOffered());
    }

    void partnerLedger()
    {
        Book b;
        b.postHere(saleTo(b.today, QStringLiteral("QT20260310001"), QStringLiteral("甲公司"), b.a,
                          QStringLiteral("100")));
        b.postHere(saleTo(b.today, QStringLiteral("QT20260310002"), QStringLiteral("甲公司"), b.a,
                          QStringLiteral("50")));
        // Ledger of 甲公司 by name and id, from 2026-3-1 to today.
        Tfmstats_wlfx_mx w(b.ctx, QStringLiteral("甲公司"), QString::number(b.a), QDate(2026, 3, 1), b.today);
        QCOMPARE(w.rows().size(), 4); // each sale and what was paid of it
        w.list()->setCurrentCell(0, 0);
        offeredAfterPostingElsewhere(b, w.refreshOffer(),
                                     saleTo(b.today, QStringLiteral("QT20260310003"),
                                            QStringLiteral("甲公司"), b.a, QStringLiteral("7")));
        click(&w, "btn_refreshoffer");
        QVERIFY(!w.refreshOffer()->isOffered());
        QCOMPARE(w.rows().size(), 6);
        // Balance 100 + 50 + 7 = 157; the selected row and the start date are kept through the
        // reread.
        QCOMPARE(w.rows().last().balance, QStringLiteral("157.00"));
        QCOMPARE(w.list()->currentRow(), 0);
        QCOMPARE(w.startDate(), QDate(2026, 3, 1));

        offeredAfterPostingElsewhere(b, w.refreshOffer(),
                                     saleTo(b.today, QStringLiteral("QT20260310004"),
                                            QStringLiteral("甲公司"), b.a, QStringLiteral("1")));
        click(&w, "btn_all");
        QVERIFY(!w.refreshOffer()->isOffered());
        // btn_all reads the book too: two more rows for the sale of 1, and the bar goes away.
        QCOMPARE(w.rows().size(), 8);
    }
};

QTEST_MAIN(TestRefreshOffers)
#include "tst_refreshoffers.moc"
