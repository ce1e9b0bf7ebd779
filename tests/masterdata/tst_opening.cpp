/*
 * Tests OpeningBalances on a TestBook. It turns typed amount text into stored setting text and
 * stored amounts into display text. finish() writes the opening cash and bank amounts, the current
 * balances and the company details as one unit. storeCompany() writes only the company, and load()
 * reads the opening amounts back as Money.
 */
#include <QTest>

#include "masterdata/opening.h"
#include "store/settings.h"
#include "support/testbook.h"

namespace {
QString setting(Database &db, const char *key)
{
    return Settings(db).text(QString::fromLatin1(key));
}

// Builds company details with a fixed phone and address; only the name varies.
OpeningData company(const QString &name)
{
    OpeningData d;
    d.companyName = name;
    d.phone = QStringLiteral("0571-8888");
    d.address = QStringLiteral("杭州市");
    return d;
}
} // namespace

class TestOpening : public QObject {
    Q_OBJECT
private slots:
    void storedText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Stored text drops trailing zeros, and empty input, a lone minus or negative zero all
        // become "0".
        QTest::newRow("whole") << "1500"
                               << "1500";
        QTest::newRow("trailing zero dropped") << "20000.50"
                                               << "20000.5";
        QTest::newRow("two decimals") << "0.05"
                                      << "0.05";
        QTest::newRow("empty") << ""
                               << "0";
        QTest::newRow("negative") << "-20"
                                  << "-20";
        QTest::newRow("negative zero") << "-0.00"
                                       << "0";
        QTest::newRow("a lone minus") << "-"
                                      << "0";
    }
    void storedText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(OpeningBalances::storedText(typed), stored);
    }

    void displayText_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shown");
        // Display text always has two decimals, no thousands separators and no minus sign, e.g.
        // -20 is shown as "20.00".
        QTest::newRow("whole") << "1500"
                               << "1500.00";
        QTest::newRow("no separators") << "1234567.5"
                                       << "1234567.50";
        QTest::newRow("negative without sign") << "-20"
                                               << "20.00";
        QTest::newRow("zero") << "0"
                              << "0.00";
    }
    void displayText()
    {
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        // Every amount in the rows parses, so dereferencing the parse result is valid here.
        QCOMPARE(OpeningBalances::displayText(*Money::parse(amount)), shown);
    }

    void finishWritesOpeningAndCurrentBalancesAndCompany()
    {
        TestBook book;
        Database &db = book.db();
        // The creation setting is read first to show that finish leaves it unchanged.
        const QString createion = setting(db, "createion");
        OpeningBalances(db).finish(company(QStringLiteral("东方贸易")), QStringLiteral("1500"),
                                   QStringLiteral("20000.50"));
        QCOMPARE(setting(db, "initcash"), QStringLiteral("1500"));
        QCOMPARE(setting(db, "yecash"), QStringLiteral("1500"));
        // The same normalised text, "20000.5" from "20000.50", goes into both the opening and the
        // current bank setting.
        QCOMPARE(setting(db, "initbankmoney"), QStringLiteral("20000.5"));
        QCOMPARE(setting(db, "bankmoney"), QStringLiteral("20000.5"));
        QCOMPARE(setting(db, "createion"), createion);
        CompanyInfo info(db);
        QCOMPARE(info.value(CompanyInfo::Name), QStringLiteral("东方贸易"));
        QCOMPARE(info.value(CompanyInfo::Phone), QStringLiteral("0571-8888"));
        QCOMPARE(info.value(CompanyInfo::Address), QStringLiteral("杭州市"));
    }

    void storeCompanyLeavesTheAmounts()
    {
        TestBook book;
        Database &db = book.db();
        Settings(db).set(QStringLiteral("initcash"), QStringLiteral("300"));
        Settings(db).set(QStringLiteral("yecash"), QStringLiteral("250.00"));
        OpeningBalances(db).storeCompany(company(QStringLiteral("西方贸易")));
        QCOMPARE(CompanyInfo(db).value(CompanyInfo::Name), QStringLiteral("西方贸易"));
        QCOMPARE(setting(db, "initcash"), QStringLiteral("300"));
        // storeCompany leaves the amounts exactly as stored, even the unnormalised "250.00".
        QCOMPARE(setting(db, "yecash"), QStringLiteral("250.00"));
    }

    void loadReadsTheOpeningAmountsNotTheBalances()
    {
        TestBook book;
        Database &db = book.db();
        OpeningBalances core(db);
        core.finish(company(QStringLiteral("甲")), QStringLiteral("-20"), QStringLiteral("7.5"));
        Settings(db).set(QStringLiteral("yecash"), QStringLiteral("999.00"));
        Settings(db).set(QStringLiteral("bankmoney"), QStringLiteral("888.00"));
        const OpeningData d = core.load();
        // load reads initcash and initbankmoney, not the changed balances: -20 becomes -2000 fen
        // and 7.5 becomes 750 fen.
        QCOMPARE(d.cash, Money::fromFen(-2000));
        QCOMPARE(d.bank, Money::fromFen(750));
        QCOMPARE(d.companyName, QStringLiteral("甲"));
    }

    void unreadableAmountLoadsAsZero()
    {
        TestBook book;
        Settings(book.db()).set(QStringLiteral("initcash"), QStringLiteral("abc"));
        // An unparseable initcash and a missing initbankmoney row each load as a zero Money.
        book.db().exec(QStringLiteral("delete from setting where setname='initbankmoney'"));
        const OpeningData d = OpeningBalances(book.db()).load();
        QCOMPARE(d.cash, Money());
        QCOMPARE(d.bank, Money());
    }

    void finishIsAllOrNothing()
    {
        TestBook book;
        Database &db = book.db();
        Settings(db).set(QStringLiteral("initcash"), QStringLiteral("100"));
        // Dropping the company table makes finish throw DbError when it writes the company.
        db.exec(QStringLiteral("drop table customer_coinfo"));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 OpeningBalances(db).finish(company(QStringLiteral("乙")),
                                                            QStringLiteral("1500"), QStringLiteral("2")));
        // initcash keeps "100", so the amounts written in the same finish were undone.
        QCOMPARE(setting(db, "initcash"), QStringLiteral("100"));
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestOpening)
#include "tst_opening.moc"
