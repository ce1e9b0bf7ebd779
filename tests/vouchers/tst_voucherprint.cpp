/*
 * Tests printing: VoucherPrint::build turns a voucher, a date text, its grid total and the print
 * facts into a banded report, and layoutReport places that report on pages. The layout tests
 * compare laid-out text lines, page counts, piece positions and fonts for each set of print
 * options. The storage tests save and reload print settings and extra lines, and use a failing
 * trigger to show that a save that breaks midway leaves the stored rows as they were.
 */
#include <QTest>

#include "store/database.h"
#include "support/failingtrigger.h"
#include "support/testbook.h"
#include "vouchers/voucherprint.h"
#include "voucherfixture.h"

using namespace VoucherFixture;

namespace {

// Fixed company details plus two extra lines. on switches all seven options together; formLines
// then sets each one from its letters.
VoucherPrintFacts facts(bool on)
{
    VoucherPrintFacts f;
    f.companyName = QStringLiteral("顺达商行");
    f.phone = QStringLiteral("0571-1234567");
    f.address = QStringLiteral("杭州市文三路1号");
    VoucherPrintSettings &s = f.settings;
    s.number = s.date = s.partner = s.handler = s.address = s.phone = s.extra = on;
    f.extraLines = {QStringLiteral("保修一年"), QStringLiteral("谢谢惠顾")};
    return f;
}

Voucher income()
{
    // Two lines, 70 + 30 = 100, with 60 paid, which prints as the 收款金额 line.
    return withPartner(VoucherKind::Income, QDate(2026, 3, 10), QStringLiteral("QT20260310001"),
                       QStringLiteral("甲公司"), QStringLiteral("30"), QStringLiteral("现金"),
                       QStringLiteral("60"), {{"销售收入", 40, "70", "发票"}, {"服务收入", 41, "30"}});
}

} // namespace

class TstVoucherPrint : public QObject {
    Q_OBJECT
private slots:
    // The printed lines for each option set, as the report engine lays them out.
    void formLines_data()
    {
        // The letters n, d, p, j, a, h and t switch on number, date, partner, handler, address,
        // phone and extra lines.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("options"); // letters of the options that are on
        QTest::addColumn<QStringList>("lines");
        const QString head = QStringLiteral("收入项目名称 | 金额 | 备注");
        const QStringList table{head, QStringLiteral("销售收入 | 70.00 | 发票"),
                                QStringLiteral("服务收入 | 30.00"), QStringLiteral("【合计】 | 100.00")};
        // The total, 100, in capitals. The paid 60 is printed with its capitals in brackets on the
        // amount line.
        const QString caps = QStringLiteral("合计金额大写：壹佰圆");
        QStringList allOff{QStringLiteral("顺达商行收入单")};
        // With every option off, the amount line keeps its trailing spaces where the handler would
        // go.
        allOff << table << caps << QStringLiteral("收款金额：60.00 元(陆拾圆)   ");
        QTest::newRow("income, every option off") << int(VoucherKind::Income) << QString() << allOff;

        // Partner and date share one line; the number follows on its own line, indented.
        QStringList allOn{QStringLiteral("顺达商行收入单"),
                          QStringLiteral("付款单位：甲公司  日期：2026-03-10"),
                          QStringLiteral("  单据编号：QT20260310001")};
        allOn << table << caps << QStringLiteral("收款金额：60.00 元(陆拾圆)   经手人：qorvu-超级管理员  ")
              << QStringLiteral("地址：杭州市文三路1号   电话：0571-1234567") << QStringLiteral("保修一年")
              << QStringLiteral("谢谢惠顾");
        QTest::newRow("income, every option on")
            << int(VoucherKind::Income) << QStringLiteral("ndpjaht") << allOn;

        QStringList addressOnly{QStringLiteral("顺达商行收入单")};
        // With only the address on, the line still ends with the gap that would separate the
        // phone.
        addressOnly << table << caps << QStringLiteral("收款金额：60.00 元(陆拾圆)   ")
                    << QStringLiteral("地址：杭州市文三路1号   ");
        QTest::newRow("only the address") << int(VoucherKind::Income) << QStringLiteral("a") << addressOnly;

        QStringList phoneOnly{QStringLiteral("顺达商行收入单")};
        phoneOnly << table << caps << QStringLiteral("收款金额：60.00 元(陆拾圆)   ")
                  << QStringLiteral("电话：0571-1234567");
        QTest::newRow("only the telephone") << int(VoucherKind::Income) << QStringLiteral("h") << phoneOnly;

        // A cash expense prints no partner and no amount line even with p and j on, so the
        // handler, which rides on the amount line, is not printed either.
        QStringList expense{
            QStringLiteral("顺达商行现金支出单"),        QStringLiteral("  日期：2026-03-10"),
            QStringLiteral("  单据编号：QT20260310001"), QStringLiteral("费用项目名称 | 金额 | 备注"),
            QStringLiteral("销售收入 | 70.00 | 发票"),   QStringLiteral("服务收入 | 30.00"),
            QStringLiteral("【合计】 | 100.00"),         caps};
        QTest::newRow("cash expense: no partner, no amount line")
            << int(VoucherKind::CashExpense) << QStringLiteral("ndpj") << expense;
    }
    void formLines()
    {
        QFETCH(int, kind);
        QFETCH(QString, options);
        QFETCH(QStringList, lines);
        Voucher v = income();
        v.kind = VoucherKind(kind);
        VoucherPrintFacts f = facts(false);
        VoucherPrintSettings &s = f.settings;
        s.number = options.contains(u'n');
        s.date = options.contains(u'd');
        s.partner = options.contains(u'p');
        s.handler = options.contains(u'j');
        s.address = options.contains(u'a');
        s.phone = options.contains(u'h');
        s.extra = options.contains(u't');
        // The date is passed as separate text, and the total comes from gridTotal.
        const ReportDocument doc =
            layoutReport(VoucherPrint::build(v, QStringLiteral("2026-03-10"), v.gridTotal(), f));
        QCOMPARE(doc.pages.size(), 1);
        QCOMPARE(doc.lines(), lines);
    }

    // With every option off the pieces line stays as an empty line between
    // the title and the table.
    void emptyPiecesLineKeepsItsPlace()
    {
        const Voucher v = income();
        const BandedReport r = VoucherPrint::build(v, QString(), v.gridTotal(), facts(false));
        const ReportDocument doc = layoutReport(r);
        const ReportPiece &title = doc.pages[0].pieces[0];
        const ReportPiece &heading = doc.pages[0].pieces[1];
        QCOMPARE(title.font, ReportFont::Title);
        QCOMPARE(title.align & Qt::AlignHCenter, Qt::AlignHCenter);
        // The heading's top is the title's bottom plus one lineMm, so the empty line still takes
        // one line's height.
        QCOMPARE(heading.rect.top(), title.rect.bottom() + r.lineMm);
    }

    // Page, margins and the table's columns: 125 : 30 : 45 of the printable width.
    void pageAndColumns()
    {
        // The printable width is the paper's 125 minus 5 left and 20 right, which is 100. That
        // makes the columns 62.5, 15 and 22.5, and the last column ends at 105. The top margin of
        // 12 places the title.
        VoucherPrintFacts f = facts(true);
        f.settings.left = 5;
        f.settings.right = 20;
        f.settings.top = 12;
        const Voucher v = income();
        const BandedReport r = VoucherPrint::build(v, QString(), v.gridTotal(), f);
        QCOMPARE(r.pageMm, QSizeF(125, 160));
        const ReportDocument doc = layoutReport(r);
        QList<ReportPiece> headings;
        // Picks out the three column headings by exact text and bold font.
        for (const ReportPiece &p : doc.pages[0].pieces)
            if (QStringList{"收入项目名称", "金额", "备注"}.contains(p.text) && p.font == ReportFont::Bold)
                headings << p;
        QCOMPARE(headings.size(), 3);
        QCOMPARE(headings[0].rect.left(), 5.0);
        QCOMPARE(headings[0].rect.width(), 100.0 * 125 / 200);
        QCOMPARE(headings[1].rect.width(), 100.0 * 30 / 200);
        QCOMPARE(headings[2].rect.right(), 105.0);
        QCOMPARE(headings[1].align & Qt::AlignHCenter, Qt::AlignHCenter);
        QCOMPARE(doc.pages[0].pieces[0].rect.top(), 12.0);
    }

    // A transfer lists receiving accounts and has no amount line.
    void transferForm()
    {
        // Each row prints its receiving account: 银行存款→现金 500 prints 现金. The total is 520.
        const Voucher v = transfer(QDate(2026, 3, 10), QStringLiteral("TX20260310001"),
                                   {{"银行存款", "现金", "500", "备用金"}, {"现金", "银行存款", "20"}});
        const ReportDocument doc =
            layoutReport(VoucherPrint::build(v, QStringLiteral("2026-03-10"), v.gridTotal(), facts(false)));
        QCOMPARE(
            doc.lines(),
            (QStringList{QStringLiteral("顺达商行提现转帐"), QStringLiteral("收款帐户名称 | 金额 | 备注"),
                         QStringLiteral("现金 | 500.00 | 备用金"), QStringLiteral("银行存款 | 20.00"),
                         QStringLiteral("【合计】 | 520.00"), QStringLiteral("合计金额大写：伍佰贰拾圆")}));
    }

    // More extra lines than a page holds go on to a second page, the page
    // numbering follows.
    void longFormFlowsOntoPages()
    {
        // Forty-two extra lines do not fit on one page. Page 2 is numbered 2 and carries the last
        // line.
        VoucherPrintFacts f = facts(true);
        for (int i = 0; i < 40; ++i)
            f.extraLines << QStringLiteral("条款%1").arg(i);
        const Voucher v = income();
        const ReportDocument doc = layoutReport(VoucherPrint::build(v, QString(), v.gridTotal(), f));
        QCOMPARE(doc.pages.size(), 2);
        QCOMPARE(doc.pages[1].number, 2);
        QVERIFY(doc.pages[1].lines().contains(QStringLiteral("条款39")));
    }

    // Values saved, including a fractional paper width, come back as saved. date was never changed
    // and reads back as its default, true.
    void settingsRoundTrip()
    {
        TestBook book;
        VoucherPrintSettings s;
        s.number = false;
        s.extra = true;
        s.paperWidth = 125.5;
        s.top = 3;
        s.right = 7;
        VoucherPrint::saveSettings(book.db(), s);
        const VoucherPrintSettings r = VoucherPrint::loadSettings(book.db());
        QCOMPARE(r.number, false);
        QCOMPARE(r.date, true);
        QCOMPARE(r.extra, true);
        QCOMPARE(r.paperWidth, 125.5);
        QCOMPARE(r.top, 3);
        QCOMPARE(r.right, 7);
    }

    // Saving the settings fails midway: nothing of it is kept.
    void settingsSaveIsAllOrNothing()
    {
        TestBook book;
        const auto before = dump(book.db(), QStringLiteral("select * from customer_prtset"));
        // The trigger fails the update of paperwidth partway through the save. The table must
        // still match the earlier dump, so the columns written before it are undone too.
        failingTrigger(book.db(), QStringLiteral("boom"), QStringLiteral("before update of paperwidth"),
                       QStringLiteral("customer_prtset"));
        VoucherPrintSettings s;
        s.number = false;
        s.date = false;
        QVERIFY_THROWS_EXCEPTION(DbError, VoucherPrint::saveSettings(book.db(), s));
        QCOMPARE(dump(book.db(), QStringLiteral("select * from customer_prtset")), before);
    }

    void extraLinesReplaceAllOrNothing()
    {
        TestBook book;
        VoucherPrint::saveExtraLines(book.db(), {QStringLiteral("一"), QStringLiteral("二")});
        // Each save replaces the whole list in the given order, which the second save reverses.
        VoucherPrint::saveExtraLines(book.db(), {QStringLiteral("二"), QStringLiteral("一")});
        QCOMPARE(VoucherPrint::loadExtraLines(book.db()), (QStringList{"二", "一"}));
        // Inserting '坏', the second line, fails after '三' was written. The old list must come
        // back, so the delete and the first insert are undone as well.
        failingTrigger(book.db(), QStringLiteral("boom"), QStringLiteral("before insert"),
                       QStringLiteral("customer_prtsm"), QStringLiteral("new.cont='坏'"));
        QVERIFY_THROWS_EXCEPTION(
            DbError, VoucherPrint::saveExtraLines(book.db(), {QStringLiteral("三"), QStringLiteral("坏")}));
        QCOMPARE(VoucherPrint::loadExtraLines(book.db()), (QStringList{"二", "一"}));
    }
};

QTEST_GUILESS_MAIN(TstVoucherPrint)
#include "tst_voucherprint.moc"
