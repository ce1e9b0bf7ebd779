/*
 * Checks how SQL written for SQLite is carried to PostgreSQL by Dialect::adapt and split into
 * statements by Dialect::statements. It then runs the same queries against the run's engine
 * through TestBook to show that both engines read alike. The text-only cases compare adapted
 * strings and nothing else. The rest create tables, insert rows and read them back. They cover
 * half-away-from-zero rounding in FenSum and round(), binding a whole list as one value, catalogue
 * lookups, generated keys, byte-wise text order and LIKE folding only ASCII letters.
 */
#include <QTest>

#include "store/dialect.h"
#include "store/fensum.h"
#include "support/testbook.h"

class TestDialect : public QObject {
    Q_OBJECT
private slots:
    void sqliteTakesStatementsAsWritten()
    {
        const QString ddl = QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, x REAL)");
        // For SQLite, adapt returns the text unchanged, even SQLite-only words such as
        // AUTOINCREMENT and BEGIN IMMEDIATE.
        QCOMPARE(Dialect::adapt(Engine::Sqlite, ddl), ddl);
        QCOMPARE(Dialect::adapt(Engine::Sqlite, QStringLiteral("BEGIN IMMEDIATE")),
                 QStringLiteral("BEGIN IMMEDIATE"));
    }

    void postgresStatements_data()
    {
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgres");
        // An AUTOINCREMENT key becomes bigserial and REAL becomes double precision. Text columns
        // get COLLATE "C", which makes PostgreSQL compare them by bytes as SQLite does.
        QTest::newRow("auto key")
            << "CREATE TABLE t (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 金额 REAL, s TEXT)"
            << "CREATE TABLE t (编号 bigserial PRIMARY KEY, 金额 double precision, s text "
               "COLLATE \"C\")";
        // A table with no declared key gets a rowid bigserial column appended, standing in for
        // SQLite's implicit rowid. INTEGER becomes bigint.
        QTest::newRow("no key: a rowid") << "CREATE TABLE t (a TEXT NOT NULL UNIQUE, hr INTEGER DEFAULT 0)"
                                         << "CREATE TABLE t (a text COLLATE \"C\" NOT NULL UNIQUE, hr bigint "
                                            "DEFAULT 0, rowid bigserial)";
        // Create-as-select declares no column types, so it passes through untouched.
        QTest::newRow("as select") << "create table a2024 as select * from customer_lc"
                                   << "create table a2024 as select * from customer_lc";
        QTest::newRow("added column") << "alter table customer_qx add column yhdz INTEGER DEFAULT 0"
                                      << "alter table customer_qx add column yhdz bigint DEFAULT 0";
        QTest::newRow("begin") << "BEGIN IMMEDIATE"
                               << "BEGIN";
        // A cast to integer becomes bigint, so an amount times 100 keeps 64 bits.
        QTest::newRow("64-bit casts") << "select cast(x*100 as integer) from t"
                                      << "select cast(x*100 as bigint) from t";
        // Each unnamed subquery in FROM gets an alias, numbered from the outside in: the outer one
        // becomes sub1 and the nested one sub2.
        QTest::newRow("subqueries named") << "select max(d) from (select a as d from t union all select b "
                                             "from (select b from u limit 1)) where 1"
                                          << "select max(d) from (select a as d from t union all select b "
                                             "from (select b from u limit 1) as sub2) "
                                             "as sub1 where 1";
        // A subquery that already has a name, with or without AS, is left alone.
        QTest::newRow("named subquery kept") << "select x from (select 1 as x) q join (select 2) as r on 1"
                                             << "select x from (select 1 as x) q join (select 2) as r on 1";
        // The NOT INDEXED and INDEXED BY planner hints are removed whole, with their index name.
        QTest::newRow("planner hints")
            << "select a from t not indexed where b in (select c from u indexed by ix_u)"
            << "select a from t where b in (select c from u)";
        // Only the function round( becomes round_away. A name ending in round, or a qualified
        // t.round, is kept.
        QTest::newRow("rounding")
            << "select round(x*100), round(x, 2), x_round(1), t.round (2) from t"
            << "select round_away(x*100), round_away(x, 2), x_round(1), t.round (2) from t";
        // LIKE becomes ilike whatever its letter case. A word that merely begins with like, such
        // as likely(, is untouched.
        QTest::newRow("like")
            << "select a from t where a like ? escape '\\' and b not LIKE 'x%' and likely(1)"
            << "select a from t where a ilike ? escape '\\' and b not ilike 'x%' and likely(1)";
        // Column names that are, or begin with, type words stay as they are.
        QTest::newRow("names alone") << "select text, integer_part from t"
                                     << "select text, integer_part from t";
    }
    void postgresStatements()
    {
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        QCOMPARE(Dialect::adapt(Engine::Postgres, sqlite), postgres);
    }

    void scriptsSplitOutsideQuotes()
    {
        // The script has a ';' inside a comment, inside a quoted string, inside a dollar-quoted
        // body and inside a string with a doubled quote. Only the semicolons outside all of these
        // split statements. The comment line is dropped, and the empty statement after ';;' yields
        // nothing.
        const QString script = QStringLiteral("-- a; comment\ninsert into t values('a;b');\n"
                                              "create function f() returns int as $f$ select 1; $f$;;\n"
                                              "update t set a='it''s; fine'");
        QCOMPARE(Dialect::statements(script),
                 (QStringList{"insert into t values('a;b')",
                              "create function f() returns int as $f$ select 1; $f$",
                              "update t set a='it''s; fine'"}));
    }

    // What follows runs on the engine of the run, and must read the same on both.
    void fenSumRoundsHalfAwayFromZero()
    {
        TestBook book;
        Database &db = book.db();
        // FenSum::ensure must succeed before the expression from FenSum::of can be used in a
        // query.
        QVERIFY(FenSum::ensure(db));
        db.exec(QStringLiteral("create table amounts (x REAL)"));
        // Each call re-reads the whole table, summing column x in fen through the expression
        // FenSum::of builds, and returns the result as an integer.
        const auto sum = [&] {
            return db
                .selectOne(QStringLiteral("select ") + FenSum::of(QStringLiteral("x"), true)
                           + QStringLiteral(" as s from amounts"))
                .integer(QStringLiteral("s"));
        };
        // An empty table must read as 0.
        QCOMPARE(sum(), 0);
        for (double x : {0.125, -0.125, 1.005, 12345678.91, -0.004, 0.005})
            db.exec(QStringLiteral("insert into amounts(x) values(?)"), {x});
        // A null row must add nothing to the sum.
        db.exec(QStringLiteral("insert into amounts(x) values(null)"));
        // 13 - 13 + 100 (1.005 is 1.00499.. in binary) + 1234567891 + 0 + 1
        QCOMPARE(sum(), 1234567992);
    }

    // Amounts become fen through round(): halves go away from zero on both.
    void roundTakesHalvesAwayFromZero_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<qint64>("fen");
        QTest::addColumn<double>("cent");
        // Each amount is read back two ways: cast(round(x*100)) as whole fen, and round(x, 2) as a
        // double.
        QTest::newRow("half up") << 0.125 << qint64(13) << 0.13;
        QTest::newRow("half down") << -0.125 << qint64(-13) << -0.13;
        // Rounding half to even would give 2 fen here; both engines must give 3.
        QTest::newRow("even half") << 0.025 << qint64(3) << 0.03;
        // x*100 falls just below 100.5 and gives 100 fen, while round(x, 2) must still give 1.01.
        QTest::newRow("below half") << 1.005 << qint64(100) << 1.01;
        QTest::newRow("large") << 12345678.915 << qint64(1234567892) << 12345678.92;
    }
    void roundTakesHalvesAwayFromZero()
    {
        QFETCH(double, x);
        QFETCH(qint64, fen);
        QFETCH(double, cent);
        TestBook book;
        Database &db = book.db();
        db.exec(QStringLiteral("create table amounts (x REAL)"));
        db.exec(QStringLiteral("insert into amounts(x) values(?)"), {x});
        // round is used here as written, and both engines must return the same fen and cents.
        const Row r = db.selectOne(
            QStringLiteral("select cast(round(x*100) as integer) as f, round(x, 2) as c from amounts"));
        QCOMPARE(r.integer(QStringLiteral("f")), fen);
        QCOMPARE(r.number(QStringLiteral("c")), cent);
    }

    // A list of any length goes in as one bound value.
    void aListBindsAsOneValue()
    {
        TestBook book;
        Database &db = book.db();
        // The quote inside 中'文 makes sure the list value is bound and never spliced into the SQL
        // text.
        for (const char *s : {"a", "中'文", "b", "x"})
            db.exec(QStringLiteral("insert into customer_prtsm(cont) values(?)"), {QString::fromUtf8(s)});
        QStringList found;
        // boundTexts gives this engine's placeholder that takes one JSON array text for the whole
        // IN list. "y" matches no row, and "a" and "x" are not asked for, so only two rows come
        // back.
        for (const Row &r :
             db.select(QStringLiteral("select cont from customer_prtsm where cont in (")
                           + Dialect::boundTexts(db.engine()) + QStringLiteral(") order by cont"),
                       {QStringLiteral("[\"中'文\",\"b\",\"y\"]")}))
            found << r.text(QStringLiteral("cont"));
        // Ordered by bytes, "b" comes before the CJK text.
        QCOMPARE(found, (QStringList{"b", "中'文"}));
    }

    void catalogueReadsTheSameOnBoth()
    {
        TestBook book;
        Database &db = book.db();
        QVERIFY(db.tables().contains(QStringLiteral("customer_lc")));
        QVERIFY(db.hasTable(QStringLiteral("Temployee")));
        QVERIFY(!db.hasTable(QStringLiteral("no_such_table")));
        // columns returns the names in the order the table declares them.
        QCOMPARE(db.columns(QStringLiteral("customer_yhzh")), (QStringList{"zhid", "qcfen", "yefen"}));
        QCOMPARE(db.columns(QStringLiteral("setting")), (QStringList{"setname", "restr"}));
    }

    void insertsGiveTheirKeyAndKeepTheirOrder()
    {
        TestBook book;
        Database &db = book.db();
        // No key is given, so 编号 is generated.
        db.exec(QStringLiteral("insert into customer_lc(日期, 单据编号) values('2026-5-1', 'a')"));
        const qint64 first = db.lastInsertId();
        db.exec(QStringLiteral("insert into customer_lc(日期, 单据编号) values('2026-5-1', 'b')"));
        // Consecutive inserts get consecutive keys, and the last one is also the table's maximum.
        QCOMPARE(db.lastInsertId(), first + 1);
        QCOMPARE(db.selectOne(QStringLiteral("select max(编号) as k from customer_lc")).integer("k"),
                 first + 1);
        // A table without a key of its own keeps the order rows came in.
        for (const char *name : {"z", "a", "m"})
            db.exec(QStringLiteral("insert into customer_prtsm(cont) values(?)"),
                    {QString::fromLatin1(name)});
        QStringList order;
        // Ordering by rowid must give insertion order z, a, m, not alphabetical order.
        for (const Row &r : db.select(QStringLiteral("select cont from customer_prtsm order by rowid")))
            order << r.text(QStringLiteral("cont"));
        QCOMPARE(order, (QStringList{"z", "a", "m"}));
    }

    void textComparesByBytes()
    {
        TestBook book;
        Database &db = book.db();
        for (const char *s : {"b", "中", "B", "a", "Z"})
            db.exec(QStringLiteral("insert into customer_prtsm(cont) values(?)"), {QString::fromUtf8(s)});
        QStringList order;
        for (const Row &r : db.select(QStringLiteral("select cont from customer_prtsm order by cont")))
            order << r.text(QStringLiteral("cont"));
        // Byte order puts upper-case ASCII before lower case and the three-byte UTF-8 character
        // last, unlike a locale collation.
        QCOMPARE(order, (QStringList{"B", "Z", "a", "b", "中"}));
        // instr counts characters, not bytes: '科目' starts at the third character, where a byte
        // count would give 7.
        QCOMPARE(db.selectOne(QStringLiteral("select instr('会计科目', '科目') as i")).integer("i"), 3);
    }

    // LIKE folds ASCII letters only, on both.
    void likeFoldsAsciiLetters()
    {
        TestBook book;
        Database &db = book.db();
        for (const char *s : {"QT20260310001", "Äpfel", "xf20260310002"})
            db.exec(QStringLiteral("insert into customer_prtsm(cont) values(?)"), {QString::fromUtf8(s)});
        const auto found = [&](const char *pattern) {
            QStringList out;
            for (const Row &r : db.select(QStringLiteral("select cont from customer_prtsm where cont like ? "
                                                         "order by cont"),
                                          {QString::fromUtf8(pattern)}))
                out << r.text(QStringLiteral("cont"));
            return out;
        };
        // A lower-case pattern matches upper-case text, and the reverse.
        QCOMPARE(found("%qt2026%"), QStringList{"QT20260310001"});
        QCOMPARE(found("XF%"), QStringList{"xf20260310002"});
        // Letters outside ASCII are not folded, so ä does not match Ä.
        QCOMPARE(found("äpfel"), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
