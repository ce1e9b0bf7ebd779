/*
 * Drives the cash and bank ledger window Tfmstats_xjlsz, plus the day book, the detail list and
 * the print preview, against a seeded book. LedgerBook writes vouchers and journal rows straight
 * into the database and sets the settings keys the window reads for the period start and the
 * balances; it also replaces the voucher window's modal runner, so opening a voucher records its
 * key instead of blocking. Tests then work the window through its public methods and named child
 * widgets and check titles, row lists, labels, the period choice, search, browsing, printing,
 * export and window width.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "reports/windows/ledgermodel.h"
#include "uikit/tfmprintview.h"
#include "reports/windows/tfmstats_syb_mx.h"
#include "reports/windows/tfmstats_xjlsz.h"
#include "reports/windows/tfmstats_xjrj.h"
#include "closing/monthclose.h"
#include "store/settings.h"
#include "vouchers/bankaccounts.h"
#include "support/bookcontext.h"
#include "support/fakeprintoutput.h"
#include "vouchers/windows/voucherbrowse.h"
#include "vouchers/windows/voucherwindow.h"
#include "vouchers/windows/voucherwindows.h"

namespace {

// Finds a descendant by its objectName, the names the windows give their widgets; the result is
// null when no child of that type has the name.
template <class T>
T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

// A book with a company, a period starting 2026-3-1 and today 2026-3-10.
struct LedgerBook : BookContext {
    // Filled by the modal runner in opening order, so tests can compare the exact sequence of
    // vouchers a window opened.
    QList<qint64> opened; // 编号 of every voucher window opened
    // Optional hook run after the key is recorded; browsing uses it to reject the voucher window
    // and ask for the next one.
    std::function<void(VoucherWindow &)> onOpen;

    LedgerBook()
    {
        state.companyName = QStringLiteral("顺达商行");
        state.periodStart = QDate(2026, 3, 1);
        // lastjc is what MonthClose reads as the start of the open period;
        // thisMonthFollowsTheOpenPeriod clears it to reach the other rule.
        Settings(book.db()).set(QStringLiteral("lastjc"), QStringLiteral("2026-3-1"));
        // A fixed today makes the default range end and the 本月 choice the same on every run.
        ctx.today = [] { return QDate(2026, 3, 10); };
        Settings s(book.db());
        // With createion "1" the balance label shows the current balances (yecash 880, bankmoney
        // 5000); with "0" it shows the initial ones (initcash 1000, initbankmoney 4000), as
        // balanceFollowsTheOpening checks.
        s.set(QStringLiteral("createion"), QStringLiteral("1"));
        s.set(QStringLiteral("yecash"), QStringLiteral("880.00"));
        s.set(QStringLiteral("initcash"), QStringLiteral("1000.00"));
        s.set(QStringLiteral("bankmoney"), QStringLiteral("5000.00"));
        s.set(QStringLiteral("initbankmoney"), QStringLiteral("4000.00"));
        // The runner is static, so the destructor resets it to an empty function; otherwise a
        // later test would call a lambda whose captured this is gone.
        VoucherWindows::setModalRunner([this](VoucherWindow &w) {
            opened << w.key();
            if (onOpen)
                onOpen(w);
        });
    }
    ~LedgerBook() { VoucherWindows::setModalRunner({}); }

    // A cash expense voucher with its cash journal row; returns its 编号.
    qint64 post(const QString &date, const QString &number, const QString &amount, const QString &balance,
                int hr = 0, const QString &journal = QStringLiteral("customer_lsz_xj"))
    {
        book.db().exec(
            QStringLiteral("insert into customer_lc(日期,单据编号,单据类型,说明,经手人,d_data,d_id,pro) "
                           "values(?,?,'现金支出','办公用品','qorvu-超级管理员','办公用品↑10↑↓','52|','zs')"),
            {date, number});
        const qint64 key = book.db().lastInsertId();
        journalRow(date, number, amount, balance, hr, journal);
        return key;
    }
    // A nonzero hr marks the row as reversed, which the window draws in red. The journal table
    // name goes in through arg so bank tests can write customer_lsz_bank, and amount and balance
    // are stored as doubles.
    void journalRow(const QString &date, const QString &number, const QString &amount, const QString &balance,
                    int hr = 0, const QString &journal = QStringLiteral("customer_lsz_xj"))
    {
        book.db().exec(
            QStringLiteral("insert into %1(录入时间,客户名称,收支种类,金额,余额,类别,操作员,备注,"
                           "单据编号,摘要,hr) values(?,'-','现金支出',?,?,'现金','qorvu-超级管理员',"
                           "'备注',?,'办公用品',?)")
                .arg(journal),
            {date, amount.toDouble(), balance.toDouble(), number, hr});
    }
    // Each customer_yjlist row becomes a named entry in the cb_yf period combo, between 按日期范围 and
    // 本月.
    void closedMonth(const QString &name, const QString &from, const QString &to)
    {
        book.db().exec(
            QStringLiteral("insert into customer_yjlist(monthname,istartdate,ienddate) values(?,?,?)"),
            {name, from, to});
    }
    // Reads the model's own row records in display order rather than the shown text, so the
    // numbers are compared unformatted.
    QStringList numbers(Tfmstats_xjlsz &w)
    {
        QStringList out;
        for (int i = 0; i < w.model()->rowCount(); ++i)
            out << w.model()->row(i).number;
        return out;
    }
};

// Five vouchers around the 2026-3-1 to 2026-3-10 period: one the day before, one on the start, a
// reversed one (hr 1) on 3-5, one on today and one the day after, so the default view shows
// exactly three.
void fillMarch(LedgerBook &b)
{
    b.post(QStringLiteral("2026-2-28"), QStringLiteral("XF20260228001"), QStringLiteral("-10"),
           QStringLiteral("990"));
    b.post(QStringLiteral("2026-3-1"), QStringLiteral("XF20260301001"), QStringLiteral("-20"),
           QStringLiteral("970"));
    b.post(QStringLiteral("2026-3-5"), QStringLiteral("XF20260305001"), QStringLiteral("-30"),
           QStringLiteral("940"), 1);
    b.post(QStringLiteral("2026-3-10"), QStringLiteral("XF20260310001"), QStringLiteral("-40"),
           QStringLiteral("900"));
    b.post(QStringLiteral("2026-3-11"), QStringLiteral("XF20260311001"), QStringLiteral("-20"),
           QStringLiteral("880"));
}

} // namespace

class TstLedger : public QObject {
    Q_OBJECT
private slots:
    // "本月" starts where the month-end close says the period starts: before
    // the first close at the earliest voucher when that is before opendate;
    // after a close that reached today, the ledger shows that month.
    void thisMonthFollowsTheOpenPeriod()
    {
        LedgerBook b;
        Settings s(b.book.db());
        // With no lastjc, the period start comes from opendate (3-10) pulled back to the earliest
        // voucher, 3-5, which the periodStart check confirms.
        s.set(QStringLiteral("lastjc"), QString());
        s.set(QStringLiteral("opendate"), QStringLiteral("2026-3-10"));
        b.post(QStringLiteral("2026-3-5"), QStringLiteral("XF20260305001"), QStringLiteral("-30"),
               QStringLiteral("970"));
        b.post(QStringLiteral("2026-3-10"), QStringLiteral("XF20260310001"), QStringLiteral("-40"),
               QStringLiteral("930"));
        QCOMPARE(MonthClose::periodStart(b.book.db(), QDate(2026, 3, 10)), QDate(2026, 3, 5));
        {
            Tfmstats_xjlsz w(b.ctx);
            QCOMPARE(w.title(), QStringLiteral("顺达商行2026-3-5 至 2026-3-10钱流明细帐(现金)"));
            QCOMPARE(child<QComboBox>(&w, "cb_yf")->currentText(), QStringLiteral("本月"));
            QCOMPARE(b.numbers(w), (QStringList{"XF20260305001", "XF20260310001"}));
        }
        // After a close named 三月上 over 3-5..3-10 and lastjc moved to 3-11, past today, the window
        // still opens on that closed month and selects its name instead of 本月.
        b.closedMonth(QStringLiteral("三月上"), QStringLiteral("2026-3-5"), QStringLiteral("2026-3-10"));
        s.set(QStringLiteral("lastjc"), QStringLiteral("2026-3-11"));
        Tfmstats_xjlsz w(b.ctx);
        QCOMPARE(w.title(), QStringLiteral("顺达商行2026-3-5 至 2026-3-10钱流明细帐(现金)"));
        QCOMPARE(child<QComboBox>(&w, "cb_yf")->currentText(), QStringLiteral("三月上"));
        QCOMPARE(b.numbers(w).size(), 2);
    }

    void opensOnThePeriod()
    {
        LedgerBook b;
        fillMarch(b);
        Tfmstats_xjlsz w(b.ctx);
        QCOMPARE(w.windowTitle(), QStringLiteral("钱流明细帐"));
        QCOMPARE(w.title(), QStringLiteral("顺达商行2026-3-1 至 2026-3-10钱流明细帐(现金)"));
        QCOMPARE(b.numbers(w), (QStringList{"XF20260301001", "XF20260305001", "XF20260310001"}));
        // The current row starts on the last row, index 2.
        QCOMPARE(w.currentRow(), 2);
        QCOMPARE(child<QComboBox>(&w, "cb_yf")->currentText(), QStringLiteral("本月"));
        QCOMPARE(child<QLabel>(&w, "lbl_count")->text(), QStringLiteral("记录总数：3"));
        // 880.00 comes from yecash because LedgerBook sets createion to 1.
        QCOMPARE(child<QLabel>(&w, "lbl_ye")->text(), QStringLiteral("现金余额：880.00"));
        // The reversed row is red, amounts right-aligned with two decimals.
        const QModelIndex amount = w.model()->index(1, 5);
        QCOMPARE(amount.data().toString(), QStringLiteral("-30.00"));
        QCOMPARE(amount.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        QCOMPARE(w.model()->index(0, 5).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
        QPushButton *journal = child<QPushButton>(&w, "btn_xjrj");
        QVERIFY(journal->isEnabled());
    }

    void balanceFollowsTheOpening_data()
    {
        QTest::addColumn<QString>("createion");
        QTest::addColumn<int>("account");
        QTest::addColumn<QString>("label");
        QTest::newRow("cash, book open") << "1" << 0 << "现金余额：880.00";
        // The not-yet-open value 1000 is shown with a thousands separator, 1,000.00, while 880.00
        // needs none.
        QTest::newRow("cash, not yet open") << "0" << 0 << "现金余额：1,000.00";
        QTest::newRow("bank, book open") << "1" << 1 << "银行存款余额：5,000.00";
        QTest::newRow("bank, not yet open") << "0" << 1 << "银行存款余额：4,000.00";
    }
    void balanceFollowsTheOpening()
    {
        QFETCH(QString, createion);
        QFETCH(int, account);
        QFETCH(QString, label);
        LedgerBook b;
        Settings(b.book.db()).set(QStringLiteral("createion"), createion);
        // Only a bank journal row exists, so the cash view has no rows and the bank view has one.
        b.journalRow(QStringLiteral("2026-3-2"), QStringLiteral("TX20260302001"), QStringLiteral("100"),
                     QStringLiteral("5000"), 0, QStringLiteral("customer_lsz_bank"));
        Tfmstats_xjlsz w(b.ctx);
        w.setAccount(account == 1 ? LedgerAccount::Bank : LedgerAccount::Cash);
        QCOMPARE(child<QLabel>(&w, "lbl_ye")->text(), label);
        QCOMPARE(w.model()->rowCount(), account == 1 ? 1 : 0);
        if (account == 1)
            QVERIFY(w.title().endsWith(QStringLiteral("钱流明细帐(银行存款)")));
    }

    void periodChoiceFollowsTheDates_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("choice");
        // The choice follows the dates: a start on the period start gives 本月 whatever the end; a
        // range equal to a closed month gives its name; any other range gives 按日期范围.
        QTest::newRow("period start, any end") << QDate(2026, 3, 1) << QDate(2027, 1, 1) << "本月";
        QTest::newRow("a closed month exactly") << QDate(2026, 2, 1) << QDate(2026, 2, 28) << "二月";
        QTest::newRow("a closed month's start only")
            << QDate(2026, 2, 1) << QDate(2026, 2, 27) << "按日期范围";
        QTest::newRow("no month") << QDate(2026, 1, 5) << QDate(2026, 3, 3) << "按日期范围";
    }
    void periodChoiceFollowsTheDates()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, choice);
        LedgerBook b;
        b.closedMonth(QStringLiteral("一月"), QStringLiteral("2026-1-1"), QStringLiteral("2026-1-31"));
        b.closedMonth(QStringLiteral("二月"), QStringLiteral("2026-2-1"), QStringLiteral("2026-2-28"));
        Tfmstats_xjlsz w(b.ctx);
        auto *period = child<QComboBox>(&w, "cb_yf");
        // Four entries: 按日期范围 first, the two closed months, then 本月 last.
        QCOMPARE(period->count(), 4);
        QCOMPARE(period->itemText(0), QStringLiteral("按日期范围"));
        QCOMPARE(period->itemText(3), QStringLiteral("本月"));
        w.setRange(start, end);
        // The combo is only updated by refresh, so setRange alone would leave the old choice.
        QVERIFY(w.refresh());
        QCOMPARE(period->currentText(), choice);
    }

    void choosingAPeriodSetsTheDates()
    {
        LedgerBook b;
        fillMarch(b);
        b.closedMonth(QStringLiteral("二月"), QStringLiteral("2026-2-1"), QStringLiteral("2026-2-28"));
        Tfmstats_xjlsz w(b.ctx);
        // Choosing a closed month sets both date edits and reloads; only XF20260228001 falls in
        // February.
        w.choosePeriod(QStringLiteral("二月"));
        QCOMPARE(child<QDateEdit>(&w, "date_xjlszstart")->date(), QDate(2026, 2, 1));
        QCOMPARE(child<QDateEdit>(&w, "date_xjlszend")->date(), QDate(2026, 2, 28));
        QCOMPARE(b.numbers(w), QStringList{"XF20260228001"});
        // The list stays on February because 按日期范围 leaves the dates as they are.
        w.choosePeriod(QStringLiteral("按日期范围")); // changes nothing
        QCOMPARE(b.numbers(w), QStringList{"XF20260228001"});
        w.choosePeriod(QStringLiteral("本月"));
        QCOMPARE(child<QDateEdit>(&w, "date_xjlszstart")->date(), QDate(2026, 3, 1));
        QCOMPARE(child<QDateEdit>(&w, "date_xjlszend")->date(), QDate(2026, 3, 10));
        // Back on 本月 the range is 3-1 to 3-10, so the 3-11 voucher and the 2-28 one are left out
        // and three rows remain.
        QCOMPARE(w.model()->rowCount(), 3);
    }

    void todayBeforeThePeriodStart()
    {
        LedgerBook b;
        b.ctx.today = [] { return QDate(2026, 2, 20); };
        Tfmstats_xjlsz w(b.ctx);
        // Today (2-20) is before the period start, so both dates are set to the period start and
        // the end is not before the start.
        QCOMPARE(child<QDateEdit>(&w, "date_xjlszstart")->date(), QDate(2026, 3, 1));
        QCOMPARE(child<QDateEdit>(&w, "date_xjlszend")->date(), QDate(2026, 3, 1));
    }

    // The number is searched literally over the whole journal.
    void searchByNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // The five posted numbers are below. XF20260301001 is dated 2025, outside the period, yet
        // "0301" finds it; XF202603020 does not contain "0301". % and _ match only themselves, not
        // as LIKE wildcards, and "xf2026_" shows small letters match capitals.
        QTest::newRow("part of the number, any date")
            << "0301" << QStringList{"XF20260301001", "QT20260301%1"};
        QTest::newRow("percent is a character") << "%" << QStringList{"QT20260301%1"};
        QTest::newRow("underscore is a character") << "_" << QStringList{"XF2026_0302"};
        QTest::newRow("quote") << "\"" << QStringList{"XF\"1"};
        QTest::newRow("small letters") << "xf2026_" << QStringList{"XF2026_0302"};
    }
    void searchByNumber()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        LedgerBook b;
        b.post(QStringLiteral("2025-3-1"), QStringLiteral("XF20260301001"), QStringLiteral("-1"),
               QStringLiteral("1"));
        b.post(QStringLiteral("2026-3-2"), QStringLiteral("QT20260301%1"), QStringLiteral("-1"),
               QStringLiteral("1"));
        b.post(QStringLiteral("2026-3-3"), QStringLiteral("XF2026_0302"), QStringLiteral("-1"),
               QStringLiteral("1"));
        b.post(QStringLiteral("2026-3-4"), QStringLiteral("XF\"1"), QStringLiteral("-1"),
               QStringLiteral("1"));
        b.post(QStringLiteral("2026-3-5"), QStringLiteral("XF202603020"), QStringLiteral("-1"),
               QStringLiteral("1"));
        Tfmstats_xjlsz w(b.ctx);
        const QString title = w.title();
        // setAskNumber is static and replaces the number prompt; it is cleared right after the
        // click so no other test sees this lambda.
        Tfmstats_xjlsz::setAskNumber([text](QWidget *) { return std::optional<QString>(text); });
        child<QPushButton>(&w, "btn_search")->click();
        Tfmstats_xjlsz::setAskNumber({});
        QCOMPARE(b.numbers(w), found);
        QCOMPARE(w.title(), title);
        // The count label keeps the period's four rows (3-2 to 3-5) rather than the number of
        // hits.
        QCOMPARE(child<QLabel>(&w, "lbl_count")->text(), QStringLiteral("记录总数：4"));
        QVERIFY(b.dialogs.messages.isEmpty());
    }

    void searchWithoutMatchOrCancelled()
    {
        LedgerBook b;
        fillMarch(b);
        Tfmstats_xjlsz w(b.ctx);
        // An empty optional is how the prompt reports cancelling: the list keeps its three rows
        // and no message appears.
        Tfmstats_xjlsz::setAskNumber([](QWidget *) { return std::optional<QString>(); });
        w.search();
        QCOMPARE(w.model()->rowCount(), 3);
        // A number with no match shows 没有符合的单据记录 and empties the list, so openVoucher then has no
        // row and opens nothing.
        Tfmstats_xjlsz::setAskNumber([](QWidget *) { return std::optional<QString>(QStringLiteral("ZZ")); });
        w.search();
        Tfmstats_xjlsz::setAskNumber({});
        QCOMPARE(b.dialogs.messages, QStringList{QStringLiteral("没有符合的单据记录")});
        QCOMPARE(w.model()->rowCount(), 0);
        QVERIFY(!w.openVoucher());
        QVERIFY(b.opened.isEmpty());
    }

    // PageDown from a voucher opens the next row's voucher; at the last
    // row and PageUp at the first nothing opens.
    void browsing()
    {
        LedgerBook b;
        b.post(QStringLiteral("2026-3-1"), QStringLiteral("XF20260301001"), QStringLiteral("-20"),
               QStringLiteral("970"));
        const qint64 second = b.post(QStringLiteral("2026-3-2"), QStringLiteral("XF20260302001"),
                                     QStringLiteral("-20"), QStringLiteral("950"));
        const qint64 third = b.post(QStringLiteral("2026-3-3"), QStringLiteral("XF20260303001"),
                                    QStringLiteral("-20"), QStringLiteral("930"));
        Tfmstats_xjlsz w(b.ctx);
        // Turning browsing on registers the ledger with VoucherBrowse, which ledgerOpen reports;
        // turning it off at the end unregisters it.
        w.setBrowsing(true);
        QVERIFY(VoucherBrowse::ledgerOpen());
        std::deque<VoucherBrowse::Direction> keys{VoucherBrowse::Direction::Next,
                                                  VoucherBrowse::Direction::Next};
        // Every voucher opened while browsing is read-only. The hook takes the next queued
        // direction, rejects the window and posts the request; once the queue is empty the window
        // is left as is and no further request is made.
        b.onOpen = [&](VoucherWindow &v) {
            QVERIFY(v.isReadOnly());
            if (keys.empty())
                return;
            const VoucherBrowse::Direction d = keys.front();
            keys.pop_front();
            v.reject();
            VoucherBrowse::request(d);
        };
        // Starting on row 1 opens the second voucher; the first Next opens the third, and the
        // second Next, at the last row, must open nothing.
        w.setCurrentRow(1);
        QVERIFY(w.openVoucher());
        // The requests are acted on through the event loop, so the test waits with QTRY_COMPARE
        // and qWait rather than checking at once.
        QTRY_COMPARE(b.opened, (QList<qint64>{second, third}));
        QTest::qWait(250);
        QCOMPARE(b.opened, (QList<qint64>{second, third})); // the last row: nothing more
        // The current row follows the browsing to the last row.
        QCOMPARE(w.currentRow(), 2);

        b.opened.clear();
        // Previous from row 0 must open nothing beyond the first voucher, and the current row
        // stays at 0.
        keys = {VoucherBrowse::Direction::Previous};
        w.setCurrentRow(0);
        QVERIFY(w.openVoucher());
        QTest::qWait(250);
        QCOMPARE(b.opened.size(), 1);
        QCOMPARE(w.currentRow(), 0);
        w.setBrowsing(false);
        QVERIFY(!VoucherBrowse::ledgerOpen());
    }

    void rowWithoutVoucherOpensNothing()
    {
        LedgerBook b;
        // A journal row whose number has no customer_lc voucher: openVoucher returns false and no
        // window opens.
        b.journalRow(QStringLiteral("2026-3-2"), QStringLiteral("XF-GONE"), QStringLiteral("-5"),
                     QStringLiteral("1"));
        Tfmstats_xjlsz w(b.ctx);
        QVERIFY(!w.openVoucher());
        QVERIFY(b.opened.isEmpty());
    }

    // The list reads its rows as the view asks for them.
    void rowsAreReadAsTheyAreShown()
    {
        LedgerBook b;
        // Inserting the thousand rows in one transaction keeps the setup fast.
        b.book.db().transaction([&] {
            for (int i = 0; i < 1000; ++i)
                b.journalRow(QStringLiteral("2026-3-5"), QStringLiteral("XF%1").arg(i), QStringLiteral("-1"),
                             QStringLiteral("1"));
        });
        Tfmstats_xjlsz w(b.ctx);
        QCOMPARE(w.model()->rowCount(), 1000);
        // rowCount is known while at most two pages have been read; row 999 and then row 0 must
        // still read correctly, so reading works out of order.
        QVERIFY(w.model()->pagesRead() <= 2);
        QCOMPARE(w.model()->row(999).number, QStringLiteral("XF999"));
        QCOMPARE(w.model()->row(0).number, QStringLiteral("XF0"));
    }

    // "打印" shows the banded report in the preview; the preview pages,
    // prints (no printer: the PDF instead) and closes.
    void printsThroughThePreview()
    {
        LedgerBook b;
        fillMarch(b);
        // Eighty extra rows on 3-9 make the printed report run to at least two pages.
        for (int i = 0; i < 80; ++i)
            b.journalRow(QStringLiteral("2026-3-9"), QStringLiteral("QT%1").arg(i), QStringLiteral("5"),
                         QStringLiteral("1"));
        QTemporaryDir dir;
        FakePrintOutput out;
        // FakePrintOutput reports no printer here, so printing from the preview writes this PDF
        // and shows the no-printer message checked below.
        out.fileName = dir.filePath(QStringLiteral("ledger.pdf"));
        Tfmstats_xjlsz w(b.ctx);
        int pages = 0;
        out.onPreview = [&](Tfmprintview &p) {
            QCOMPARE(p.windowTitle(), QStringLiteral("打印预览"));
            pages = p.pageCount();
            child<QComboBox>(&p, "cb_zoom")->setCurrentIndex(Tfmprintview::WholePage);
            p.show();
            // Navigation stops at both ends: nextPage on the last page stays there, previousPage
            // on the first stays on page 1.
            p.lastPage();
            QCOMPARE(p.currentPage(), pages);
            p.nextPage();
            QCOMPARE(p.currentPage(), pages);
            p.firstPage();
            p.previousPage();
            QCOMPARE(p.currentPage(), 1);
            child<QPushButton>(&p, "btn_print")->click();
        };
        child<QPushButton>(&w, "btn_print")->click();
        QCOMPARE(out.previews.size(), 1);
        QVERIFY(pages >= 2);
        const QStringList lines = out.previews[0].lines();
        // The printed header joins its cells with " | " and calls the report 现金流水帐, not the
        // window's 钱流明细帐.
        QCOMPARE(lines.first(), QStringLiteral("顺达商行现金流水帐 | 日期：2026-3-1 至 2026-3-10"));
        // The balance line of the printout carries the page count, 2 for this data.
        QVERIFY(lines.contains(QStringLiteral("现金余额：880.00 | 页数：2")));
        QCOMPARE(b.dialogs.messages.first(), QStringLiteral("抱歉,您还没有安装打印机."));
        const QString text = pdfText(out.fileName);
        QVERIFY2(text.contains(QStringLiteral("顺达商行现金流水帐")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("现金余额：880.00")));
    }

    // The bank's ledger, or one account's, says so on paper: its title and
    // its balance line name the account, not the cash.
    void printedBankLedgerNamesItsAccount()
    {
        LedgerBook b;
        int basic = 0;
        // add returns an empty string on success and writes the new account's id into basic.
        QVERIFY(BankAccounts::add(b.book.db(), QStringLiteral("工行基本户"), &basic).isEmpty());
        Tfmstats_xjlsz w(b.ctx);
        w.setAccount(LedgerAccount::Bank);
        QVERIFY(w.refresh());
        QStringList lines = w.printDocument().lines();
        QVERIFY2(lines.first().startsWith(QStringLiteral("顺达商行银行存款流水帐 | ")),
                 qPrintable(lines.first()));
        QVERIFY(lines.last().startsWith(QStringLiteral("银行存款余额：")));
        // Narrowing to one account makes the printed title and balance line use the account's name
        // instead of 银行存款.
        w.setBankAccount(basic);
        QVERIFY(w.refresh());
        lines = w.printDocument().lines();
        QVERIFY2(lines.first().startsWith(QStringLiteral("顺达商行工行基本户流水帐 | ")),
                 qPrintable(lines.first()));
        QVERIFY2(lines.last().startsWith(QStringLiteral("工行基本户余额：")), qPrintable(lines.last()));
    }

    void printerFailureIsSaid()
    {
        LedgerBook b;
        FakePrintOutput out;
        // A printer is reported but printing fails: exactly one print attempt is recorded and the
        // failure message is the only one shown.
        out.printerInstalled = true;
        out.printWorks = false;
        Tfmstats_xjlsz w(b.ctx);
        out.onPreview = [](Tfmprintview &p) { p.printAction(); };
        w.print();
        QCOMPARE(out.printed.size(), 1);
        QCOMPARE(b.dialogs.messages, QStringList{QStringLiteral("无法打印,请确认打印机是否已经准备好")});
    }

    void exportsWhatItShows()
    {
        LedgerBook b;
        fillMarch(b);
        QTemporaryDir dir;
        FakePrintOutput out;
        out.fileName = dir.filePath(QStringLiteral("ledger.csv"));
        Tfmstats_xjlsz w(b.ctx);
        child<QPushButton>(&w, "btn_export")->click();
        QFile f(out.fileName);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(f.readAll().mid(3)).trimmed().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], w.title());
        QCOMPARE(
            lines[2],
            QStringLiteral("XF20260301001,2026-3-1,办公用品,现金支出,qorvu-超级管理员,-20.00,970.00,备注"));
        // The footer puts the count in the first column and the balance label and value in the
        // last two.
        QCOMPARE(lines[5], QStringLiteral("记录总数：3,,,,,现金余额：,880.00"));
        // Cancelling the chooser writes nothing.
        out.fileName.clear();
        b.dialogs.messages.clear();
        // With an empty file name the export writes nothing and shows no message.
        w.exportList();
        QVERIFY(b.dialogs.messages.isEmpty());
    }

    // A long company name wraps in the title; the windows keep a width that
    // fits the screen, their buttons in reach.
    void longCompanyNameKeepsTheWindowsOnScreen_data()
    {
        QTest::addColumn<QString>("name");
        // Three hundred characters with no space to break at, in Latin and in Chinese, test
        // wrapping of the title.
        QTest::newRow("one long word") << QString(300, u'W');
        QTest::newRow("Chinese") << QString(300, QChar(0x987A));
    }
    void longCompanyNameKeepsTheWindowsOnScreen()
    {
        QFETCH(QString, name);
        LedgerBook b;
        b.state.companyName = name;
        Tfmstats_xjlsz ledger(b.ctx);
        Tfmstats_xjrj dayBook(b.ctx);
        Tfmstats_syb_mx list(b.ctx);
        list.setTitle(name + QStringLiteral("明细帐"));
        for (QWidget *w : std::initializer_list<QWidget *>{&ledger, &dayBook, &list}) {
            w->show();
            // Both the minimum size hint and the actual width after show must stay within 1280
            // pixels.
            QVERIFY2(w->minimumSizeHint().width() <= 1280,
                     qPrintable(w->objectName() + u' ' + QString::number(w->minimumSizeHint().width())));
            QVERIFY2(w->width() <= 1280, qPrintable(w->objectName() + u' ' + QString::number(w->width())));
        }
        QVERIFY(ledger.title().startsWith(name));
    }

    void voucherDetailList()
    {
        LedgerBook b;
        const qint64 key = b.post(QStringLiteral("2026-3-2"), QStringLiteral("XF20260302001"),
                                  QStringLiteral("-20"), QStringLiteral("950"));
        // An empty list: openVoucher returns false and says 没有单据可以查看.
        Tfmstats_syb_mx empty(b.ctx);
        empty.load();
        QVERIFY(!empty.openVoucher());
        QCOMPARE(b.dialogs.lastMessage(), QStringLiteral("没有单据可以查看"));

        // The second row is marked reversed with hr 1, so its amount cell (column 3) is red.
        b.book.db().exec(QStringLiteral("insert into customer_syb_mx(idate,djno,zy,je) values "
                                        "('2026-3-2','XF20260302001','办公用品',-20),"
                                        "('2026-3-1','QT20260301001','货款',100.5)"));
        b.book.db().exec(QStringLiteral("update customer_syb_mx set hr=1 where djno='QT20260301001'"));
        Tfmstats_syb_mx w(b.ctx);
        w.setWindowTitle(QStringLiteral("现金日记 - 明细帐"));
        w.setTitle(QStringLiteral("顺达商行2026-3-1 至 2026-3-2现金日记     办公用品 明细帐"));
        w.setRangeVisible(false);
        w.load();
        QCOMPARE(child<QLabel>(&w, "lbl_count")->text(), QStringLiteral("记录总数：2"));
        QCOMPARE(w.rows().size(), 2);
        QCOMPARE(w.rows()[0].number, QStringLiteral("XF20260302001"));
        QCOMPARE(w.list()->item(1, 3)->foreground().color(), QColor(Qt::red));
        // The first row opens its voucher's key; the second row's QT20260301001 has no customer_lc
        // voucher, so it opens nothing.
        QVERIFY(w.openVoucher());
        QCOMPARE(b.opened, QList<qint64>{key});
        w.list()->selectRow(1);
        QVERIFY(!w.openVoucher()); // its voucher is gone
        QCOMPARE(w.printDocument().lines(),
                 (QStringList{QStringLiteral("顺达商行2026-3-1 至 2026-3-2现金日记     办公用品 明细帐"),
                              QStringLiteral("日期 | 单据编号 | 摘要 | 金额"),
                              QStringLiteral("2026-3-2 | XF20260302001 | 办公用品 | -20.00"),
                              QStringLiteral("2026-3-1 | QT20260301001 | 货款 | 100.50"),
                              QStringLiteral("页数：1")}));
        // Exported with its total; the reversed line is left out of the sum.
        QTemporaryDir dir;
        FakePrintOutput out;
        out.fileName = dir.filePath(QStringLiteral("detail.csv"));
        w.exportList();
        QFile f(out.fileName);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(f.readAll().mid(3)).trimmed().split(QStringLiteral("\r\n"));
        // The sum is -20.00 because the reversed 100.50 is left out, while the count still says 2.
        QCOMPARE(lines.last(), QStringLiteral("记录总数：2,,合计,-20.00"));
    }
};

QTEST_MAIN(TstLedger)
#include "tst_ledger.moc"
