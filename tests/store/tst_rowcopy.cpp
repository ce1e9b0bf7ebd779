// Rows copied inside the engine: every value as SQLite held it, the
// computed ones where asked, and a failure that leaves the statements
// ready for the next copy.
#include <QTest>

#include "store/database.h"
#include "store/rowcopy.h"
#include "support/failingtrigger.h"
#include "support/testbook.h"

namespace {
// Select reads a, b and c for one key in insertion order, and Insert writes k, a, b and c; both
// are handed to RowCopy::copy as text.
const QString Select = QStringLiteral("select a,b,c from t where k=? order by rowid");
const QString Insert = QStringLiteral("insert into t(k,a,b,c) values(?,?,?,?)");

// Each value comes back as "storage class:value", with ∅ for null, so a test sees both the type
// SQLite stored and the text.
QStringList rows(Database &db, const QString &key)
{
    QStringList out;
    for (const QVariantList &v : db.selectValues(
             QStringLiteral("select typeof(a)||':'||coalesce(a,'∅'),typeof(b)||':'||coalesce(b,'∅'),"
                            "typeof(c)||':'||coalesce(c,'∅') from t where k=? order by rowid"),
             {key}))
        out << v[0].toString() + u'|' + v[1].toString() + u'|' + v[2].toString();
    return out;
}

int count(Database &db, const QString &key)
{
    return int(db.selectOne(QStringLiteral("select count(*) as n from t where k=?"), {key}).integer("n"));
}

// Copies the rows of 'old' as 'new', b negated and computed, a and c passed
// through; checks what the fill saw.
void copyNegated(Database &db)
{
    Money total;
    // The map has one entry per Insert parameter. -1 asks the fill callback, and n passes source
    // column n through. So k and b are filled, a takes Select column 0 and c takes column 2.
    const int n = RowCopy::copy(db, Select, {QStringLiteral("old")}, Insert, {-1, 0, -1, 2},
                                [&](int parameter, const RowCopy::Source &row) {
                                    if (parameter == 0)
                                        return QVariant(QStringLiteral("new"));
                                    // row.money(1) is column b of the source row. The two old rows
                                    // give 12.5 + 7, that is 1950 fen.
                                    total += row.money(1);
                                    return QVariant(-row.money(1).toDouble());
                                });
    // Both "old" rows are copied; the "other" row is not.
    QCOMPARE(n, 2);
    QCOMPARE(total, Money::fromFen(1950));
}

// Columns with types, as every table of the book has them; the only kind
// PostgreSQL knows.
const QString TypedTable = QStringLiteral("create table t(k TEXT, a TEXT, b REAL, c TEXT)");
} // namespace

class TestRowCopy : public QObject {
    Q_OBJECT
private slots:
    void valuesPassThroughAndFillsAreBound()
    {
        // Untyped columns keep each value's own storage class, which only SQLite does, so the test
        // skips on PostgreSQL.
        SKIP_ON_POSTGRES("the storage class of each value in untyped columns");
        TestBook book;
        Database &db = book.db();
        db.exec(QStringLiteral("create table t(k text, a, b, c)"));
        db.exec(QStringLiteral("insert into t values('old','华南商行“甲”',12.5,NULL),('old','',7,'3.10'),"
                               "('other','x',1,1)"));
        copyNegated(db);
        // Passed-through values keep their class: NULL stays null, and '3.10' stays text rather
        // than 3.1. The filled -7 is bound as a double and reads back as real.
        QCOMPARE(rows(db, QStringLiteral("new")),
                 (QStringList{QStringLiteral("text:华南商行“甲”|real:-12.5|null:∅"),
                              QStringLiteral("text:|real:-7.0|text:3.10")}));
        // RowCopy::lastInsertId must equal the rowid of the last copied row.
        QCOMPARE(RowCopy::lastInsertId(db),
                 db.selectValues(QStringLiteral("select max(rowid) from t")).first()[0].toLongLong());
        // Nothing to copy is no error.
        QCOMPARE(RowCopy::copy(db, Select, {QStringLiteral("none")}, Insert, {-1, 0, 1, 2},
                               [](int, const RowCopy::Source &) { return QVariant(QStringLiteral("x")); }),
                 0);
    }

    void typedValuesPassThrough()
    {
        TestBook book;
        Database &db = book.db();
        db.exec(TypedTable);
        db.exec(QStringLiteral("insert into t values('old','华南商行“甲”',12.5,NULL),('old','',7,'3.10'),"
                               "('other','x',1,'1')"));
        copyNegated(db);
        QStringList copied;
        // c is a TEXT column, so '3.10' keeps its trailing zero and NULL stays null.
        for (const QVariantList &v :
             db.selectValues(QStringLiteral("select a, b, c from t where k='new' order by rowid")))
            copied << v[0].toString() + u'|' + QString::number(v[1].toDouble()) + u'|'
                          + (v[2].isNull() ? QStringLiteral("∅") : v[2].toString());
        QCOMPARE(copied, (QStringList{QStringLiteral("华南商行“甲”|-12.5|∅"), QStringLiteral("|-7|3.10")}));
        QCOMPARE(RowCopy::lastInsertId(db),
                 db.selectValues(QStringLiteral("select max(rowid) from t")).first()[0].toLongLong());
    }

    // A refused insert throws, and both statements serve the next copy.
    void aFailureLeavesTheStatementsReady()
    {
        TestBook book;
        Database &db = book.db();
        db.exec(TypedTable);
        db.exec(QStringLiteral("insert into t values('old','a',1,'1'),('old','b',2,'2')"));
        // The trigger refuses only rows whose k is 'bad', so the same table still takes the 'good'
        // copy afterwards.
        failingTrigger(db, QStringLiteral("refuse"), QStringLiteral("before insert"), QStringLiteral("t"),
                       QStringLiteral("new.k='bad'"));
        auto copyAs = [&](const QString &key) {
            return RowCopy::copy(db, Select, {QStringLiteral("old")}, Insert, {-1, 0, 1, 2},
                                 [&](int, const RowCopy::Source &) { return QVariant(key); });
        };
        QVERIFY_THROWS_EXCEPTION(DbError, copyAs(QStringLiteral("bad")));
        // No row with key 'bad' was written.
        QCOMPARE(count(db, QStringLiteral("bad")), 0);
        // The copy after the failure must still copy both rows through the same statement texts.
        QCOMPARE(copyAs(QStringLiteral("good")), 2);
        QCOMPARE(count(db, QStringLiteral("good")), 2);
    }

    // The connection closes over statements prepared for copies.
    void theBookClosesAfterACopy()
    {
        TestBook book;
        Database &db = book.db();
        db.exec(TypedTable);
        db.exec(QStringLiteral("insert into t values('old','a',1,'1')"));
        QCOMPARE(RowCopy::copy(db, Select, {QStringLiteral("old")}, Insert, {-1, 0, 1, 2},
                               [](int, const RowCopy::Source &) { return QVariant(QStringLiteral("new")); }),
                 1);
        // Closing must succeed after a copy has run, and openAgain reopens the same folder to show
        // the copied row was kept.
        db.close();
        QVERIFY(!db.isOpen());
        QVERIFY(TestBook::openAgain(db, book.folder()));
        QCOMPARE(count(db, QStringLiteral("new")), 1);
    }
};

QTEST_MAIN(TestRowCopy)
#include "tst_rowcopy.moc"
