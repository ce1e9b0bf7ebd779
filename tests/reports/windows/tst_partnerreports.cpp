/*
 * Tests the partner reports: the reconciliation window with its shared sort order, the progress
 * window, the per-partner detail ledger, the cash and bank day book with its drill-down, the
 * partner search and picking, and receiving payment from the reconciliation list. Book adds
 * partners through PartnerStore and writes ledger rows straight into customer_lsz_wlfx. It
 * replaces the static runners of the voucher window, the detail ledger and the day book's detail
 * list, so windows that would run modally are handed to test lambdas instead; its destructor
 * resets all three so no lambda outlives the Book it captures.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "masterdata/partners.h"
#include "masterdata/windows/tfminputwldw.h"
#include "masterdata/windows/tfmwldw.h"
#include "masterdata/windows/tfmwldwsearch.h"
#include "reports/windows/tfmstats_syb_mx.h"
#include "reports/windows/tfmstats_wlfx.h"
#include "reports/windows/tfmstats_wlfx_mx.h"
#include "reports/windows/tfmstats_xjrj.h"
#include "reports/windows/tfmstatsing.h"
#include "support/bookcontext.h"
#include "support/fakeprintoutput.h"
#include "users/windows/tfmbm.h"
#include "vouchers/windows/voucherwindow.h"
#include "store/settings.h"
#include "vouchers/bankaccounts.h"
#include "vouchers/windows/voucherwindows.h"

namespace {
// A company with a period from 2026-3-1, today 2026-3-10, limits 1000 and 500.
struct Book : BookContext {
    // Keys of the vouchers opened through the voucher window runner, in order.
    QList<qint64> opened;
    PartnerStore store{book.db()};
    Book()
    {
        state.companyName = QStringLiteral("顺达商行");
        state.periodStart = QDate(2026, 3, 1);
        Settings(book.db()).set(QStringLiteral("lastjc"), QStringLiteral("2026-3-1"));
        // Money::parse returns an optional that is dereferenced directly; these literals always
        // parse. The limits decide which reconciliation rows are bold.
        state.receivableLimit = *Money::parse(u"1000");
        state.payableLimit = *Money::parse(u"500");
        ctx.today = [] { return QDate(2026, 3, 10); };
        VoucherWindows::setModalRunner([this](VoucherWindow &w) { opened << w.key(); });
    }
    ~Book()
    {
        VoucherWindows::setModalRunner({});
        Tfmstats_wlfx_mx::setRunner({});
        Tfmstats_xjrj::setDetailRunner({});
    }
    // Returns the id addPartner assigns, which the ledger rows store as text in wldwid.
    int partner(const QString &name, const QString &code, const QString &phone = {})
    {
        return store.addPartner("22", PartnerDetails{name, code, phone, "", "王", "", "", "", "男"},
                                QDate(2026, 3, 1));
    }
    // j is the debit, d the credit and ye the running balance; showdate repeats the date and a
    // nonzero hr marks the row reversed.
    void ledger(int id, const QString &date, const QString &number, double j, double d, double ye, int hr = 0)
    {
        book.db().exec("insert into customer_lsz_wlfx(idate,djno,zy,j,d,ye,showdate,wldwid,hr) "
                       "values(?,?,'收入：销售收入',?,?,?,?,?,?)",
                       {date, number, j, d, ye, date, QString::number(id), hr});
    }
    // Inserts a customer_lc voucher dated 3-5 with the given number so a window can find its key
    // from a ledger row's number; the kind defaults to 收入单.
    qint64 voucher(const QString &number, const QString &kind = QStringLiteral("收入单"))
    {
        book.db().exec("insert into customer_lc(日期,单据编号,单据类型,说明,经手人,d_data,d_id,pro) "
                       "values('2026-3-5',?,?,'x','qorvu-超级管理员','销售收入↑10↑↓','40|','zs')",
                       {number, kind});
        return book.db().lastInsertId();
    }
};

// Collects the display text of column c for every row of a model.
QStringList column(QAbstractItemModel *m, int c)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}
} // namespace

class TestPartnerReports : public QObject {
    Q_OBJECT
private slots:
    void reconciliationWindow()
    {
        Book b;
        const int big = b.partner("大客户", "A1");
        const int supplier = b.partner("供应商", "A2");
        const int even = b.partner("持平户", "A3");
        // Balances of 1000 receivable, 499.99 payable and zero, to test the limits and the hiding
        // of zero rows.
        b.ledger(big, "2026-3-2", "QT1", 1000, 0, 1000);
        b.ledger(supplier, "2026-3-2", "YF1", 0, 499.99, -499.99);
        b.ledger(even, "2026-3-2", "QT2", 20, 20, 0);
        Tfmstats_wlfx w(b.ctx);
        QVERIFY(w.progressSteps() >= 2);
        // The zero-balance partner is hidden by default, so only two rows show.
        QCOMPARE(column(w.model(), 0), (QStringList{"大客户", "供应商"}));
        QCOMPARE(w.receivableText(), QString("应收款合计：1,000.00"));
        QCOMPARE(w.payableText(), QString("应付款合计：499.99"));
        QCOMPARE(w.countText(), QString("记录总数：2"));
        // Bold at exactly the receivable limit, not a fen under the payable one.
        QVERIFY(w.model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!w.model()->index(1, 0).data(Qt::FontRole).isValid());
        w.hideZeroBox()->setChecked(false);
        QCOMPARE(w.countText(), QString("记录总数：3"));
        // customer_wlz holds the even partner with receivable plus payable equal to 0.
        QCOMPARE(
            b.book.db()
                .selectOne("select 应收款+应付款 s from customer_wlz where wldwid=?", {QString::number(even)})
                .number("s"),
            0.0);

        // The clause is shared by the headings and survives the window.
        Reconciliation::SortOrder::shared().reset();
        QHeaderView *h = w.view()->horizontalHeader();
        emit h->sectionClicked(1);
        QCOMPARE(column(w.model(), 0), (QStringList{"大客户", "供应商", "持平户"}));
        // Clicking the 应付款 heading sorts ascending, a second click descending; after refresh the
        // shared clause still reads " order by 应付款 desc".
        emit h->sectionClicked(2);
        QCOMPARE(column(w.model(), 0).first(), QString("大客户")); // 应付款 ascending
        emit h->sectionClicked(2);
        QCOMPARE(column(w.model(), 0).first(), QString("供应商"));
        QVERIFY(w.refresh());
        QCOMPARE(Reconciliation::SortOrder::shared().clause(), QString(" order by 应付款 desc"));
        Reconciliation::SortOrder::shared().reset();
    }

    void progressWindowCannotBeClosedWhileRunning()
    {
        Tfmstatsing p;
        p.start();
        // 30 of 120 is 25 %.
        p.setProgress(30, 120);
        QCOMPARE(p.percentText(), QString("25 %"));
        // Closing is ignored while running; only finish hides the window.
        p.close();
        QVERIFY(p.isVisible());
        p.finish();
        QVERIFY(!p.isVisible());
    }

    // The ledger opens on the rows of the dates its title and fields show.
    void detailLedgerRowsMatchItsDates()
    {
        Book b;
        const int id = b.partner("大客户", "A1");
        // QT0 is before the period, QT1 is reversed (hr 1), and QT2 closes the balance at 120.
        b.ledger(id, "2026-2-10", "QT0", 100, 0, 100);
        b.ledger(id, "2026-3-2", "QT1", 50, 0, 150, 1);
        b.ledger(id, "2026-3-4", "QT2", 0, 30, 120);
        const qint64 key = b.voucher("QT2");
        QStringList titles;
        int rowsFirst = -1;
        // The runner receives the detail window instead of a modal run, so all checks on it happen
        // inside this lambda and are read back afterwards.
        Tfmstats_wlfx_mx::setRunner([&](Tfmstats_wlfx_mx &mx) {
            rowsFirst = int(mx.rows().size());
            titles << mx.title();
            QCOMPARE(mx.startDate(), QDate(2026, 3, 1));
            QCOMPARE(mx.endDate(), QDate(2026, 3, 10));
            QCOMPARE(mx.list()->item(0, 1)->text(), QString("QT1"));
            QCOMPARE(mx.list()->item(0, 0)->foreground().color(), QColor(Qt::red));
            QCOMPARE(mx.list()->item(1, 0)->foreground().color(), QColor(Qt::black));
            QVERIFY(mx.refresh());
            titles << QString::number(mx.rows().size());
            // The current row is QT2, whose voucher key is the one expected in opened.
            QVERIFY(mx.openVoucher()); // the current row is the last one
            // showAll moves the start back to the earliest row, 2026-2-10, which brings QT0 in for
            // three rows.
            mx.showAll();
            titles << mx.title() << QString::number(mx.rows().size());
            mx.setRange(QDate(2026, 3, 1), QDate(2026, 3, 10));
            QVERIFY(mx.refresh());
            // Back on 3-1 to 3-10 the choice is 本月 again.
            titles << mx.periodChoice();
            const ReportDocument doc = mx.printDocument();
            QVERIFY(doc.lines().contains("日期 | 单据编号 | 摘要 | 借 | 贷 | 应收余额"));
            QVERIFY(doc.lines().contains("2026-3-4 | QT2 | 收入：销售收入 | 0.00 | 30.00 | 120.00"));
        });
        Tfmstats_wlfx w(b.ctx);
        w.openDetail();
        QCOMPARE(rowsFirst, 2);
        QCOMPARE(titles, (QStringList{"大客户 2026-3-1 至 2026-3-10 往来明细帐", "2",
                                      "大客户 2026-2-10 至 2026-3-10 往来明细帐", "3", "本月"}));
        QCOMPARE(b.opened, QList<qint64>{key});
    }

    void detailWithoutRowsSaysSo()
    {
        Book b;
        Tfmstats_wlfx w(b.ctx);
        w.openDetail();
        QCOMPARE(b.dialogs.lastMessage(), QString("没有记录可以查询"));
    }

    void showAllWithoutRowsFallsToTheEarliestDate()
    {
        Book b;
        const int id = b.partner("新户", "N1");
        Tfmstats_wlfx_mx mx(b.ctx, "新户", QString::number(id), QDate(2026, 3, 1), QDate(2026, 3, 10));
        mx.showAll();
        // With no rows, showAll sets the start to 100-1-1 and keeps the end.
        QCOMPARE(mx.startDate(), QDate(100, 1, 1));
        QCOMPARE(mx.endDate(), QDate(2026, 3, 10));
    }

    void reconciliationExportReadBack()
    {
        Book b;
        // A name with a double quote is written quoted, with the quote doubled, and amounts with
        // two decimals.
        b.ledger(b.partner("甲\"号", "A1"), "2026-3-2", "QT1", 1234.5, 0, 1234.5);
        b.ledger(b.partner("乙", "A2"), "2026-3-2", "YF1", 0, 20, -20);
        QTemporaryDir dir;
        FakePrintOutput out;
        Tfmstats_wlfx w(b.ctx);
        out.fileName = dir.filePath("对帐.csv");
        w.exportList();
        QFile csv(out.fileName);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        // The CSV starts with the UTF-8 byte order mark.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString text = QString::fromUtf8(bytes);
        QVERIFY(text.contains("\"甲\"\"号\",1234.50,0.00"));
        QVERIFY(text.contains("合计,1234.50,20.00"));

        out.fileName = dir.filePath("对帐.xlsx");
        w.exportList();
        // The xlsx is read back with python3 and openpyxl; either one missing skips the rest
        // rather than failing.
        if (!QFile::exists("/usr/bin/python3"))
            QSKIP("python3 is not installed");
        QProcess p;
        p.start("/usr/bin/python3", {"-c",
                                     "import sys, openpyxl\n"
                                     "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                     "for row in ws.iter_rows(values_only=True):\n"
                                     "    print('|'.join('' if v is None else str(v) for v in row))\n",
                                     out.fileName});
        QVERIFY(p.waitForFinished(30000));
        if (p.exitCode() != 0)
            QSKIP("openpyxl is not installed");
        const QString rows = QString::fromUtf8(p.readAllStandardOutput());
        // Cells hold numbers, not formatted text, so 1234.50 reads back as 1234.5 and 0.00 as 0.
        QVERIFY2(rows.contains("甲\"号|1234.5|0"), qPrintable(rows));
        QVERIFY2(rows.contains("乙|0|20"), qPrintable(rows));
    }

    void cashJournalWindow()
    {
        Book b;
        Database &db = b.book.db();
        auto cash = [&](const QString &date, const QString &no, const QString &kind, double amount) {
            db.exec(
                "insert into customer_lsz_xj(录入时间,客户名称,收支种类,金额,余额,类别,操作员,单据编号,摘要) "
                "values(?,'-',?,?,0,'现金','qorvu-超级管理员',?,?)",
                {date, kind, amount, no, "摘要" + no});
        };
        cash("2026-3-10", "QT1", "其它收入", 150);
        // The customer_lsz_total row files QT1 under 销售收入, which is the label the day book shows,
        // not the cash row's 其它收入.
        db.exec("insert into customer_lsz_total(录入时间,收支种类,金额,单据编号,kmid) "
                "values('2026-3-10','销售收入',150,'QT1','40')");
        // TX1 is on 3-9, so it is out of today's totals until the cursor moves back a day.
        cash("2026-3-9", "TX1", "提现转帐", -80);
        const qint64 key = b.voucher("QT1");
        Tfmstats_xjrj w(b.ctx);
        QCOMPARE(w.title(), QString("顺达商行2026-3-10现金日记       经手人：全部"));
        QCOMPARE(w.receiptsText() + w.paymentsText() + w.cashText(),
                 QString("收入合计:150.00支出合计:0.00收支差额:150.00"));
        // Row 0 is a heading, which openDetail(0) refuses; row 1 is the income line, its amount in
        // green.
        QCOMPARE(w.grid()->rowCount(), 3);
        QCOMPARE(w.grid()->item(1, 0)->text(), QString("销售收入"));
        QCOMPARE(w.grid()->item(1, 1)->foreground().color(), QColor(0, 128, 0));
        QCOMPARE(w.grid()->item(2, 0)->foreground().color(), QColor(Qt::red));

        // dayForward does not go past today, so the cursor stays on 3-10.
        w.dayForward(); // nothing after today
        QCOMPARE(w.cursor(), QDate(2026, 3, 10));
        w.dayBack();
        QCOMPARE(w.cursor(), QDate(2026, 3, 9));
        // The -80 transfer counts as a payment of 80.00.
        QCOMPARE(w.paymentsText(), QString("支出合计:80.00"));
        QCOMPARE(w.lines().last().label, QString("提现转帐"));
        // Returns the cursor to today for the drill-down and print checks.
        w.today();

        QStringList seen;
        Tfmstats_xjrj::setDetailRunner([&](Tfmstats_syb_mx &list) {
            seen << list.windowTitle() << list.title() << QString::number(list.rows().size());
            QVERIFY(list.openVoucher());
        });
        QVERIFY(!w.openDetail(0)); // the heading
        QVERIFY(w.openDetail(1));
        QCOMPARE(seen, (QStringList{"现金日记 - 明细帐",
                                    "顺达商行2026-3-10现金日记     销售收入 明细帐    经手人：全部", "1"}));
        QCOMPARE(b.opened, QList<qint64>{key});
        const QStringList printed = w.printDocument().lines();
        // mid(5) drops the five-character label of onHandText, so the printout must carry the same
        // on-hand figure.
        QVERIFY2(printed.contains("收入合计:150.00    支出合计:0.00    收支差额:150.00    现金余额:"
                                  + w.onHandText().mid(5)),
                 qPrintable(printed.join('\n')));
        QVERIFY(printed.contains("销售收入 | 150.00"));
    }

    // The same report over the bank, or one account of it.
    void bankDayBook()
    {
        Book b;
        Database &db = b.book.db();
        int basic = 0;
        QVERIFY(BankAccounts::add(db, "工行基本户", &basic).isEmpty());
        auto bank = [&](const QString &no, double amount, int account) {
            db.exec("insert into customer_lsz_bank(录入时间,客户名称,收支种类,金额,余额,类别,操作员,单据编号,"
                    "摘要,zhid) values('2026-3-10','-','提现转帐',?,0,'银行存款','qorvu-超级管理员',?,?,?)",
                    {amount, no, "摘要" + no, account});
        };
        bank("TX1", 300, basic);
        // TX2 belongs to account 25, not basic, so it counts in the whole bank (345) but not in
        // basic's view (300).
        bank("TX2", 45, 25);
        Tfmstats_xjrj w(b.ctx);
        const auto *accounts = w.findChild<QComboBox *>("cb_zh");
        QStringList choices;
        for (int i = 0; i < accounts->count(); ++i)
            choices << accounts->itemText(i).trimmed();
        QCOMPARE(choices, (QStringList{"现金", "银行存款", "银行存款（本户）", "工行基本户"}));
        // The day book starts on cash, where no rows exist today.
        QCOMPARE(w.receiptsText(), QString("收入合计:0.00"));

        w.setSource(LedgerAccount::Bank);
        QVERIFY(w.refresh());
        QCOMPARE(w.windowTitle(), QString("银行日记"));
        QCOMPARE(w.title(), QString("顺达商行2026-3-10银行日记       经手人：全部"));
        QCOMPARE(w.receiptsText(), QString("收入合计:345.00"));
        QVERIFY2(w.onHandText().startsWith("银行存款余额:"), qPrintable(w.onHandText()));

        w.setSource(LedgerAccount::Bank, basic);
        QVERIFY(w.refresh());
        QCOMPARE(w.title(), QString("顺达商行2026-3-10银行日记（工行基本户）       经手人：全部"));
        QCOMPARE(w.receiptsText(), QString("收入合计:300.00"));
        QStringList seen;
        Tfmstats_xjrj::setDetailRunner([&](Tfmstats_syb_mx &list) {
            seen << list.windowTitle() << QString::number(list.rows().size());
        });
        QVERIFY(w.openDetail(1));
        QCOMPARE(seen, (QStringList{"银行日记 - 明细帐", "1"}));
    }

    void partnerSearchWindow()
    {
        Book b;
        const int hq = b.partner("华强电子", "HQ01", "0755-8888 1234");
        b.partner("王府井", "WF01", "010-6512");
        QList<int> ledgers;
        // The callback gets the partner's id when a hit is activated outside picking mode.
        Tfmwldwsearch s(b.ctx, nullptr, [&](int id, const QString &) { ledgers << id; });
        QVERIFY(s.isExact());
        // The search is exact by default, and an empty code is refused with a message.
        QVERIFY(!s.search());
        QCOMPARE(b.dialogs.lastMessage(), QString("请输入往来单位编号"));
        s.setCode("ZZ");
        QVERIFY(!s.search());
        QCOMPARE(b.dialogs.lastMessage(), QString("没有找到编号中的往来单位"));
        QVERIFY(!s.onResults());
        s.setExact(false);
        // A fuzzy search on a part of the phone matches only the first partner.
        s.setFuzzy(PartnerFuzzy{"8888", {}, {}, {}, {}});
        QVERIFY(s.search());
        QVERIFY(s.onResults());
        QCOMPARE(s.countText(), QString("记录总数：1"));
        s.activate(0); // not picking: the ledger
        QCOMPARE(ledgers, QList<int>{hq});

        // "修改" to another partner's code is refused; its own code passes.
        s.setModalRunner([](QDialog &d) {
            auto &in = static_cast<Tfminputwldw &>(d);
            PartnerDetails x = in.details();
            x.code = "WF01";
            in.setDetails(x);
            return int(QDialog::Accepted);
        });
        s.changeCurrent();
        QCOMPARE(b.dialogs.lastMessage(), QString("编号不允许重复"));
        s.setModalRunner([](QDialog &d) {
            auto &in = static_cast<Tfminputwldw &>(d);
            PartnerDetails x = in.details();
            x.phone = "0755-0000";
            in.setDetails(x);
            return int(QDialog::Accepted);
        });
        s.changeCurrent();
        // After the phone change the search runs again and no longer matches "8888", while the
        // store holds the new phone.
        QCOMPARE(s.hits().size(), 0); // no longer matches "8888"
        QCOMPARE(b.store.details(hq).phone, QString("0755-0000"));
    }

    void pickingThroughTheSearch()
    {
        Book b;
        const int id = b.partner("华强电子", "HQ01", "0755-8888");
        Tfmbm names;
        Tfmwldw partners(b.ctx, &names);
        // An empty mode string puts the partner window in picking mode.
        partners.setMode(QString()); // picking
        partners.show();
        partners.loadTree();
        Tfmwldwsearch s(b.ctx, &partners, {});
        s.setCode("HQ01");
        QVERIFY(s.search());
        // Activating a hit while picking accepts both the search and the partner window, and the
        // tree's picked item is that partner.
        s.activate(0);
        QCOMPARE(s.result(), int(QDialog::Accepted));
        QCOMPARE(partners.result(), int(QDialog::Accepted));
        QCOMPARE(partners.pickedItem()->id, id);
    }

    // "收款" on a partner of the list opens an income voucher with the
    // partner and what it owes, and nothing else; posting it clears the row.
    void receiveOnTheSelectedPartner()
    {
        Book b;
        const int id = b.partner(QStringLiteral("甲公司"), QStringLiteral("JGS"));
        b.ledger(id, "2026-3-2", "QT1", 3456.78, 0, 3456.78);
        Tfmstats_wlfx w(b.ctx);
        // The list shows the receivable with a thousands separator.
        QCOMPARE(column(w.model(), 1), QStringList{"3,456.78"});
        QString partner, paid;
        VoucherWindows::setModalRunner([&](VoucherWindow &v) {
            partner = v.findChild<QLineEdit *>(QStringLiteral("edit_ghdw"))->text();
            paid = v.findChild<QLineEdit *>(QStringLiteral("edit_fkje"))->text();
            v.findChild<QComboBox *>(QStringLiteral("cbe_jsr"))->setCurrentIndex(0);
            // Answers the three-way question okAction asks with the first choice.
            b.dialogs.threeAskAnswers = {Dialogs::First};
            v.okAction();
        });
        w.setCurrentRow(0);
        w.findChild<QPushButton *>(QStringLiteral("btn_receive"))->click();
        QCOMPARE(partner, QStringLiteral("甲公司"));
        // The amount field holds the same sum without the separator.
        QCOMPARE(paid, QStringLiteral("3456.78"));
        QVERIFY2(b.dialogs.messages.isEmpty(), qPrintable(b.dialogs.lastMessage()));
        // Posting the receipt brings the partner's balance to zero, so its row is hidden and the
        // list is empty.
        QCOMPARE(column(w.model(), 1), QStringList());
        QCOMPARE(b.book.db().selectOne("select 说明 from customer_lc where 单据类型='收入单'").text("说明"),
                 QStringLiteral("收回欠款共3456.78元"));
    }
};

QTEST_MAIN(TestPartnerReports)
#include "tst_partnerreports.moc"
