/*
 * Tests BookTransfer::copy, which moves a whole book between places that are either data folders
 * or PostgreSQL databases. A round trip goes from a SQLite folder through the run's other place
 * and back into a new folder, and contents() then compares every table value for value. Two
 * further tests check that a target already holding a book is refused and left untouched, and that
 * a copy failing partway leaves a PostgreSQL target empty.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "store/bookfactory.h"
#include "store/booktransfer.h"
#include "store/datamodule.h"
#include "support/testbook.h"

namespace {
// Every table of a book as sorted lines of its values, by table name.
QMap<QString, QStringList> contents(const QString &folder)
{
    // Opens its own DataModule on the folder; a failed connect ends the whole test run through
    // qFatal.
    DataModule dm(folder);
    QString error;
    if (!dm.connect(&error))
        qFatal("%s", qPrintable(error));
    QMap<QString, QStringList> out;
    for (const QString &table : dm.db().tables()) {
        // Tables named with the sqlite_ prefix are skipped, so only the book's own tables are
        // compared.
        if (table.startsWith(u"sqlite_"))
            continue;
        const QStringList columns = dm.db().columns(table);
        QStringList lines;
        for (const QVariantList &row :
             dm.db().selectValues(QStringLiteral("select %1 from \"%2\"").arg(columns.join(u','), table))) {
            QStringList values;
            for (const QVariant &v : row)
                values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            lines << values.join(u'|');
        }
        // Sorting makes the result independent of the order in which each engine returns rows.
        lines.sort();
        // Names are lowercased so that tables still match when an engine reports them in another
        // case.
        out.insert(table.toLower(), lines);
    }
    return out;
}

// The other engine's place: an empty database on a PostgreSQL run, a new folder otherwise.
BookTransfer::Place middle(const QTemporaryDir &dir)
{
    BookTransfer::Place p;
    // On a PostgreSQL run the middle place is the empty database TestBook provides; otherwise it
    // is a subfolder that does not exist yet.
    if (TestBook::onPostgres()) {
        PgConnection c;
        c.dbname = TestBook::emptyDatabase();
        p.pg = c;
    } else {
        p.folder = dir.filePath(QStringLiteral("middle"));
    }
    return p;
}
} // namespace

class TestBookTransfer : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsEveryTable()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first"));
        QVERIFY(BookFactory::createDataFolder(first));
        {
            DataModule dm(first);
            QVERIFY(dm.connect());
            Database &db = dm.db();
            // These rows carry quotes and a semicolon, a float with no exact binary form (0.1 +
            // 0.2), a large negative amount and all-NULL columns, and each must survive both
            // copies unchanged.
            db.exec(QStringLiteral("insert into customer_lc(日期, 单据编号, 说明, d_je) values(?,?,?,?)"),
                    {QStringLiteral("2026-5-1"), QStringLiteral("XF20260501001"),
                     QStringLiteral("引号 ' 和 \" ；"), 0.1 + 0.2});
            db.exec(QStringLiteral("insert into customer_lsz_total(录入时间, 金额, 单据编号) values(?,?,?)"),
                    {QStringLiteral("2026-5-1"), -12345678.91, QStringLiteral("XF20260501001")});
            db.exec(QStringLiteral("insert into customer_lsz_total(录入时间, 金额, 单据编号) values(?,?,?)"),
                    {QVariant(), QVariant(), QStringLiteral("XF20260501001")});
            // A key handed out and given up is not handed out again.
            db.exec(QStringLiteral("insert into customer_lc(单据编号) values('gone')"));
            // Inserting and then deleting 'gone' advances the table's automatic key without
            // leaving a row behind.
            db.exec(QStringLiteral("delete from customer_lc where 单据编号='gone'"));
            // A table a close leaves behind.
            db.exec(QStringLiteral("create table backup_1_customer_wlz as select * from customer_wlz"));
            // A month-end close's archive, its name with '#'.
            db.exec(QStringLiteral("insert into customer_stats_xsybb(spname, xscount) values('甲', 2)"));
            // The '#' characters in this table name must be quoted correctly on both engines.
            db.exec(QStringLiteral("create table \"customer_yjxsybb_2026#5#1_2026#5#31\" as "
                                   "select spname, xscount from customer_stats_xsybb"));
        }
        const BookTransfer::Place there = middle(dir);
        BookTransfer::Place a, back;
        a.folder = first;
        back.folder = dir.filePath(QStringLiteral("back"));
        QString error;
        QVERIFY2(BookTransfer::copy(a, there, &error), qPrintable(error));
        // The book goes there and back, so the final comparison covers both writing to and reading
        // from the middle place.
        QVERIFY2(BookTransfer::copy(there, back, &error), qPrintable(error));
        const auto before = contents(first);
        const auto after = contents(back.folder);
        QCOMPARE(after.keys(), before.keys());
        // The archive table with '#' in its name arrives with its one row.
        QCOMPARE(after.value(QStringLiteral("customer_yjxsybb_2026#5#1_2026#5#31")), QStringList{"甲|2"});
        for (auto it = before.constBegin(); it != before.constEnd(); ++it)
            QCOMPARE(after.value(it.key()), it.value());

        // The next voucher gets the key SQLite would have given it.
        DataModule dm(back.folder);
        QVERIFY(dm.connect());
        dm.db().exec(QStringLiteral("insert into customer_lc(单据编号) values('next')"));
        DataModule original(first);
        QVERIFY(original.connect());
        original.db().exec(QStringLiteral("insert into customer_lc(单据编号) values('next')"));
        // Equal last insert ids show that the automatic key counter, including the step taken by
        // 'gone', was carried across.
        QCOMPARE(dm.db().lastInsertId(), original.db().lastInsertId());
    }

    void aTargetWithABookIsRefused()
    {
        TestBook book;
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("other"));
        QVERIFY(BookFactory::createDataFolder(other));
        const auto from = BookTransfer::place(other);
        const auto to = BookTransfer::place(book.folder());
        // place() gives a result that tests false when a folder yields no place, and both results
        // are dereferenced below.
        QVERIFY(from && to);
        const qint64 before =
            book.db().selectOne(QStringLiteral("select count(*) as n from setting")).integer("n");
        QString error;
        QVERIFY(!BookTransfer::copy(*from, *to, &error));
        QVERIFY2(error.contains(QStringLiteral("没有复制")), qPrintable(error));
        // The row count of setting is unchanged, so the refused copy wrote nothing into the
        // existing book.
        QCOMPARE(book.db().selectOne(QStringLiteral("select count(*) as n from setting")).integer("n"),
                 before);
    }

    void aFailureMidwayLeavesTheTargetEmpty()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first"));
        QVERIFY(BookFactory::createDataFolder(first));
        {
            DataModule dm(first);
            QVERIFY(dm.connect());
            // A text where the other engine wants a number: refused there, midway.
            dm.db().exec(QStringLiteral("insert into customer_lsz_total(金额) values('not a number')"));
        }
        BookTransfer::Place a;
        a.folder = first;
        const BookTransfer::Place there = middle(dir);
        QString error;
        // On a SQLite run the middle place is a folder and the copy succeeds, so there is no
        // failure to check.
        if (!TestBook::onPostgres())
            QSKIP("SQLite keeps any value in any column: nothing fails on the way");
        QVERIFY(!BookTransfer::copy(a, there, &error));
        QVERIFY2(error.contains(QStringLiteral("目标没有改变")), qPrintable(error));
        Database db(QStringLiteral("check_empty"));
        QVERIFY(db.openPostgres(*there.pg));
        // After the failed copy the target database holds no book.
        QVERIFY(BookFactory::isEmpty(db));
    }
};

QTEST_GUILESS_MAIN(TestBookTransfer)
#include "tst_booktransfer.moc"
