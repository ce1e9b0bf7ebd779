/*
 * Checks the contents a freshly delivered book starts with. Each test builds its own TestBook and
 * reads it through Database queries, so no state carries from one test to the next. Data rows pin
 * the fixed subject records in both the live subject table and its backup. The other tests cover:
 * everyday subjects being ordinary user rows, settings holding parseable amounts and the expected
 * keys, the company, group, print and backup rows, the super user's login and rights, and new keys
 * continuing past the delivered ones.
 */
#include <QTest>

#include "store/database.h"
#include "store/settings.h"
#include "support/testbook.h"
#include "users/accounts.h"
#include "context/rights.h"
#include "users/rightsstore.h"

class TestDeliveredBook : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a subject id, its full name and its parent. Parent "mother" marks the two top
    // categories; the others hang under id 1, 3 or 4.
    void fixedSubjects_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::newRow("income category") << 3 << "收入"
                                         << "mother";
        QTest::newRow("expense category") << 4 << "支出"
                                          << "mother";
        QTest::newRow("fixed assets") << 23 << "固定资产"
                                      << "1";
        QTest::newRow("cash") << 24 << "现金"
                              << "1";
        QTest::newRow("bank") << 25 << "银行存款"
                              << "1";
        QTest::newRow("income root") << 39 << "其它收入"
                                     << "3";
        QTest::newRow("expense root") << 47 << "费用支出"
                                      << "4";
    }
    void fixedSubjects()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, parent);
        TestBook book;
        // The same id is read from the table and from its backup, so a fixed row that is missing
        // or different in either one fails.
        for (const char *table : {"customer_kjkm", "customer_kjkmbackup"}) {
            // Only the table name is spliced into the SQL, and it comes from the fixed list above;
            // the id stays a bound value.
            const Row r = book.db().selectOne(
                QStringLiteral("select * from %1 where id=?").arg(QLatin1String(table)), {id});
            QCOMPARE(r.text("科目全名"), name);
            QCOMPARE(r.text("parentid"), parent);
            QCOMPARE(r.text("pro"), QString("class"));
            QCOMPARE(r.text("sys"), QString("1"));
        }
    }

    void everydaySubjectsAreUserRows()
    {
        TestBook book;
        const Rows income =
            book.db().select(QStringLiteral("select * from customer_kjkm where parentid='39'"));
        const Rows expense =
            book.db().select(QStringLiteral("select * from customer_kjkm where parentid='47'"));
        // The counts are minimums, so more delivered everyday subjects still pass. Every row found
        // must still carry sys "0", unlike the fixed rows.
        QVERIFY(income.size() >= 3);
        QVERIFY(expense.size() >= 5);
        for (const Row &r : income + expense)
            QCOMPARE(r.text("sys"), QString("0"));
    }

    void settingsKeys()
    {
        TestBook book;
        Settings s(book.db());
        for (const char *key :
             {"createion", "initcash", "yecash", "initbankmoney", "bankmoney", "ysksx", "yfksx"}) {
            // Money::parse gives an empty optional for malformed text, so each of these keys must
            // hold a readable amount. QVERIFY2 reports the failing key.
            QVERIFY2(Money::parse(s.text(key)).has_value(), key);
        }
        QCOMPARE(s.text("createion"), QString("0"));
        QCOMPARE(s.text("winstate"), QString("1"));
        for (const char *key :
             {"opendate", "lastjc", "jccount", "okandprint", "backuppath", "compresslevel", "plan_asset",
              "plan_cust", "logo_ext", "logo_trans", "kjkmID_yhje", "news", "lastdjno", "wizzard"})
            QVERIFY2(s.exists(key), key);
        // Setting a key that was not delivered does not create it; exists stays false afterwards.
        s.set("no such key", "1");
        QVERIFY(!s.exists("no such key"));
    }

    void companyRowsAndGroups()
    {
        TestBook book;
        QCOMPARE(book.db().select("select * from customer_coinfo").size(), 3);
        CompanyInfo c(book.db());
        c.setValue(CompanyInfo::Name, "测试公司");
        QCOMPARE(c.value(CompanyInfo::Name), QString("测试公司"));
        for (int id : {22, 24}) {
            const Row r = book.db().selectOne("select * from customer_wldw where id=?", {id});
            QCOMPARE(r.text("parentid"), QString("mother"));
            QCOMPARE(r.text("pro"), QString("class"));
        }
        QCOMPARE(book.db().select("select * from customer_prtset").size(), 1);
        // The backup table must hold exactly as many rows as the live one.
        QCOMPARE(book.db().select("select * from customer_ckbackup").size(),
                 book.db().select("select * from customer_ck").size());
    }

    void superUser()
    {
        TestBook book;
        const auto user = Accounts::authenticate(book.db(), "qorvu", "qorvu");
        QVERIFY(user.has_value());
        QVERIFY(user->superUser);
        QCOMPARE(user->staffName, QString("超级管理员"));
        // The password check is case-sensitive, so the upper-cased password is refused.
        QVERIFY(!Accounts::authenticate(book.db(), "qorvu", "QORVU"));
        const Rights r = RightsStore::load(book.db(), "qorvu");
        for (const QString &f : Rights::allFlags())
            QVERIFY2(r.has(f), qPrintable(f));
        // An unknown user loads without throwing, and the Rights it gets lacks the "qtsr" flag.
        QVERIFY(!RightsStore::load(book.db(), "nobody").has("qtsr"));
    }

    void newIdsContinueAfterDeliveredRows()
    {
        TestBook book;
        book.db().exec("insert into customer_kjkm(科目全名,parentid,pro,sys,备注) values(?,?,?,?,?)",
                       {"新科目", "39", "class", "0", ""});
        // The insert gives no id, so the key is generated. It must land above 60, past the
        // delivered rows.
        QVERIFY(book.db().lastInsertId() > 60);
    }
};

QTEST_GUILESS_MAIN(TestDeliveredBook)
#include "tst_deliveredbook.moc"
