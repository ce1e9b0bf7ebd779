/*
 * Checks dateRangeCondition, which turns a date range into an SQL condition with bound parameters.
 * For many stored date texts, malformed ones and NULL included, it must pick exactly the rows that
 * the slower datevalue(...) between ... comparison picks. On SQLite, the query plan for it must
 * seek in the ix_xj_date index rather than scan the journal, and the subquery from dateRangeRowids
 * must not scan the journal either.
 */
#include <QTest>

#include "reports/daterangesql.h"
#include "reports/moneyledger.h"
#include "store/database.h"
#include "store/datevalue.h"
#include "support/testbook.h"

namespace {
// Collects the keys of the journal rows that match where, ordered by key so that two conditions
// compare as plain lists. where is pasted into the SQL text, and params are bound in order.
QList<qint64> keysBy(Database &db, const QString &where, const QVariantList &params)
{
    QList<qint64> keys;
    db.forEach(QStringLiteral("select 帐款编号 from customer_lsz_xj where %1 order by 帐款编号").arg(where),
               params, [&](const QSqlQuery &q) { keys << q.value(0).toLongLong(); });
    return keys;
}
} // namespace

class TstDateRange : public QObject {
    Q_OBJECT
private slots:
    // Whatever the texts look like, the index-friendly condition finds
    // exactly the rows that datevalue() between finds.
    void sameRowsAsDatevalue_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("one month") << QDate(2024, 3, 1) << QDate(2024, 3, 31);
        QTest::newRow("january") << QDate(2024, 1, 1) << QDate(2024, 1, 31);
        QTest::newRow("october to december") << QDate(2024, 10, 5) << QDate(2024, 12, 31);
        QTest::newRow("one day") << QDate(2024, 1, 5) << QDate(2024, 1, 5);
        QTest::newRow("whole year") << QDate(2024, 1, 1) << QDate(2024, 12, 31);
        QTest::newRow("across years") << QDate(2023, 11, 15) << QDate(2025, 2, 3);
        // With the start after the end, between matches nothing, so the fast condition must match
        // nothing as well.
        QTest::newRow("end before start") << QDate(2024, 5, 1) << QDate(2024, 4, 1);
    }
    void sameRowsAsDatevalue()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        TestBook book;
        // The texts mix separators, zero padding, leading text and spaces, impossible months,
        // compact and bare-year forms, and an empty text. Agreement must hold both for forms
        // datevalue accepts and for forms it rejects.
        const QStringList texts{"2024-3-5",   "2024-03-05", "2024/3/5",   "2024.3.31",  "2024年3月5日",
                                "2024-3-31",  "2024-1-5",   "2024-1-15",  "2024-10-5",  "2024-11-30",
                                "2024-12-31", "2024-2-29",  "2024--3--5", "2024-003-5", " 2024-3-5",
                                "x2024-1-5",  "2024-13-1",  "2024",       "2023-12-31", "2023-11-15",
                                "2025-2-3",   "2025-2-4",   "2025-1-1",   "999-1-1",    "20240305",
                                "",           "2024-1-05",  "2024-12-1"};
        for (const QString &t : texts)
            book.db().exec(QStringLiteral("insert into customer_lsz_xj(录入时间,金额) values(?,1)"), {t});
        // A NULL date must be left out by both conditions alike.
        book.db().exec(QStringLiteral("insert into customer_lsz_xj(录入时间,金额) values(null,1)"));
        const SqlCondition c =
            dateRangeCondition(QStringLiteral("customer_lsz_xj"), QStringLiteral("录入时间"), start, end);
        const QList<qint64> fast = keysBy(book.db(), c.sql, c.params);
        // The reference condition compares datevalue's serial with the dateSerial of each bound.
        const QList<qint64> slow = keysBy(book.db(), QStringLiteral("datevalue(录入时间) between ? and ?"),
                                          {dateSerial(start), dateSerial(end)});
        QCOMPARE(fast, slow);
    }

    // The plan seeks in the date index instead of reading the journal.
    void usesTheDateIndex()
    {
        SKIP_ON_POSTGRES("reads SQLite's query plan");
        TestBook book;
        // Creates the journal's indexes, including the ix_xj_date index that the plan is expected
        // to use.
        MoneyLedger::ensureIndexes(book.db());
        const SqlCondition c =
            dateRangeCondition(QStringLiteral("customer_lsz_xj"), QStringLiteral("录入时间"),
                               QDate(2024, 3, 1), QDate(2024, 3, 31));
        QStringList plan;
        // Column 3 of explain query plan holds the detail text, which names any index used or any
        // table scanned.
        book.db().forEach(
            QStringLiteral(
                "explain query plan select 帐款编号 from customer_lsz_xj where %1 order by 帐款编号")
                .arg(c.sql),
            c.params, [&](const QSqlQuery &q) { plan << q.value(3).toString(); });
        const QString joined = plan.join(u'\n');
        QVERIFY2(joined.contains(QStringLiteral("ix_xj_date")), qPrintable(joined));
        QVERIFY2(!joined.contains(QStringLiteral("SCAN customer_lsz_xj")), qPrintable(joined));

        // The rowids form is a subquery yielding column k, so it is wrapped in an outer select
        // before its plan is read.
        const SqlCondition k = dateRangeRowids(QStringLiteral("customer_lsz_xj"), QStringLiteral("录入时间"),
                                               QDate(2024, 3, 1), QDate(2024, 3, 31));
        plan.clear();
        book.db().forEach(QStringLiteral("explain query plan select k from (%1) order by k").arg(k.sql),
                          k.params, [&](const QSqlQuery &q) { plan << q.value(3).toString(); });
        const QString keys = plan.join(u'\n');
        QVERIFY2(!keys.contains(QStringLiteral("SCAN customer_lsz_xj")), qPrintable(keys));
    }
};

QTEST_GUILESS_MAIN(TstDateRange)
#include "tst_daterange.moc"
