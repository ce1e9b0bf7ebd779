/*
 * Checks reading bank statement files and storing their lines. linesOf runs the import pipeline on
 * raw bytes: StatementFile::read detects encoding and delimiter and splits rows,
 * ColumnMapping::guess picks the columns, and StatementParsing::apply maps each row, dropping rows
 * that carry an error. The tests cover three file shapes that read to the same lines, amount and
 * date parsing, duplicate skipping across imports, the stored order, an all-or-nothing import and
 * per-account mapping profiles. They also cover the schema step that adds the statement tables and
 * the yhdz right to a book.
 */
#include <QTest>

#include "bank/bankschema.h"
#include "bank/columnmapping.h"
#include "bank/statementfile.h"
#include "bank/statementstore.h"
#include "bankfixture.h"
#include "support/failingtrigger.h"
#include "support/testbook.h"

using namespace BankFixture;

namespace {
QList<StatementLine> linesOf(const QByteArray &bytes)
{
    const StatementFile::Parsed p = StatementFile::read(bytes);
    const ColumnMapping m = ColumnMapping::guess(p.rows);
    QList<StatementLine> out;
    for (const MappedRow &r : StatementParsing::apply(p.rows, m))
        if (r.error.isEmpty())
            out << r.line;
    return out;
}

// Joins date, amount, balance ("-" when absent), counterparty and reference with |, so one line
// compares as one string.
QString describe(const StatementLine &l)
{
    return QStringList{l.date.toString(Qt::ISODate), l.amount.toTwoDecimals(),
                       l.balance ? l.balance->toTwoDecimals() : QStringLiteral("-"), l.counterparty,
                       l.reference}
        .join(u'|');
}

// Reads the integer column named n from the first result row, so every query passed here must
// alias its count as n.
int count(Database &db, const char *sql)
{
    return int(db.selectOne(QString::fromUtf8(sql)).integer(QStringLiteral("n")));
}
} // namespace

class TestStatementImport : public QObject {
    Q_OBJECT
private slots:
    void threeShapesReadAlike_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("delimiter");
        QTest::newRow("A: UTF-8 mark, signed amount") << shapeA() << "UTF-8"
                                                      << ",";
        QTest::newRow("B: GBK, debit and credit, newest first") << shapeB() << "GBK"
                                                                << ",";
        QTest::newRow("C: UTF-8, semicolons, in and out") << shapeC() << "UTF-8"
                                                          << ";";
        // Some banks write money out with a minus sign in its own column.
        QTest::newRow("C, money out written negative")
            << QStringLiteral("日期;用途;收入;支出;余额;对方;流水号\n"
                              "2026/11/2;货款;5000;;15000;甲公司;T001\n"
                              "2026/11/6;采购付款;;-1200;13800;甲公司;T002\n"
                              "2026/11/20;结息;12.34;;13812.34;;T003\n"
                              "2026/11/25;手续费;;-25.00;13787.34;;T004\n")
                   .toUtf8()
            << "UTF-8"
            << ";";
    }
    void threeShapesReadAlike()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, delimiter);
        const StatementFile::Parsed p = StatementFile::read(bytes);
        QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
        QCOMPARE(StatementFile::encodingName(p.encoding), encoding);
        QCOMPARE(QString(p.delimiter), delimiter);
        QStringList got;
        for (const StatementLine &l : linesOf(bytes))
            got << describe(l);
        // Shape B lists lines newest first, so the lines are sorted before comparing. Every shape
        // must give the same four lines; in the row with minus signs in the out column, -1200 must
        // stay -1200.
        got.sort();
        QCOMPARE(got, (QStringList{"2026-11-02|5000.00|15000.00|甲公司|T001",
                                   "2026-11-06|-1200.00|13800.00|甲公司|T002",
                                   "2026-11-20|12.34|13812.34||T003", "2026-11-25|-25.00|13787.34||T004"}));
    }

    void gbkBytesAreNotTakenForUtf8()
    {
        const QByteArray gbk = StatementFile::encodeGbk(QStringLiteral("摘要"));
        // Four bytes means two bytes for each of the two characters, as GBK writes them, and
        // detect must then choose GBK.
        QCOMPARE(gbk.size(), 4);
        QCOMPARE(StatementFile::detect(gbk), StatementFile::Encoding::Gbk);
        QString text;
        QVERIFY(StatementFile::decode(gbk, StatementFile::Encoding::Gbk, text));
        QCOMPARE(text, QStringLiteral("摘要"));
        // The glibc path reads a whole statement the same way.
        QString viaIconv, viaQt;
        QVERIFY(StatementFile::decodeGbkWithIconv(shapeB(), viaIconv));
        QVERIFY(StatementFile::decode(shapeB(), StatementFile::Encoding::Gbk, viaQt));
        QCOMPARE(viaIconv, viaQt);
        QVERIFY(viaQt.contains(QStringLiteral("借方发生额")));
        // Bytes that are no GBK at all are refused, not guessed.
        QVERIFY(!StatementFile::decodeGbkWithIconv(QByteArray("ab\xFF"), viaIconv));
    }

    void amountsAndDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("amount");
        QTest::newRow("thousands") << "1,234.50"
                                   << "1234.50";
        QTest::newRow("yuan sign") << "¥-20"
                                   << "-20.00";
        QTest::newRow("brackets") << "(20.00)"
                                  << "-20.00";
        QTest::newRow("plus") << "+3.5"
                              << "3.50";
        QTest::newRow("empty") << ""
                               << "none";
        QTest::newRow("dash") << "--"
                              << "none";
        QTest::newRow("words") << "abc"
                               << "none";
    }
    void amountsAndDates()
    {
        QFETCH(QString, text);
        QFETCH(QString, amount);
        // parseAmount gives an empty optional for text with no amount, printed here as "none".
        // Thousands separators and the yuan sign are dropped, brackets make the amount negative,
        // and the result has two decimals.
        const auto a = StatementParsing::parseAmount(text);
        QCOMPARE(a ? a->toTwoDecimals() : QStringLiteral("none"), amount);
        // Every date form gives the same day, including one with a time of day; a month of 13 or a
        // word gives an invalid date.
        for (const char *d :
             {"2026-11-03", "2026/11/3", "20261103", "2026年11月3日", "2026.11.03", "2026-11-03 10:22:11"})
            QCOMPARE(StatementParsing::parseDate(QString::fromUtf8(d)), QDate(2026, 11, 3));
        QVERIFY(!StatementParsing::parseDate(QStringLiteral("合计")).isValid());
        QVERIFY(!StatementParsing::parseDate(QStringLiteral("2026-13-01")).isValid());
    }

    void reimportSkipsEveryRow_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::newRow("same file") << shapeA() << shapeA();
        // The same lines in another bank format are still the same lines.
        QTest::newRow("other shape, other encoding") << shapeA() << shapeB();
    }
    void reimportSkipsEveryRow()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        TestBook book;
        BankSchema::ensure(book.db());
        StatementStore store(book.db());
        // The second import comes from a file with another name and possibly another encoding, yet
        // it finds each line already stored and skips it. Duplicates are therefore judged by the
        // lines' content.
        auto r1 = store.import(bank(), linesOf(first), "a.csv", "UTF-8", "qorvu");
        QCOMPARE(r1.imported, 4);
        auto r2 = store.import(bank(), linesOf(second), "b.csv", "GBK", "qorvu");
        QCOMPARE(r2.imported, 0);
        QCOMPARE(r2.skipped, 4);
        QCOMPARE(store.lines(bank()).size(), 4);
    }

    void overlappingPeriodAddsOnlyNewLines()
    {
        TestBook book;
        BankSchema::ensure(book.db());
        StatementStore store(book.db());
        QList<StatementLine> early = linesOf(shapeA()).mid(0, 3);
        QCOMPARE(store.import(bank(), early, "a.csv", "UTF-8", "").imported, 3);
        const auto r = store.import(bank(), linesOf(shapeA()).mid(1), "b.csv", "UTF-8", "");
        QCOMPARE(r.imported, 1);
        QCOMPARE(r.skipped, 2);
        // Two equal charges on one day are two lines, not a duplicate.
        StatementLine fee{nov(27), Money::fromFen(-500), std::nullopt, "", "", "手续费"};
        QCOMPARE(store.import(bank(), {fee, fee}, "c.csv", "UTF-8", "").imported, 2);
        // Identical lines are counted rather than merged. The store already holds two equal fees,
        // so a file with three adds only 3 - 2 = 1.
        QCOMPARE(store.import(bank(), {fee, fee, fee}, "d.csv", "UTF-8", "").imported, 1);
    }

    void newestFirstIsStoredOldestFirst()
    {
        TestBook book;
        BankSchema::ensure(book.db());
        StatementStore store(book.db());
        store.import(bank(), linesOf(shapeB()), "b.csv", "GBK", "");
        const QList<StoredLine> stored = store.lines(bank());
        // lines() returns shape B oldest first, and the oldest line has the smaller id, so the
        // rows are inserted in date order.
        QCOMPARE(stored.first().line.date, nov(2));
        QCOMPARE(stored.last().line.date, nov(25));
        QVERIFY(stored.first().id < stored.last().id);
    }

    void failingImportLeavesNothing()
    {
        TestBook book;
        BankSchema::ensure(book.db());
        // The trigger aborts only the insert of T003. Afterwards neither table has any row, so the
        // import writes all of its rows or none, and the failure reaches the caller as DbError.
        failingTrigger(book.db(), "boom", "before insert", "customer_yhdzd", "new.lsh='T003'");
        StatementStore store(book.db());
        QVERIFY_THROWS_EXCEPTION(DbError, store.import(bank(), linesOf(shapeA()), "a.csv", "UTF-8", ""));
        QCOMPARE(count(book.db(), "select count(*) as n from customer_yhdzd"), 0);
        QCOMPARE(count(book.db(), "select count(*) as n from customer_yhdz_dr"), 0);
    }

    void profilesAreKeptPerAccountByName()
    {
        TestBook book;
        BankSchema::ensure(book.db());
        StatementStore store(book.db());
        const int sub = VoucherFixture::addAccount(book.db(), "工行基本户", 25);
        // A second account; profiles saved for bank() must not show up for it.
        const BankAccount other{sub, "工行基本户", 1};
        ColumnMapping m = ColumnMapping::guess(StatementFile::read(shapeB()).rows);
        // Shape B has rows above its header, so the guessed header row index is 2.
        QCOMPARE(m.headerRow, 2);
        store.saveProfile(bank(), "建行网银", m);
        m.summary = -1;
        store.saveProfile(bank(), "建行网银", m); // saved again under the same name
        // Saving under an existing name replaces that profile: one name is listed, and it holds
        // the later summary of -1.
        QCOMPARE(store.profileNames(bank()), QStringList{"建行网银"});
        QCOMPARE(store.profile(bank(), "建行网银")->summary, -1);
        QVERIFY(store.profileNames(other).isEmpty());
        QVERIFY(!store.profile(other, "建行网银"));
    }

    void existingBookGetsTablesAndRight()
    {
        TestBook book;
        Database &db = book.db();
        // A book made before: no statement tables, no rights column.
        db.execScript(QStringLiteral(
            "create table qx_old as select * from customer_qx;"
            "drop table customer_qx;"
            "create table customer_qx (xh TEXT, qtsr INTEGER DEFAULT 1);"
            "insert into customer_qx(xh,qtsr) values('qorvu',1);"
            "insert into customer_members(职员编号,职员姓名,pro) values('007','张三','member');"
            "insert into customer_qx(xh) values('007');"));
        QVERIFY(!db.tables().contains("customer_yhdzd"));
        BankSchema::ensure(db);
        BankSchema::ensure(db); // a second time changes nothing
        QVERIFY(db.tables().contains("customer_yhdzd"));
        // Adding the column sets yhdz to 1 for qorvu and to 0 for other existing staff.
        QCOMPARE(db.selectOne("select yhdz from customer_qx where xh='qorvu'").integer("yhdz"), 1);
        QCOMPARE(db.selectOne("select yhdz from customer_qx where xh='007'").integer("yhdz"), 0);
        // A new staff row takes the default: off.
        db.exec("insert into customer_qx(xh) values('008')");
        QCOMPARE(db.selectOne("select yhdz from customer_qx where xh='008'").integer("yhdz"), 0);
    }

    void newBookHasTheRightForTheSuperUserOnly()
    {
        TestBook book;
        // A freshly made book already has the column: 1 for qorvu, and the default 0 for any new
        // row.
        QCOMPARE(book.db().selectOne("select yhdz from customer_qx where xh='qorvu'").integer("yhdz"), 1);
        book.db().exec("insert into customer_qx(xh) values('009')");
        QCOMPARE(book.db().selectOne("select yhdz from customer_qx where xh='009'").integer("yhdz"), 0);
    }
};

QTEST_GUILESS_MAIN(TestStatementImport)
#include "tst_statementimport.moc"
