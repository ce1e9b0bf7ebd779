#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "reportengine/tableexport.h"

namespace {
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
           << QStringList{QStringLiteral("XF20260302001"), QStringLiteral("2026-3-2"),
                          QStringLiteral("=1+1"), QStringLiteral("-30.00")};
    t.totals << QStringList{QStringLiteral("记录总数：2"), QString(), QStringLiteral("现金余额："),
                            QStringLiteral("1170.5")};
    return t;
}
}

class TstExport : public QObject {
    Q_OBJECT
private slots:
    void csvHasBomTitleRowsAndTotals()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.csv"));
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
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
        const QString script = QStringLiteral(
            "import sys, openpyxl\n"
            "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
            "for row in ws.iter_rows():\n"
            "    print('|'.join('' if c.value is None else "
            "(type(c.value).__name__ + ':' + str(c.value) + ('@' + c.number_format if "
            "type(c.value).__name__ != 'str' else '')) for c in row))\n");
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (err.contains(QStringLiteral("No module named")))
            QSKIP("openpyxl is not installed");
        QCOMPARE(p.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n');
        QCOMPARE(lines, (QStringList{
            QStringLiteral("str:顺达商行2026-3-1 至 2026-3-31钱流明细帐(现金)|||"),
            QStringLiteral("str:单据编号|str:日期|str:摘要|str:金额"),
            QStringLiteral("str:QT20260301001|datetime:2026-03-01 00:00:00@yyyy-m-d|str:货款,\"首期\"|float:1200.5@0.00"),
            QStringLiteral("str:XF20260302001|datetime:2026-03-02 00:00:00@yyyy-m-d|str:=1+1|int:-30@0.00"),
            QStringLiteral("str:记录总数：2||str:现金余额：|float:1170.5@0.00")}));
    }

    void unwritablePlaceFailsWithoutLeftovers()
    {
        QString error;
        QVERIFY(!TableExport::writeXlsx(sample(), QStringLiteral("/nonexistent-folder/a.xlsx"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!TableExport::writeCsv(sample(), QStringLiteral("/nonexistent-folder/a.csv"), &error));
    }
};

QTEST_GUILESS_MAIN(TstExport)
#include "tst_export.moc"
