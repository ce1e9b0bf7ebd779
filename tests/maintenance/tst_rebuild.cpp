/*
 * Tests Rebuild::run, which returns a filled book to a fresh state, and Compaction::compact.
 * keepOptions builds a book through fullBook and rebuilds it with each mix of partners, staff and
 * subjects kept. It then compares kept tables with snapshots, checks reset tables against their
 * defaults, and checks that the archive tables are gone. failureLeavesBookUnchanged makes the
 * rebuild fail early through a trigger and late through the step callback, and expects the book
 * unchanged both times. compactionKeepsTheBook bloats the file with deleted rows, then checks that
 * compaction keeps every table and shrinks the file.
 */
#include <QFileInfo>
#include <QtTest>

#include "audit/audit.h"
#include "closing/closingfixture.h"
#include "closing/monthclose.h"
#include "closing/yearclose.h"
#include "maintenance/compaction.h"
#include "maintenance/rebuild.h"
#include "context/rights.h"
#include "support/failingtrigger.h"
#include "support/testbook.h"
#include "users/password.h"

using namespace ClosingFixture;

namespace {
qint64 count(Database &db, const QString &table)
{
    // Quoted, the name is taken as it is; PostgreSQL made it lower case.
    return db
        .selectOne(
            QStringLiteral("select count(*) as n from \"%1\"").arg(db.isPostgres() ? table.toLower() : table))
        .integer(QStringLiteral("n"));
}

// The golden book after a closed year and a closed month, with staff,
// a department, company details and drafts.
void fullBook(TestBook &book)
{
    Database &db = book.db();
    // The closes below leave the archive tables that keepOptions expects to find before the
    // rebuild and expects gone after it.
    const Golden g = makeBook(db);
    FakeDialogs dialogs;
    MonthClose(db, dialogs).run({QStringLiteral("一月"), QStringLiteral("2007-1-31"), QDate(2007, 1, 1)});
    // The year close sits between the two month closes, so the book holds a closed year followed
    // by a closed month in the next year.
    YearClose(book.dm(), dialogs)
        .run({QStringLiteral("2007年"), QStringLiteral("2007-12-31"), QDate(2007, 2, 1), QDate(2008, 1, 5)});
    MonthClose(db, dialogs).run({QStringLiteral("一月"), QStringLiteral("2008-1-31"), QDate(2008, 1, 1)});
    // Each insert below puts a row into a table that the rebuild either keeps or empties, so every
    // keep option has something to preserve or remove.
    db.exec(QStringLiteral(
        "insert into customer_members(职员编号,职员姓名,pro,pw) values('007','张三','member','x')"));
    db.exec(QStringLiteral("insert into customer_qx(xh) values('007')"));
    db.exec(QStringLiteral("insert into customer_bm(部门) values('财务部')"));
    db.exec(QStringLiteral("insert into Temployee(FClientName,selfid) values(?,?)"), {PartnerA, g.a});
    db.exec(QStringLiteral("insert into customer_cg(日期,单据编号,单据类型,pro) "
                           "values('2008-2-1','QT20080201001','收入单','cg')"));
    db.exec(QStringLiteral("insert into customer_products(spname) values('商品')"));
    // After the rebuild, customer_kctree must hold only its one default row, so this extra class
    // has to go.
    db.exec(QStringLiteral(
        "insert into customer_kctree(classname,selfid,parentid) values('类','1','159205206')"));
    db.exec(QStringLiteral("insert into TMessage(cont) values('x')"));
    CompanyInfo(db).setValue(CompanyInfo::Name, QStringLiteral("某公司"));
    // jccount is stored so keepOptions can see it survive the rebuild, while every other setting
    // it checks is reset.
    Settings(db).set(QStringLiteral("jccount"), QStringLiteral("5"));
}
} // namespace

class TestRebuild : public QObject {
    Q_OBJECT
private slots:
    void keepOptions_data();
    void keepOptions();
    void failureLeavesBookUnchanged();
    void compactionKeepsTheBook();
};

void TestRebuild::keepOptions_data()
{
    // One row per keep choice; together they take both branches of every option, and keep all
    // covers the case where nothing kept is reset.
    QTest::addColumn<bool>("partners");
    QTest::addColumn<bool>("staff");
    QTest::addColumn<bool>("subjects");
    QTest::newRow("keep nothing") << false << false << false;
    QTest::newRow("keep partners") << true << false << false;
    QTest::newRow("keep staff") << false << true << false;
    QTest::newRow("keep subjects") << false << false << true;
    QTest::newRow("keep all") << true << true << true;
}

void TestRebuild::keepOptions()
{
    QFETCH(bool, partners);
    QFETCH(bool, staff);
    QFETCH(bool, subjects);
    TestBook book;
    fullBook(book);
    Database &db = book.db();
    // These archives come from fullBook's closes; finding them here makes their absence after the
    // rebuild meaningful.
    QVERIFY(db.tables().filter(QStringLiteral("backup_")).size() == 14);
    QVERIFY(db.tables().contains(QStringLiteral("customer_yjxsybb_2008#1#1_2008#1#31")));
    // Snapshots of the tables that an option keeps; each is compared after the rebuild only when
    // its option is on.
    const QStringList wldw = dump(db, QStringLiteral("select * from customer_wldw"));
    const QStringList members = dump(db, QStringLiteral("select * from customer_members"));
    const QStringList rights = dump(db, QStringLiteral("select * from customer_qx"));
    const QStringList kjkm = dump(db, QStringLiteral("select * from customer_kjkm"));

    Rebuild::run(db, {partners, staff, subjects});

    if (partners) {
        QCOMPARE(dump(db, QStringLiteral("select * from customer_wldw")), wldw);
        // The single Temployee row added by fullBook survives only when partners are kept.
        QCOMPARE(count(db, QStringLiteral("Temployee")), 1);
    } else {
        // The customer and supplier groups stay: new partners hang below them.
        QCOMPARE(dump(db, QStringLiteral("select id,单位名称,sys,pro from customer_wldw")),
                 (QStringList{QStringLiteral("22|客户|1|class"), QStringLiteral("24|供应商|1|class")}));
        QCOMPARE(count(db, QStringLiteral("Temployee")), 0);
        QCOMPARE(count(db, QStringLiteral("TMessage")), 0);
    }
    if (staff) {
        QCOMPARE(dump(db, QStringLiteral("select * from customer_members")), members);
        QCOMPARE(dump(db, QStringLiteral("select * from customer_qx")), rights);
        QCOMPARE(count(db, QStringLiteral("customer_bm")), 1);
    } else {
        // Without staff, customer_members holds only the user qorvu, with pro sys and the digest
        // of qorvu as its password.
        QCOMPARE(
            dump(db, QStringLiteral("select 职员编号,职员姓名,pro,pw from customer_members")),
            QStringList{QStringLiteral("qorvu|超级管理员|sys|") + Password::digest(QStringLiteral("qorvu"))});
        const Rows qx = db.select(QStringLiteral("select * from customer_qx"));
        QCOMPARE(qx.size(), 1);
        QCOMPARE(qx[0].text(QStringLiteral("xh")), QStringLiteral("qorvu"));
        int flags = 0;
        // Column 0 is xh; every later column except cbview and rowid must be 1 and is counted
        // toward flags.
        for (int i = 1; i < qx[0].record().count(); ++i) {
            // PostgreSQL's stand-in for SQLite's rowid is no right.
            if (qx[0].record().fieldName(i) == u"cbview" || qx[0].record().fieldName(i) == u"rowid")
                continue;
            QCOMPARE(qx[0].record().value(i).toInt(), 1);
            ++flags;
        }
        // The 33 delivered flags and every right added since, all on.
        QCOMPARE(flags, int(Rights::allFlags().size() + Rights::addedFlags().size()));
        QCOMPARE(count(db, QStringLiteral("customer_bm")), 0);
    }
    if (subjects)
        QCOMPARE(dump(db, QStringLiteral("select * from customer_kjkm")), kjkm);
    else
        QCOMPARE(dump(db, QStringLiteral("select * from customer_kjkm")),
                 dump(db, QStringLiteral("select * from customer_kjkmbackup")));
    // A new subject still gets a key of its own.
    addSubject(db, QStringLiteral("新科目"), 47);
    // Whichever subjects were kept, the new row's key must come out above 64.
    QVERIFY(db.lastInsertId() > 64);

    // These tables must be empty whatever is kept; the table name doubles as the failure message.
    for (const char *t :
         {"customer_lc", "customer_lsz_total", "customer_lsz_xj", "customer_lsz_bank", "customer_lsz_wlfx",
          "customer_lsz_xs", "customer_lsz_gdzc", "customer_kucun", "customer_yjlist", "customer_yjbackup",
          "customer_backupyearlist", "customer_cg", "customer_wlz", "customer_products"})
        QVERIFY2(count(db, QLatin1String(t)) == 0, t);
    QVERIFY(db.tables().filter(QStringLiteral("backup_")).isEmpty());
    QVERIFY(db.tables().filter(QStringLiteral("customer_yjxsybb")).isEmpty());
    // Company info goes back to its three named entries with empty values, in insertion order, so
    // the name stored by fullBook is gone.
    QCOMPARE(dump(db, QStringLiteral("select cname,cval from customer_coinfo order by rowid")),
             (QStringList{QStringLiteral("电话|"), QStringLiteral("地址|"), QStringLiteral("公司名称|")}));
    // Fixed assets, stock classes and warehouses each come back as exactly one default row.
    QCOMPARE(dump(db, QStringLiteral("select classname,parentid,selfid from customer_gdzc")),
             QStringList{QStringLiteral("固定资产|1|23")});
    QCOMPARE(dump(db, QStringLiteral("select classname,parentid,pro,cs,selfid from customer_kctree")),
             QStringList{QStringLiteral("生产组装商品|mother|customer|customer|159205206")});
    QCOMPARE(dump(db, QStringLiteral("select ckname from customer_ck")),
             QStringList{QStringLiteral("默认仓库")});
    // Each setting returns to its starting value, except jccount, which keeps the 5 stored by
    // fullBook.
    for (const auto &[key, value] : {std::pair{"createion", "0"},
                                     {"opendate", ""},
                                     {"lastjc", ""},
                                     {"wizzard", "1"},
                                     {"initcash", "0"},
                                     {"yecash", "0"},
                                     {"initbankmoney", "0"},
                                     {"bankmoney", "0"},
                                     {"jccount", "5"}})
        QCOMPARE(setting(db, QLatin1String(key)), QLatin1String(value));
}

void TestRebuild::failureLeavesBookUnchanged()
{
    TestBook book;
    fullBook(book);
    Database &db = book.db();
    // The trigger makes every insert into customer_coinfo fail, so the rebuild throws at the point
    // where it refills company info.
    failingTrigger(db, QStringLiteral("fail"), QStringLiteral("before insert"),
                   QStringLiteral("customer_coinfo"));
    const QStringList before = dumpBook(db);
    QVERIFY_THROWS_EXCEPTION(DbError, Rebuild::run(db, {}));
    // The whole book must match the snapshot, so nothing done before the failure may remain.
    QCOMPARE(dumpBook(db), before);
    // And a failure at the very end, after the archives were dropped.
    dropTrigger(db, QStringLiteral("fail"), QStringLiteral("customer_coinfo"));
    const QStringList again = dumpBook(db);
    // The callback receives each step number; throwing at step 12 injects the late failure.
    QVERIFY_THROWS_EXCEPTION(DbError, Rebuild::run(db, {}, [](int step) {
                                 if (step == 12)
                                     throw DbError(QStringLiteral("injected"));
                             }));
    QCOMPARE(dumpBook(db), again);
}

void TestRebuild::compactionKeepsTheBook()
{
    TestBook book;
    Database &db = book.db();
    makeBook(db);
    // 3000 rows of 400 characters, about 1.2 million characters, are inserted and then deleted,
    // leaving free space that compaction should give back.
    db.transaction([&] {
        for (int i = 0; i < 3000; ++i)
            db.exec(QStringLiteral("insert into customer_fav(cont) values(?)"), {QString(400, u'x')});
    });
    db.exec(QStringLiteral("delete from customer_fav"));
    // The audit table is left out of the comparison, since compaction adds its own entry there.
    const QStringList log{QStringLiteral("customer_czrz")};
    const QStringList before = dumpBook(db, log);
    const bool onFile = !TestBook::onPostgres();
    book.dm().disconnect();
    // The size is read while the book is closed, so it is the file's final size on disk.
    const qint64 bloated = QFileInfo(book.dm().mainPath()).size();
    QVERIFY(book.dm().connect());
    QVERIFY(Compaction::compact(book.dm()));
    QVERIFY(book.dm().isConnected());
    QCOMPARE(dumpBook(book.db(), log), before);
    QCOMPARE(dump(book.db(), QStringLiteral("select kind from customer_czrz order by 编号 desc limit 1")),
             QStringList{Audit::Kind::Compaction});
    book.dm().disconnect();
    if (!onFile)
        return; // the server keeps its own files
    QVERIFY(QFileInfo(book.dm().mainPath()).size() < bloated);
    // Nothing is left beside the book.
    QCOMPARE(QDir(book.folder()).entryList(QDir::Files),
             (QStringList{QStringLiteral("data.dat"), QStringLiteral("sdata.dat")}));
}

QTEST_GUILESS_MAIN(TestRebuild)
#include "tst_rebuild.moc"
