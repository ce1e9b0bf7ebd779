/*
 * Checks that every change made through the program's stores and engines appends exactly one audit
 * entry, naming the current user, the kind of change and its object. The entry must commit or roll
 * back together with its change. Each test builds a fresh TestBook. init sets the same user and
 * freezes the clock at 9:30 on Today, so entries can be predicted. Audit::check walks the stored
 * entries and reports how many it found, whether they are whole and the first broken number.
 * tamper edits the book outside the program so that check can be shown to catch it. The last tests
 * cover the log's refusal of in-program edits and its list filters.
 */
#include <QProcess>
#include <QTest>
#include <functional>

#include "audit/audit.h"
#include "audit/auditlog.h"
#include "closing/monthclose.h"
#include "maintenance/rebuild.h"
#include "maintenance/systemsettings.h"
#include "context/rights.h"
#include "masterdata/partners.h"
#include "masterdata/subjects.h"
#include "support/failingtrigger.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "bank/bankschema.h"
#include "bank/statementstore.h"
#include "masterdata/opening.h"
#include "masterdata/partnersearch.h"
#include "store/booklocation.h"
#include "users/accounts.h"
#include "users/loginflow.h"
#include "users/staff.h"
#include "vouchers/draftstore.h"
#include "vouchers/postingengine.h"
#include "vouchers/reversalengine.h"
#include "vouchers/voucherprint.h"
#include "../vouchers/voucherfixture.h"
#include "users/rightsstore.h"

using namespace VoucherFixture;

namespace {
// Fixed day shared by init's clock, the engines and the date filters, so every run sees the same
// date.
const QDate Today(2026, 3, 10);

// Kinds of all entries in 编号 order, which the tests treat as the order of recording.
QStringList kinds(Database &db)
{
    return dump(db, "select kind from customer_czrz order by 编号");
}

// Newest entry as one string; dump joins a row's columns with '|', giving the user|kind|object
// form that eachChangeLeavesItsEntry compares against.
QStringList lastEntry(Database &db)
{
    return dump(db, "select czy,kind,object from customer_czrz order by 编号 desc limit 1");
}

// Income voucher dated Today against the given partner key: one line on subject 40 for 50, paid in
// cash. The default number is the object the posting, reversal and draft rows expect.
Voucher income(const QString &partner, const QString &number = QStringLiteral("QT20260310001"))
{
    return withPartner(VoucherKind::Income, Today, number, QStringLiteral("甲公司"), partner,
                       QStringLiteral("现金"), QStringLiteral("50"), {{"销售收入", 40, "50"}});
}

// A posting that fails after its third statement; true when it threw.
bool postingFailsMidway(Database &db, const QString &partner)
{
    FakeDialogs dialogs;
    PostingEngine failing(db, dialogs, Today);
    // afterWrite receives the index of each statement the engine has written, so throwing at index
    // 2 aborts after the third. The rollback then has partly written data to undo.
    failing.afterWrite = [](int i) {
        if (i == 2)
            throw DbError(QStringLiteral("磁盘已满"));
    };
    // Only DbError counts as the expected failure; any other exception leaves this helper and
    // reaches the test.
    try {
        failing.post(income(partner));
    } catch (const DbError &) {
        return true;
    }
    // Reaching here means the posting completed, which the callers' QVERIFY turns into a failure.
    return false;
}

// Runs sql on the book with the engine's own tool, the log's guards dropped
// first, as someone tampering would.
void tamper(const QString &folder, const QString &sql)
{
    QProcess p;
    PgConnection pg;
    // BookLocation says whether the book is in PostgreSQL, filling pg with its database name, or
    // in the SQLite file data.dat inside the folder. The matching client runs the trigger drops
    // and sql as one command. For psql, -X skips the startup file, -q quiets output and
    // ON_ERROR_STOP=1 makes a failing statement end with a non-zero exit code.
    if (BookLocation::of(folder, &pg) == BookLocation::Kind::Postgres)
        p.start(QStringLiteral("psql"),
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                 QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), pg.dbname, QStringLiteral("-c"),
                 QStringLiteral("drop trigger customer_czrz_noupdate on customer_czrz; "
                                "drop trigger customer_czrz_nodelete on customer_czrz; ")
                     + sql});
    else
        p.start(QStringLiteral("sqlite3"),
                {folder + QStringLiteral("/data.dat"), QStringLiteral("drop trigger customer_czrz_noupdate; "
                                                                      "drop trigger customer_czrz_nodelete; ")
                                                           + sql});
    // Waits up to ten seconds. A non-zero exit records the client's stderr as the failure message,
    // so a bad SQL row is reported here rather than as a wrong broken number.
    QVERIFY(p.waitForFinished(10000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}
} // namespace

class TestAudit : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row. filters replaces the clock for its own
    // entries, and the next init puts this one back.
    void init()
    {
        Audit::setCurrentUser(QStringLiteral("qorvu-超级管理员"));
        Audit::setClock([] { return QDateTime(Today, QTime(9, 30)); });
    }

    // Each kind of change leaves exactly its entry, under the user, with its object.
    void eachChangeLeavesItsEntry_data()
    {
        // Each row gives the change to make, the kind its entry must carry and the object it must
        // name. The subject and account rows start with an empty object, which the test replaces
        // with the new id. The failed-login row names the refused login name.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("object");
        QTest::newRow("posting") << "posting" << Audit::Kind::Posting << "QT20260310001";
        QTest::newRow("reversal") << "reversal" << Audit::Kind::Reversal << "QT20260310001";
        QTest::newRow("draft save") << "draft" << Audit::Kind::DraftSave << "QT20260310001";
        QTest::newRow("draft delete") << "draftdelete" << Audit::Kind::DraftDelete << "QT20260310001";
        QTest::newRow("subject") << "subject" << Audit::Kind::Subject << "";
        QTest::newRow("account") << "account" << Audit::Kind::Account << "";
        QTest::newRow("partner") << "partner" << Audit::Kind::Partner << "乙";
        QTest::newRow("partner edit") << "partneredit" << Audit::Kind::Partner << "乙2";
        QTest::newRow("partner edit from search") << "partnersearch" << Audit::Kind::Partner << "乙3";
        QTest::newRow("staff") << "staff" << Audit::Kind::Staff << "123";
        QTest::newRow("password") << "password" << Audit::Kind::Staff << "qorvu";
        QTest::newRow("opening balances") << "opening" << Audit::Kind::Setting << "期初余额";
        QTest::newRow("print settings") << "print" << Audit::Kind::Setting << "单据打印设置";
        QTest::newRow("bank statement") << "statement" << Audit::Kind::BankReconciliation << "银行存款";
        QTest::newRow("settings") << "settings" << Audit::Kind::Setting << "系统设置";
        QTest::newRow("login") << "login" << Audit::Kind::Login << "qorvu-超级管理员";
        QTest::newRow("failed login") << "badlogin" << Audit::Kind::LoginFailed << "qorvu";
        QTest::newRow("right") << "right" << Audit::Kind::RightsChange << "qorvu";
        QTest::newRow("month close") << "monthclose" << Audit::Kind::MonthClose << "二月";
        QTest::newRow("rebuild") << "rebuild" << Audit::Kind::Rebuild << "系统重建";
    }
    void eachChangeLeavesItsEntry()
    {
        QFETCH(QString, change);
        QFETCH(QString, kind);
        QFETCH(QString, object);
        TestBook book;
        Database &db = book.db();
        // setBalances puts 500 in yecash, which entryAndChangeCommitTogether later checks was left
        // untouched.
        setBalances(db, "500", "0");
        // The log exists before counting, so the count taken below starts from a real table.
        Audit::ensureTable(db);
        const QString p = addPartner(db, "甲公司");
        FakeDialogs dialogs;
        // Setup a change depends on is done before the count: the posting to reverse, the draft to
        // delete and the partner to edit.
        const qint64 posted =
            change == "reversal" ? PostingEngine(db, dialogs, Today).post(income(p)).postedKey : 0;
        const qint64 draft = change == "draftdelete" ? DraftStore(db).save(income(p), std::nullopt) : 0;
        const int partnerId = change == "partneredit" || change == "partnersearch"
                                  ? PartnerStore(db).addPartner(
                                      "22", PartnerDetails{"乙公司", "乙", {}, {}, {}, {}, {}, {}, {}}, Today)
                                  : 0;
        // Granting the right here gives the 'right' row an existing right to remove later.
        if (change == "right")
            RightsStore::setAdded(db, "qorvu", "czrz", true);
        // Counted after all setup, so entries written by setup (such as the posting a reversal
        // needs) don't count toward the single new entry expected.
        const QStringList before = dump(db, "select count(*) from customer_czrz");

        // One branch per row performs the change. Subject and account set object to the id
        // addChild returns, because the new key is only known afterwards. The statement branch
        // uses the comma operator to ensure the bank tables before importing one line of 5000 fen,
        // that is 50.00.
        if (change == "posting")
            QCOMPARE(PostingEngine(db, dialogs, Today).post(income(p)).outcome, OkOutcome::Posted);
        else if (change == "reversal")
            QVERIFY(ReversalEngine(db, dialogs, Today).reverse(posted) > 0);
        else if (change == "draft")
            DraftStore(db).save(income(p), std::nullopt);
        else if (change == "draftdelete")
            DraftStore(db).remove(draft);
        else if (change == "subject")
            object = QString::number(SubjectStore(db).addChild(39, "租金收入", {}));
        else if (change == "account")
            object = QString::number(SubjectStore(db).addChild(25, "工商银行", {}));
        else if (change == "partner")
            PartnerStore(db).addPartner("22", PartnerDetails{"乙公司", "乙", {}, {}, {}, {}, {}, {}, {}},
                                        Today);
        else if (change == "partneredit")
            QVERIFY(PartnerStore(db).updatePartner(
                partnerId, PartnerDetails{"乙公司", "乙2", "5551", {}, {}, {}, {}, {}, {}}));
        else if (change == "partnersearch")
            QVERIFY(PartnerSearch::update(db, partnerId,
                                          PartnerDetails{"乙公司", "乙3", {}, {}, {}, {}, {}, {}, {}}));
        else if (change == "password")
            Accounts::setPassword(db, "qorvu", "新密码");
        else if (change == "opening")
            OpeningBalances(db).finish(OpeningData{}, "100", "200");
        else if (change == "print")
            VoucherPrint::saveSettings(db, VoucherPrintSettings{});
        else if (change == "statement")
            BankSchema::ensure(db),
                StatementStore(db).import(
                    BankAccount{25, QStringLiteral("银行存款"), 0},
                    {StatementLine{Today, Money::fromFen(5000), std::nullopt, "甲公司", "1", "货款"}},
                    "a.csv", "UTF-8", "qorvu-超级管理员");
        else if (change == "staff")
            StaffStore(db).add(StaffMember{"李四", "123", {}, {}, {}, {}, {}});
        else if (change == "settings") {
            // A save with only the company name changed must give one Setting entry whose object
            // is 系统设置.
            SystemSettings s = SystemSettings::load(db);
            s.companyName = QStringLiteral("新名称");
            s.save(db);
        } else if (change == "login") {
            LoginFlow flow;
            // A successful login is recorded under the current user and names that login as its
            // object.
            QCOMPARE(flow.submit(db, "qorvu", "qorvu").result, LoginFlow::Result::LoggedIn);
        } else if (change == "right") {
            // Removes the right granted during setup. The grant's own entry was already in the
            // count, so only the removal adds one.
            RightsStore::setAdded(db, "qorvu", "czrz", false);
        } else if (change == "monthclose") {
            // Closes February 2026 from its first to its last day; the entry's object is the
            // period name passed first.
            MonthClose(db, dialogs).close("二月", QDate(2026, 2, 1), QDate(2026, 2, 28), QString());
        } else if (change == "rebuild") {
            // Default Keep options; rebuildKeepsTheLog shows that earlier entries survive the
            // rebuild.
            Rebuild::run(db, Rebuild::Keep{});
        } else if (change == "badlogin") {
            LoginFlow flow;
            // A refused login is recorded under the name that was tried, not the current user,
            // which is why user is chosen per row below.
            QCOMPARE(flow.submit(db, "qorvu", "wrong").result, LoginFlow::Result::Refused);
        }
        // The count must rise by exactly one, so a change writing two entries or none fails even
        // when the newest entry matches.
        QCOMPARE(dump(db, "select count(*) from customer_czrz").value(0).toInt(),
                 before.value(0).toInt() + 1);
        const QString user =
            change == "badlogin" ? QStringLiteral("qorvu") : QStringLiteral("qorvu-超级管理员");
        QCOMPARE(lastEntry(db), QStringList{user + u'|' + kind + u'|' + object});
        // Every kind of entry must leave the log whole as Audit::check sees it.
        QVERIFY(Audit::check(db).whole());
    }

    // A book made before the log gets it with its first entry, and still
    // does after the first change that would have made it was rolled back.
    void aBookWithoutTheLogGetsIt()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "500", "0");
        const QString p = addPartner(db, "甲公司");
        // Dropping the table gives a book in the state it had before the log existed.
        db.exec("drop table if exists customer_czrz");
        FakeDialogs dialogs;
        QVERIFY(postingFailsMidway(db, p));
        // The table created for the failed posting must have gone with the rollback.
        QVERIFY(!db.tables().contains("customer_czrz"));
        // The next posting creates the log again, and its entry is the only one.
        QCOMPARE(PostingEngine(db, dialogs, Today).post(income(p)).outcome, OkOutcome::Posted);
        QCOMPARE(kinds(db), QStringList{Audit::Kind::Posting});
        QVERIFY(Audit::check(db).whole());
    }

    // The rebuild empties the book but keeps the log, and records itself.
    void rebuildKeepsTheLog()
    {
        TestBook book;
        Database &db = book.db();
        Audit::record(db, "u", Audit::Kind::Posting, "QT1", "x");
        Rebuild::run(db, Rebuild::Keep{});
        // The earlier Posting entry is kept, and the Rebuild entry follows it.
        QCOMPARE(kinds(db), (QStringList{Audit::Kind::Posting, Audit::Kind::Rebuild}));
        QVERIFY(Audit::check(db).whole());
    }

    // A change that fails leaves no entry, and an entry that cannot be
    // written takes the change with it.
    void entryAndChangeCommitTogether()
    {
        TestBook book;
        Database &db = book.db();
        setBalances(db, "500", "0");
        Audit::ensureTable(db);
        const QString p = addPartner(db, "甲公司");
        FakeDialogs dialogs;
        QVERIFY(postingFailsMidway(db, p));
        // The rollback took the failed posting's entry with it, leaving the log empty.
        QCOMPARE(dump(db, "select count(*) from customer_czrz"), QStringList{"0"});

        Audit::ensureTable(db);
        // A trigger that refuses every insert into the log makes writing the entry the failing
        // step.
        failingTrigger(db, "refuse_log", "before insert", "customer_czrz");
        QVERIFY_THROWS_EXCEPTION(DbError, PostingEngine(db, dialogs, Today).post(income(p)));
        // The posting must then throw, leave no rows in customer_lc and keep yecash at 500, so the
        // change and its entry stand or fall together.
        QCOMPARE(dump(db, "select count(*) from customer_lc"), QStringList{"0"});
        QCOMPARE(setting(db, "yecash"), QStringLiteral("500"));
    }

    void theProgramCannotEditTheLog()
    {
        TestBook book;
        Database &db = book.db();
        Audit::record(db, "u", Audit::Kind::Setting, "x", "a → b");
        // Updates and deletes through the program's own connection must throw, and the refused
        // attempts must leave the log whole.
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec("update customer_czrz set detail='c'"));
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec("delete from customer_czrz"));
        QVERIFY(Audit::check(db).whole());
    }

    // Edits made with the sqlite3 tool, guards dropped, are found.
    void tamperingIsCaught_data()
    {
        // Each row holds SQL run from outside on entries 1 to 4 and the number check must report
        // as first broken. Deleting entry 2 reports 3 and deleting 1 reports 2. Deleting 4 reports
        // 4, deleting 3 and 4 reports 3, and deleting everything reports 1.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<qint64>("broken");
        QTest::newRow("edited detail")
            << "update customer_czrz set detail='金额5.00' where 编号=2" << qint64(2);
        QTest::newRow("edited user") << "update customer_czrz set czy='别人' where 编号=3" << qint64(3);
        // Object and detail still join to the same text, QT2 plus 金额2.00, so this row requires the
        // check to tell the two fields apart.
        QTest::newRow("text moved across fields")
            << "update customer_czrz set object='QT2金', detail='额2.00' where 编号=2" << qint64(2);
        QTest::newRow("deleted") << "delete from customer_czrz where 编号=2" << qint64(3);
        QTest::newRow("first deleted") << "delete from customer_czrz where 编号=1" << qint64(2);
        QTest::newRow("newest deleted") << "delete from customer_czrz where 编号=4" << qint64(4);
        QTest::newRow("two newest deleted") << "delete from customer_czrz where 编号>=3" << qint64(3);
        QTest::newRow("all deleted") << "delete from customer_czrz" << qint64(1);
        // Replacing the stored hash together with the edit must still be caught at entry 1.
        QTest::newRow("rehashed alone")
            << "update customer_czrz set detail='x', hash='00' where 编号=1" << qint64(1);
    }
    void tamperingIsCaught()
    {
        QFETCH(QString, sql);
        QFETCH(qint64, broken);
        TestBook book;
        Database &db = book.db();
        // Gives objects QT1 to QT4 and details 金额1.00 to 金额4.00 under the 编号 values 1 to 4 that
        // the data rows target.
        for (int i = 1; i <= 4; ++i)
            Audit::record(db, "u", Audit::Kind::Posting, QStringLiteral("QT%1").arg(i),
                          QStringLiteral("金额%1.00").arg(i));
        QCOMPARE(Audit::check(db).entries, 4);
        QVERIFY(Audit::check(db).whole());
        // The added semicolon ends the row's statement, which follows the trigger drops in the
        // same command.
        tamper(book.folder(), sql + ";");
        const Audit::ChainCheck c = Audit::check(db);
        QCOMPARE(c.firstBroken, broken);
        // The text AuditLog shows for the check must name the broken number too.
        QVERIFY(AuditLog::checkText(db).contains(QString::number(broken)));
    }

    void filters_data()
    {
        // filters records A by 甲 at 23:59:59 on 9 March, then B by 乙 and C by 甲 on Today. from is
        // a flag, where 1 means starting at Today, and an invalid to means no end.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("objects");
        QTest::newRow("all") << ""
                             << ""
                             << "" << 0 << QDate() << QStringList{"A", "B", "C"};
        QTest::newRow("user") << "甲"
                              << ""
                              << "" << 0 << QDate() << QStringList{"A", "C"};
        QTest::newRow("kind") << "" << Audit::Kind::Reversal << "" << 0 << QDate() << QStringList{"B"};
        QTest::newRow("text") << ""
                              << ""
                              << "甲公司" << 0 << QDate() << QStringList{"C"};
        QTest::newRow("date") << ""
                              << ""
                              << "" << 1 << QDate() << QStringList{"B", "C"};
        // The end day is whole, up to its last second.
        QTest::newRow("up to the day before") << ""
                                              << ""
                                              << "" << 0 << Today.addDays(-1) << QStringList{"A"};
        // With from and to both Today only B and C remain; A, one second before midnight of the
        // day before, falls outside.
        QTest::newRow("one day") << ""
                                 << ""
                                 << "" << 1 << Today << QStringList{"B", "C"};
    }
    void filters()
    {
        QFETCH(QString, user);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, objects);
        TestBook book;
        Database &db = book.db();
        QDate day(2026, 3, 9);
        // The clock reads day by reference, so changing day below moves the later entries to Today
        // without setting a new clock.
        Audit::setClock([&] { return QDateTime(day, QTime(23, 59, 59)); });
        Audit::record(db, "甲", Audit::Kind::Posting, "A", "x");
        day = Today;
        Audit::record(db, "乙", Audit::Kind::Reversal, "B", "y");
        // The text filter matches C by this detail; A's user 甲 alone does not contain 甲公司.
        Audit::record(db, "甲", Audit::Kind::Posting, "C", "甲公司");
        AuditLog::Filter f;
        f.user = user;
        f.kind = kind;
        f.text = text;
        // When the flag is 0, from is left default-constructed, so no start day applies.
        if (from)
            f.from = Today;
        f.to = to;
        QStringList got;
        for (const AuditLog::Entry &e : AuditLog::list(db, f))
            got << e.object;
        QCOMPARE(got, objects);
        // shape of the unfiltered list must give one row per entry.
        QCOMPARE(AuditLog::shape(AuditLog::list(db, {})).rows.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestAudit)
#include "tst_audit.moc"
