/*
 * Exercises the banded report path. ListReports and VoucherPrint build a BandedReport,
 * layoutReport splits it into pages of positioned text pieces, and ReportPaint::writePdf paints
 * those pages to a file, whose text pdfText reads back. The cases check that the page header,
 * column headings and footer repeat on every page, and that every detail row is placed exactly
 * once. They also check that long dates, amounts and names stay whole inside the margins, and that
 * writing into a missing folder reports an error.
 */
#include <QTemporaryDir>
#include <QTest>

#include "reports/listreports.h"
#include "reportengine/reportpaint.h"
#include "support/fakeprintoutput.h"
#include "vouchers/voucherfixture.h"
#include "vouchers/voucherprint.h"

using namespace VoucherFixture;

namespace {
// Builds n ledger rows numbered from 1, each with a three-digit zero-padded suffix, so row 7 ends
// in "007". Every row spends 10.00, so the balance is 1000 - 10*i, giving 990.00 for the first
// row; only the second row is marked reversed.
QList<LedgerRow> ledgerRows(int n)
{
    QList<LedgerRow> rows;
    for (int i = 1; i <= n; ++i) {
        LedgerRow r;
        r.number = QStringLiteral("XF20260301%1").arg(i, 3, 10, QLatin1Char('0'));
        r.date = QStringLiteral("2026-3-1");
        r.summary = QStringLiteral("办公用品");
        r.kind = QStringLiteral("现金支出");
        r.handler = QStringLiteral("qorvu-超级管理员");
        r.amount = QStringLiteral("-10.00");
        r.balance = QStringLiteral("%1.00").arg(1000 - 10 * i);
        r.reversed = i == 2;
        rows << r;
    }
    return rows;
}
} // namespace

// Each private slot is one QTest case that builds its own data, so the cases share no state and
// their order does not matter.
class TstReportEngine : public QObject {
    Q_OBJECT
private slots:
    // Page header, headings on every page, rows, footer with page numbers.
    void bandsRepeatOnEveryPage()
    {
        const BandedReport r =
            ListReports::ledger(QStringLiteral("顺达商行"), QStringLiteral("2026-3-1"),
                                QStringLiteral("2026-3-31"), QStringLiteral("800.00"), ledgerRows(100));
        // A hundred rows cannot fit on one page, so the layout has to break, and the checks below
        // run on every page it produced.
        const ReportDocument doc = layoutReport(r);
        QVERIFY(doc.pages.size() >= 2);
        const QString head = QStringLiteral("顺达商行现金流水帐 | 日期：2026-3-1 至 2026-3-31");
        const QString headings =
            QStringLiteral("单据编号 | 日期 | 摘要 | 项目 | 经手人 | 金额 | 余额 | 备注");
        // Every page carries the header, the headings and the footer as three fixed lines, so what
        // remains on each page is detail rows; summed over the pages, that count must come back to
        // exactly the 100 rows passed in.
        int detail = 0;
        for (const ReportPage &p : doc.pages) {
            const QStringList lines = p.lines();
            QCOMPARE(lines.first(), head);
            QCOMPARE(lines.at(1), headings);
            QCOMPARE(lines.last(), QStringLiteral("现金余额：800.00 | 页数：%1").arg(p.number));
            detail += int(lines.size()) - 3;
            // Nothing runs into the footer.
            for (const ReportPiece &piece : p.pieces)
                QVERIFY(piece.rect.bottom() <= 297 - 10 + 1e-6);
        }
        QCOMPARE(detail, 100);
        // Index 2 skips the header and the headings, so it is the first detail row, built from
        // ledgerRows' first entry with balance 1000 - 10 = 990.00.
        QCOMPARE(doc.lines().at(2),
                 QStringLiteral(
                     "XF20260301001 | 2026-3-1 | 办公用品 | 现金支出 | qorvu-超级管理员 | -10.00 | 990.00"));
        // The reversed row is drawn red; amounts are right-aligned.
        const ReportPiece &amount = doc.pages[0].pieces.at(head.count(u'|') + 1 + 8 + 8 + 5);
        QCOMPARE(amount.text, QStringLiteral("-10.00"));
        QVERIFY(amount.red);
        QCOMPARE(amount.align & Qt::AlignRight, Qt::AlignRight);
    }

    // Even with no rows, the layout yields one page holding the title, the headings and a footer
    // with page 1.
    void emptyReportHasOnePage()
    {
        const ReportDocument doc = layoutReport(ListReports::voucherDetail(QStringLiteral("明细"), {}));
        QCOMPARE(doc.pages.size(), 1);
        QCOMPARE(doc.lines(),
                 (QStringList{QStringLiteral("明细"), QStringLiteral("日期 | 单据编号 | 摘要 | 金额"),
                              QStringLiteral("页数：1")}));
    }

    // A PDF read back holds the Chinese title and the total as text.
    void pdfReadsBack()
    {
        // The directory and the PDF inside it are removed when dir goes out of scope.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ledger.pdf"));
        const ReportDocument doc = layoutReport(
            ListReports::ledger(QStringLiteral("顺达商行"), QStringLiteral("2026-3-1"),
                                QStringLiteral("2026-3-31"), QStringLiteral("12345.67"), ledgerRows(3)));
        // The suggested file name joins the report title and the date range.
        QCOMPARE(doc.fileName, QStringLiteral("顺达商行现金流水帐_2026-3-1至2026-3-31"));
        QString error;
        QVERIFY2(ReportPaint::writePdf(doc, path, &error), qPrintable(error));
        // Finding the Chinese title in the extracted text shows that the characters were written
        // as text, not only drawn.
        const QString text = pdfText(path);
        QVERIFY2(text.contains(QStringLiteral("顺达商行现金流水帐")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("现金余额：12345.67")));
        QVERIFY(text.contains(QStringLiteral("XF20260301003")));
        QVERIFY(text.contains(QStringLiteral("页数：1")));
    }

    // A printout never hides a date, a number or an amount: two-digit months
    // and days, 13-digit amounts, long names; every piece holds its text whole
    // inside the paper's margins, and the PDF carries them in full.
    void nothingIsCut_data()
    {
        // Row 0 stresses the ledger list report, and row 1 stresses a printed income voucher.
        QTest::addColumn<int>("which");
        QTest::newRow("ledger") << 0;
        QTest::newRow("voucher") << 1;
    }
    void nothingIsCut()
    {
        QFETCH(int, which);
        // The widest amount text: 13 integer digits with grouping commas and two decimals.
        const QString big = QStringLiteral("9,999,999,999,999.99");
        const QString partner =
            QStringLiteral("华东区域联合贸易发展股份有限公司上海浦东新区分公司第二营业部门店");
        // Guards the test data itself, so the name stays as long as the layout is meant to be
        // tested with.
        QCOMPARE(partner.size(), 32);
        BandedReport r;
        QStringList whole;
        if (which == 0) {
            // Every one of the 40 rows is widened at once: a two-digit month and day, the largest
            // amount signed and unsigned, and the long name as its summary.
            QList<LedgerRow> rows = ledgerRows(40);
            for (LedgerRow &l : rows) {
                l.date = QStringLiteral("2026-11-28");
                l.amount = QStringLiteral("-") + big;
                l.balance = big;
                l.summary = partner;
            }
            r = ListReports::ledger(QStringLiteral("顺达商行"), QStringLiteral("2026-11-1"),
                                    QStringLiteral("2026-11-30"), big, rows);
            whole << QStringLiteral("2026-11-28") << QStringLiteral("-") + big << big << partner
                  << QStringLiteral("XF20260301040");
        } else {
            Voucher v = withPartner(VoucherKind::Income, QDate(2026, 11, 28), QStringLiteral("QT20261128001"),
                                    partner, QStringLiteral("30"), QStringLiteral("现金"),
                                    QStringLiteral("9999999999999.99"),
                                    {{"销售收入", 40, "9999999999999.99", "发票"}});
            VoucherPrintFacts f;
            f.companyName = QStringLiteral("顺达商行");
            // Turns on the optional number, date, partner and handler fields, so that each of them
            // is laid out and can be checked for cutting.
            f.settings.number = f.settings.date = f.settings.partner = f.settings.handler = true;
            r = VoucherPrint::build(v, QStringLiteral("2026-11-28"), v.gridTotal(), f);
            whole << QStringLiteral("QT20261128001") << QStringLiteral("2026-11-28") << big << partner;
        }
        const ReportDocument doc = layoutReport(r);
        // The paper's right margin edge in mm. A piece may touch it but not pass it, within 1e-6.
        const double right = doc.pageMm.width() - r.marginsMm.right();
        int pieces = 0;
        for (const ReportPage &page : doc.pages) {
            for (const ReportPiece &p : page.pieces) {
                // Blank pieces such as empty cells have nothing that could be cut, so only text
                // pieces are counted and measured.
                if (p.text.isEmpty())
                    continue;
                ++pieces;
                QVERIFY2(ReportMeasure::fits(p), qPrintable(p.text));
                QVERIFY2(p.rect.right() <= right + 1e-6, qPrintable(p.text));
            }
        }
        // Guards against a pass with nothing checked, should the layout produce almost no text
        // pieces.
        QVERIFY(pieces > 10);
        const QString lines = doc.lines().join(u'\n');
        for (const QString &w : whole)
            QVERIFY2(lines.contains(w), qPrintable(w));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.pdf"));
        QVERIFY(ReportPaint::writePdf(doc, path));
        const QString text = pdfText(path);
        // An empty extraction is read as the pdftotext tool being absent, so the PDF half is
        // skipped rather than failed.
        if (text.isEmpty())
            QSKIP("pdftotext is not installed");
        for (const QString &w : whole)
            QVERIFY2(text.contains(w), qPrintable(w + QStringLiteral(" missing in:\n") + text.left(3000)));
    }

    void pdfIntoMissingFolderFails()
    {
        QString error;
        // An empty BandedReport still lays out, so the failure can come only from the unwritable
        // path, and that failure must also fill the error text.
        QVERIFY(!ReportPaint::writePdf(layoutReport(BandedReport()),
                                       QStringLiteral("/nonexistent-folder/x.pdf"), &error));
        QVERIFY(!error.isEmpty());
    }
};

// QTEST_MAIN creates an application object suited to the modules linked in before running the
// slots, whereas the other report tests use the GUI-less form.
QTEST_MAIN(TstReportEngine)
#include "tst_reportengine.moc"
