/*
 * Checks TableExport's CSV and xlsx output for one sample table. It covers the title, headings,
 * rows and totals, money shown with two decimals, dates and amounts typed as such in the workbook,
 * and text that could read as a formula being kept as text. The workbook is read back with python3
 * and openpyxl, or unzipped to inspect its XML, and those tests are skipped when the tool is
 * missing. Writing into a folder that does not exist must fail.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "reportengine/tableexport.h"

namespace {
// The sample covers a comma and quotes inside one text cell, a text cell starting with '=', a
// money value with one decimal ("1200.5"), a negative amount, and a totals row with an empty cell.
TableShape sample()
{
    using K = TableShape::Kind;
    TableShape t;
    t.title = QStringLiteral("顺达商行2026-3-1 至 2026-3-31钱流明细帐(现金)");
    t.headings = {QStringLiteral("单据编号"), QStringLiteral("日期"), QStringLiteral("摘要"),
                  QStringLiteral("金额")};
    t.kinds = {K::Text, K::Date, K::Text, K::Money};
    t.rows << QStringList{QStringLiteral("QT20260301001"), QStringLiteral("2026-3-1"),
                          QStringLiteral("货款,\"首期\""), QStringLiteral("1200.5")}
           << QStringList{QStringLiteral("XF20260302001"), QStringLiteral("2026-3-2"), QStringLiteral("=1+1"),
                          QStringLiteral("-30.00")};
    t.totals << QStringList{QStringLiteral("记录总数：2"), QString(), QStringLiteral("现金余额："),
                            QStringLiteral("1170.5")};
    return t;
}
} // namespace

class TstExport : public QObject {
    Q_OBJECT
private slots:
    void csvHasBomTitleRowsAndTotals()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.csv"));
        // The expected CSV is UTF-8 with a BOM and CRLF line ends, with the title alone on the
        // first line. Quotes are doubled inside a quoted field, '=1+1' gets an apostrophe, and
        // money is padded to two decimals, so "1200.5" becomes "1200.50". "-30.00" in the money
        // column gets no apostrophe, unlike text that starts with '-'.
        QVERIFY(TableExport::writeCsv(sample(), path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.mid(0, 5),
                 (QStringList{QStringLiteral("顺达商行2026-3-1 至 2026-3-31钱流明细帐(现金)"),
                              QStringLiteral("单据编号,日期,摘要,金额"),
                              QStringLiteral("QT20260301001,2026-3-1,\"货款,\"\"首期\"\"\",1200.50"),
                              QStringLiteral("XF20260302001,2026-3-2,'=1+1,-30.00"),
                              QStringLiteral("记录总数：2,,现金余额：,1170.50")}));
    }

    // The workbook opened with a real reader: numbers, dates, title, totals.
    void xlsxReadsBack()
    {
        if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
            QSKIP("python3 is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.xlsx"));
        QString error;
        QVERIFY2(TableExport::writeXlsx(sample(), path, &error), qPrintable(error));
        // After a successful write, no ".part" file may remain next to the result.
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
        // The script prints each row as cells joined by '|', each cell as type:value, with @format
        // added for values that are not text. Empty cells print as nothing, so the one-cell title
        // row ends in three bars.
        const QString script =
            QStringLiteral("import sys, openpyxl\n"
                           "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                           "for row in ws.iter_rows():\n"
                           "    print('|'.join('' if c.value is None else "
                           "(type(c.value).__name__ + ':' + str(c.value) + ('@' + c.number_format if "
                           "type(c.value).__name__ != 'str' else '')) for c in row))\n");
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // A missing openpyxl shows up as an import error on stderr and skips the test instead of
        // failing it.
        if (err.contains(QStringLiteral("No module named")))
            QSKIP("openpyxl is not installed");
        QCOMPARE(p.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n');
        // Dates come back as datetime with format yyyy-m-d, and money comes back as numbers with
        // #,##0.00. -30.00 reads as an int, and "=1+1" stays a string without the apostrophe the
        // CSV adds.
        QCOMPARE(lines,
                 (QStringList{
                     QStringLiteral("str:顺达商行2026-3-1 至 2026-3-31钱流明细帐(现金)|||"),
                     QStringLiteral("str:单据编号|str:日期|str:摘要|str:金额"),
                     QStringLiteral("str:QT20260301001|datetime:2026-03-01 "
                                    "00:00:00@yyyy-m-d|str:货款,\"首期\"|float:1200.5@#,##0.00"),
                     QStringLiteral(
                         "str:XF20260302001|datetime:2026-03-02 00:00:00@yyyy-m-d|str:=1+1|int:-30@#,##0.00"),
                     QStringLiteral("str:记录总数：2||str:现金余额：|float:1170.5@#,##0.00")}));
    }

    // Whatever starts like a formula is kept as text.
    void csvFormulaGuard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("=") << "=1+1"
                           << "'=1+1";
        QTest::newRow("+") << "+1"
                           << "'+1";
        QTest::newRow("-") << "-2+3"
                           << "'-2+3";
        QTest::newRow("@") << "@SUM(A1)"
                           << "'@SUM(A1)";
        QTest::newRow("tab") << "\t=1"
                             << "'\t=1";
        // A value holding a carriage return is also wrapped in quotes once the apostrophe is
        // added.
        QTest::newRow("carriage return") << "\r=1"
                                         << "\"'\r=1\"";
        QTest::newRow("plain") << "货款"
                               << "货款";
        // Only the leading character is checked, so a minus inside the text is left alone.
        QTest::newRow("minus inside") << "a-1"
                                      << "a-1";
    }
    void csvFormulaGuard()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TableExport::csvField(text), expected);
    }

    // Amounts shown with separators export as plain numbers; the workbook
    // shows them as #,##0.00.
    void shownAmountsExportAsNumbers()
    {
        TableShape t = sample();
        // Thousands separators from the shown amounts are dropped. "1,234,567.80" becomes
        // 1234567.80 in the CSV and the number 1234567.8 in the sheet XML.
        t.rows[0][3] = QStringLiteral("1,234,567.80");
        t.totals[0][3] = QStringLiteral("-12,345,678.00");
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("a.csv"));
        QVERIFY(TableExport::writeCsv(t, csv));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll().mid(3)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines[2], QStringLiteral("QT20260301001,2026-3-1,\"货款,\"\"首期\"\"\",1234567.80"));
        QCOMPARE(lines[4], QStringLiteral("记录总数：2,,现金余额：,-12345678.00"));

        const QString xlsx = dir.filePath(QStringLiteral("a.xlsx"));
        QVERIFY(TableExport::writeXlsx(t, xlsx));
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/styles.xml"),
                                              QStringLiteral("xl/worksheets/sheet1.xml")});
        // waitForStarted fails when unzip cannot be run, which skips the rest of the test.
        if (!unzip.waitForStarted())
            QSKIP("unzip is not installed");
        QVERIFY(unzip.waitForFinished(60000));
        const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
        QVERIFY2(xml.contains(QStringLiteral("formatCode=\"#,##0.00\"")),
                 qPrintable(xml.mid(xml.indexOf(QStringLiteral("<styleSheet")), 1500)));
        // The money style must be #,##0.00, and no plain 0.00 format may appear.
        QVERIFY(!xml.contains(QStringLiteral("formatCode=\"0.00\"")));
        QVERIFY(xml.contains(QStringLiteral("<v>1234567.8</v>")));
        QVERIFY(xml.contains(QStringLiteral("<v>-12345678</v>")));
    }

    void unwritablePlaceFailsWithoutLeftovers()
    {
        QString error;
        // Both writers return false for a path in a folder that does not exist, and writeXlsx also
        // fills in the error text.
        QVERIFY(!TableExport::writeXlsx(sample(), QStringLiteral("/nonexistent-folder/a.xlsx"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!TableExport::writeCsv(sample(), QStringLiteral("/nonexistent-folder/a.csv"), &error));
    }
};

QTEST_GUILESS_MAIN(TstExport)
#include "tst_export.moc"
