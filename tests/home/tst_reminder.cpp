/*
 * Checks Reminder::findLines, which lists partners whose balance in customer_lsz_wlfx reaches the
 * receivable or the payable limit. Partners go into customer_wldw and get ledger rows of debits j
 * and credits d. Each line carries the partner's code, name, phone and contact, with the balance
 * shown either as a receivable or as a negative payable. The data rows cover zero limits, exact
 * limits, one fen short and double rounding noise.
 */
#include <QTest>

#include "home/reminder.h"
#include "support/testbook.h"

// Lets Money serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(Money)

namespace {
// The parse result is dereferenced without a check, so only texts that parse may be passed.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// The name is "单位" plus the code and the 简称 is the code itself; every partner gets the same phone,
// contact and parentid 22.
int addPartner(Database &db, const QString &code, const QString &pro = QStringLiteral("det"))
{
    db.exec(QStringLiteral("insert into customer_wldw(单位名称, 简称, 联系电话, 联系人, parentid, pro) "
                           "values(?, ?, '010-1234', '张三', '22', ?)"),
            {QStringLiteral("单位") + code, code, pro});
    return static_cast<int>(db.lastInsertId());
}

// Each call adds one ledger row with a debit j and a credit d, and stores wldwid as the text of
// the partner id.
void addLedger(Database &db, int partnerId, double j, double d)
{
    db.exec(QStringLiteral("insert into customer_lsz_wlfx(idate, djno, j, d, wldwid) "
                           "values('2026-12-1', 'QT1', ?, ?, ?)"),
            {j, d, QString::number(partnerId)});
}
} // namespace

class TestReminder : public QObject {
    Q_OBJECT
private slots:
    void limits_data()
    {
        QTest::addColumn<QList<double>>("debits");
        QTest::addColumn<QList<double>>("credits");
        QTest::addColumn<Money>("receivableLimit");
        QTest::addColumn<Money>("payableLimit");
        QTest::addColumn<QString>("receivable"); // expected 应收款, or "-" when not listed
        // An empty string in either column means the line is listed but that side is blank.
        QTest::addColumn<QString>("payable");

        // A zero limit turns its side off, so a receivable of 5000 lists nothing.
        QTest::newRow("both limits 0") << QList<double>{5000} << QList<double>{} << Money() << Money() << "-"
                                       << "-";
        // Reaching the limit is enough: 600 + 400 = 1000 against a limit of 1000 is listed.
        QTest::newRow("receivable exactly at limit")
            << QList<double>{600, 400} << QList<double>{} << m("1000") << m("500") << "1000"
            << "";
        QTest::newRow("one fen below receivable limit")
            << QList<double>{999.99} << QList<double>{} << m("1000") << m("500") << "-"
            << "-";
        QTest::newRow("receivable with its limit 0")
            << QList<double>{5000} << QList<double>{} << Money() << m("500") << "-"
            << "-";
        // The balance 100 - 600.5 = -500.5 reaches the payable limit of 500.5, so it shows as
        // -500.5 with the receivable blank.
        QTest::newRow("payable exactly at limit")
            << QList<double>{100} << QList<double>{600.5} << m("1000") << m("500.5") << ""
            << "-500.5";
        QTest::newRow("payable one fen below limit")
            << QList<double>{} << QList<double>{500.49} << m("1000") << m("500.5") << "-"
            << "-";
        QTest::newRow("payable with its limit 0")
            << QList<double>{} << QList<double>{9000} << m("1000") << Money() << "-"
            << "-";
        // 0.7 + 0.1 is 0.7999999999999999 as doubles; in fen it is the limit.
        QTest::newRow("receivable limit reached through float noise")
            << QList<double>{0.7, 0.1} << QList<double>{} << m("0.8") << m("0.8") << "0.8"
            << "";
        QTest::newRow("payable limit reached through float noise")
            << QList<double>{} << QList<double>{0.7, 0.1} << m("0.8") << m("0.8") << ""
            << "-0.8";
        // As doubles 0.1 + 0.2 - 0.3 is not zero, but in fen it is, so even a one-fen limit lists
        // nothing.
        QTest::newRow("settled with float noise")
            << QList<double>{0.1, 0.2} << QList<double>{0.3} << m("0.01") << m("0.01") << "-"
            << "-";
    }
    void limits()
    {
        QFETCH(QList<double>, debits);
        QFETCH(QList<double>, credits);
        QFETCH(Money, receivableLimit);
        QFETCH(Money, payableLimit);
        QFETCH(QString, receivable);
        QFETCH(QString, payable);

        TestBook book;
        const int id = addPartner(book.db(), QStringLiteral("KH001"));
        for (double j : debits)
            addLedger(book.db(), id, j, 0);
        for (double d : credits)
            addLedger(book.db(), id, 0, d);

        const QList<ReminderLine> lines = Reminder::findLines(book.db(), receivableLimit, payableLimit);
        // On failure the message shows the unexpected line's balance; value(0) yields a default
        // line when the list is empty.
        if (receivable == u"-") {
            QVERIFY2(lines.isEmpty(), qPrintable(lines.value(0).balance.toShortText()));
            return;
        }
        QCOMPARE(lines.size(), 1);
        const ReminderLine &l = lines.first();
        QCOMPARE(l.partnerId, id);
        QCOMPARE(l.code, QStringLiteral("KH001"));
        QCOMPARE(l.name, QStringLiteral("单位KH001"));
        QCOMPARE(l.phone, QStringLiteral("010-1234"));
        QCOMPARE(l.contact, QStringLiteral("张三"));
        QCOMPARE(l.receivableText(), receivable);
        QCOMPARE(l.payableText(), payable);
    }

    void groupsAndOtherPartnersAreMatchedByTheirOwnId()
    {
        TestBook book;
        Database &db = book.db();
        const int a = addPartner(db, QStringLiteral("A"));
        const int group = addPartner(db, QStringLiteral("G"), QStringLiteral("class"));
        const int c = addPartner(db, QStringLiteral("C"));
        addPartner(db, QStringLiteral("NONE")); // no ledger rows at all
        addLedger(db, a, 2000, 500);            // 1500 receivable
        addLedger(db, group, 3000, 0);          // a group with ledger rows is walked too
        addLedger(db, c, 0, 800);               // 800 payable
        addLedger(db, 999999, 9000, 0);         // rows of no partner are never listed

        // Only the limits decide here: a's 1500 and the group's 3000 pass 1000, and c's -800
        // reaches 800.
        const QList<ReminderLine> lines = Reminder::findLines(db, m("1000"), m("800"));
        QCOMPARE(lines.size(), 3);
        // The lines come as a, group, c, which is the order the partners were inserted.
        QCOMPARE(lines[0].partnerId, a);
        QCOMPARE(lines[0].receivableText(), QStringLiteral("1500"));
        QCOMPARE(lines[1].partnerId, group);
        QCOMPARE(lines[2].partnerId, c);
        QCOMPARE(lines[2].payableText(), QStringLiteral("-800"));
        QVERIFY(lines[2].receivableText().isEmpty());
    }

    void emptyPartnerTable()
    {
        TestBook book;
        // With no partners left, the ledger row for id 22 has nobody to be listed under.
        book.db().exec(QStringLiteral("delete from customer_wldw"));
        addLedger(book.db(), 22, 5000, 0);
        QVERIFY(Reminder::findLines(book.db(), m("1"), m("1")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestReminder)
#include "tst_reminder.moc"
