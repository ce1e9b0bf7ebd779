/*
 * Tests Tfmwizzard, the window titled 期初建帐, which shows and stores company details and opening
 * cash and bank amounts for a fresh test book. Amounts live as text settings (initcash, yecash,
 * initbankmoney, bankmoney) and company fields through CompanyInfo; the Fixture reads and writes
 * both directly in the database. Shown amounts carry two decimals and no sign, except while a
 * field has focus, where the typed text appears. The amounts are stored only by btn_ok or by Enter
 * in the last field. Company details are stored on every way out. A failing store keeps the window
 * open. Per-bank-account openings add up to the bank total.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "vouchers/bankaccounts.h"
#include "masterdata/windows/tfmwizzard.h"
#include "context/appcontext.h"
#include "store/settings.h"
#include "support/bookcontext.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "vouchers/voucherflags.h"

namespace {
// The helpers open Settings or CompanyInfo on the book's database each time, so checks see what
// the window stored rather than what it shows.
struct Fixture : BookContext {
    QString setting(const char *key) { return Settings(book.db()).text(QString::fromLatin1(key)); }
    void set(const char *key, const QString &value)
    {
        Settings(book.db()).set(QString::fromLatin1(key), value);
    }
    QString companyName() { return CompanyInfo(book.db()).value(CompanyInfo::Name); }
};

// Returns nullptr when no QLineEdit has that object name.
QLineEdit *edit(QWidget &w, const char *name)
{
    return w.findChild<QLineEdit *>(QLatin1String(name));
}

// Clearing first makes the typed keys replace the text instead of appending to it. keyClicks types
// key by key, so the field's validator sees each character.
void typeInto(QLineEdit *e, const QString &text)
{
    e->clear();
    QTest::keyClicks(e, text);
}
} // namespace

class TestTfmwizzard : public QObject {
    Q_OBJECT
private slots:
    void showsTheStoredValues()
    {
        Fixture f;
        f.set("initcash", QStringLiteral("-20"));
        f.set("yecash", QStringLiteral("500.00"));
        f.set("initbankmoney", QStringLiteral("1500.5"));
        CompanyInfo(f.book.db()).setValue(CompanyInfo::Name, QStringLiteral("东方贸易"));
        CompanyInfo(f.book.db()).setValue(CompanyInfo::Address, QStringLiteral("杭州市"));
        CompanyInfo(f.book.db()).setValue(CompanyInfo::Phone, QStringLiteral("0571-8888"));

        Tfmwizzard w(f.ctx);
        QCOMPARE(w.windowTitle(), QStringLiteral("期初建帐"));
        QCOMPARE(edit(w, "edit_gsmc")->text(), QStringLiteral("东方贸易"));
        QCOMPARE(edit(w, "edit_gsdz")->text(), QStringLiteral("杭州市"));
        QCOMPARE(edit(w, "edit_dh")->text(), QStringLiteral("0571-8888"));
        // initcash is -20 but the field shows 20.00: the sign is dropped and two decimals are
        // added. It shows initcash, not the 500.00 in yecash. initbankmoney 1500.5 likewise shows
        // as 1500.50.
        QCOMPARE(edit(w, "edit_xj")->text(), QStringLiteral("20.00"));
        QCOMPARE(edit(w, "edit_yhck")->text(), QStringLiteral("1500.50"));
        auto *welcome = w.findChild<QLabel *>(QStringLiteral("memo_welcome"));
        // With no interaction and no focus, the welcome label can be neither selected nor tabbed
        // into.
        QCOMPARE(welcome->textInteractionFlags(), Qt::NoTextInteraction);
        QCOMPARE(welcome->focusPolicy(), Qt::NoFocus);
        // Splitting on '\n' gives five lines: empty, two text lines, empty, one text line.
        QCOMPARE(welcome->text().split(u'\n'),
                 (QStringList{
                     QString(),
                     QStringLiteral(
                         "现在我们可能需要花点时间，因为我们要把您的一些信息情况、现金先记录下来，以便日"),
                     QStringLiteral("后进行账务管理。"), QString(),
                     QStringLiteral("您会发现，不需要任何培训与指导就熟练地运用该软件。")}));
    }

    // Under a larger skin font too, every line fits unwrapped and uncut.
    void welcomeTextShowsWhole()
    {
        Fixture f;
        Tfmwizzard w(f.ctx);
        // The style sheet sets the larger font on every widget before the window is shown, so
        // layout is done with it.
        w.setStyleSheet(QStringLiteral("QWidget { font-size: 14pt; }"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *welcome = w.findChild<QLabel *>(QStringLiteral("memo_welcome"));
        const QFontMetrics fm(welcome->font());
        const QRect room = welcome->contentsRect();
        for (const QString &line : welcome->text().split(u'\n'))
            QVERIFY2(fm.horizontalAdvance(line) <= room.width(), qPrintable(line));
        QVERIFY(fm.lineSpacing() * 5 <= room.height());
    }

    void amountShowsTypedTextOnlyWhileFocused()
    {
        Fixture f;
        f.set("initcash", QStringLiteral("-20"));
        Tfmwizzard w(f.ctx);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QLineEdit *cash = edit(w, "edit_xj");
        cash->setFocus();
        QTRY_VERIFY(cash->hasFocus());
        // While focused, the field shows the stored text as written, sign included.
        QCOMPARE(cash->text(), QStringLiteral("-20"));
        typeInto(cash, QStringLiteral("-35.5"));
        edit(w, "edit_gsmc")->setFocus();
        QTRY_VERIFY(!cash->hasFocus());
        // Leaving the field reformats -35.5 as 35.50. The setting still receives the typed -35.5,
        // sign and single decimal kept.
        QCOMPARE(cash->text(), QStringLiteral("35.50"));
        w.findChild<QPushButton *>(QStringLiteral("btn_ok"))->click();
        QCOMPARE(f.setting("initcash"), QStringLiteral("-35.5"));
    }

    // Enter moves on from field to field and, in the last one, presses "完成".
    void enterMovesOnThenFinishes()
    {
        Fixture f;
        f.set("initcash", QStringLiteral("100"));
        Tfmwizzard w(f.ctx);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QLineEdit *cash = edit(w, "edit_xj");
        QLineEdit *bank = edit(w, "edit_yhck");
        cash->setFocus();
        QTRY_VERIFY(cash->hasFocus());
        typeInto(cash, QStringLiteral("700"));
        QTest::keyClick(cash, Qt::Key_Return);
        QTRY_VERIFY(bank->hasFocus());
        // Return in the cash field only moves focus to the next field; nothing is stored until
        // Return in the bank field finishes.
        QCOMPARE(f.setting("initcash"), QStringLiteral("100"));
        QTest::keyClick(bank, Qt::Key_Return);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.isVisible());
        QCOMPARE(f.setting("initcash"), QStringLiteral("700"));
    }

    void finishStoresAmountsAndCompany_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("storedCash");
        QTest::addColumn<QString>("storedBank");
        // The stored text is the typed amount in its shortest form: 20000.50 is stored as 20000.5,
        // and empty cash as 0. yecash mirrors initcash and bankmoney mirrors initbankmoney.
        QTest::newRow("1500 and 20000.50") << "1500"
                                           << "20000.50"
                                           << "1500"
                                           << "20000.5";
        QTest::newRow("empty cash") << ""
                                    << "3"
                                    << "0"
                                    << "3";
        QTest::newRow("negative cash") << "-20"
                                       << "0.05"
                                       << "-20"
                                       << "0.05";
    }
    void finishStoresAmountsAndCompany()
    {
        QFETCH(QString, cash);
        QFETCH(QString, bank);
        QFETCH(QString, storedCash);
        QFETCH(QString, storedBank);
        Fixture f;
        int homeRefreshed = 0;
        // The listener counts how many times finishing notifies. It is cleared at the end because
        // the lambda captures a local of this test.
        VoucherFlags::setPostedListener([&] { ++homeRefreshed; });
        Tfmwizzard w(f.ctx);
        w.show();
        edit(w, "edit_gsmc")->setText(QStringLiteral("东方贸易"));
        typeInto(edit(w, "edit_xj"), cash);
        typeInto(edit(w, "edit_yhck"), bank);
        w.findChild<QPushButton *>(QStringLiteral("btn_ok"))->click();

        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.isVisible());
        QCOMPARE(f.setting("initcash"), storedCash);
        QCOMPARE(f.setting("yecash"), storedCash);
        QCOMPARE(f.setting("initbankmoney"), storedBank);
        QCOMPARE(f.setting("bankmoney"), storedBank);
        QCOMPARE(f.companyName(), QStringLiteral("东方贸易"));
        QVERIFY(f.dialogs.messages.isEmpty());
        // The home overview reads the opening amounts at once.
        QCOMPARE(homeRefreshed, 1);
        VoucherFlags::setPostedListener({});
    }

    // Every way out stores the company details and none but "完成" the amounts.
    void leavingWithoutFinish_data()
    {
        // how selects the exit: 0 presses btn_close, 1 calls close(), 2 sends Escape.
        QTest::addColumn<int>("how");
        QTest::newRow("关闭") << 0;
        QTest::newRow("close box") << 1;
        QTest::newRow("Escape") << 2;
    }
    void leavingWithoutFinish()
    {
        QFETCH(int, how);
        Fixture f;
        f.set("initcash", QStringLiteral("100"));
        f.set("yecash", QStringLiteral("80.00"));
        f.set("initbankmoney", QStringLiteral("200"));
        f.set("bankmoney", QStringLiteral("150.00"));
        Tfmwizzard w(f.ctx);
        w.show();
        edit(w, "edit_gsmc")->setText(QStringLiteral("西方贸易"));
        typeInto(edit(w, "edit_xj"), QStringLiteral("5000"));
        typeInto(edit(w, "edit_yhck"), QStringLiteral("6000"));
        if (how == 0)
            w.findChild<QPushButton *>(QStringLiteral("btn_close"))->click();
        else if (how == 1)
            w.close();
        else
            QTest::keyClick(&w, Qt::Key_Escape);

        QVERIFY(!w.isVisible());
        QCOMPARE(f.companyName(), QStringLiteral("西方贸易"));
        // All four amounts keep their earlier values although other numbers were typed.
        QCOMPARE(f.setting("initcash"), QStringLiteral("100"));
        QCOMPARE(f.setting("yecash"), QStringLiteral("80.00"));
        QCOMPARE(f.setting("initbankmoney"), QStringLiteral("200"));
        QCOMPARE(f.setting("bankmoney"), QStringLiteral("150.00"));
    }

    void reopeningShowsWhatWasStored()
    {
        Fixture f;
        {
            Tfmwizzard w(f.ctx);
            typeInto(edit(w, "edit_xj"), QStringLiteral("1500"));
            typeInto(edit(w, "edit_yhck"), QStringLiteral("20000.50"));
            w.findChild<QPushButton *>(QStringLiteral("btn_ok"))->click();
        }
        f.set("yecash", QStringLiteral("1.00")); // a later posting moved the balance
        Tfmwizzard again(f.ctx);
        // The reopened cash field shows 1500.00 although yecash now holds 1.00, so the field is
        // filled from initcash.
        QCOMPARE(edit(again, "edit_xj")->text(), QStringLiteral("1500.00"));
        QCOMPARE(edit(again, "edit_yhck")->text(), QStringLiteral("20000.50"));
    }

    void amountFieldTakesAtMostTwoDecimals()
    {
        Fixture f;
        Tfmwizzard w(f.ctx);
        QLineEdit *cash = edit(w, "edit_xj");
        typeInto(cash, QStringLiteral("12.345x"));
        // The validator keeps 12.34 and rejects both the third decimal and the letter.
        QCOMPARE(cash->text(), QStringLiteral("12.34"));
    }

    void aFailedFinishKeepsTheWindowOpen()
    {
        Fixture f;
        Tfmwizzard w(f.ctx);
        w.show();
        // Without customer_coinfo, storing the company details fails. Finishing then shows exactly
        // one message, keeps the window open, and leaves initcash without the typed 1500.
        f.book.db().exec(QStringLiteral("drop table customer_coinfo"));
        typeInto(edit(w, "edit_xj"), QStringLiteral("1500"));
        w.findChild<QPushButton *>(QStringLiteral("btn_ok"))->click();
        QVERIFY(w.isVisible());
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY(f.setting("initcash") != QStringLiteral("1500"));
    }

    // Each bank account gets its amount; the bank total is their sum.
    void openingPerBankAccount()
    {
        Fixture f;
        int basic = 0, general = 0;
        // add returns an empty string on success and writes the new account's id through the
        // pointer.
        QCOMPARE(BankAccounts::add(f.book.db(), QStringLiteral("工行基本户"), &basic), QString());
        QCOMPARE(BankAccounts::add(f.book.db(), QStringLiteral("建行一般户"), &general), QString());
        {
            Tfmwizzard w(f.ctx);
            w.show();
            typeInto(edit(w, "edit_yhck"), QStringLiteral("100"));
            // Each account's field is named edit_zh_ followed by that account's id.
            typeInto(edit(w, QStringLiteral("edit_zh_%1").arg(basic).toLatin1().constData()),
                     QStringLiteral("20000.5"));
            typeInto(edit(w, QStringLiteral("edit_zh_%1").arg(general).toLatin1().constData()),
                     QStringLiteral("300"));
            w.findChild<QPushButton *>(QStringLiteral("btn_ok"))->click();
        }
        // The total traced: 100 in the plain bank field plus 20000.5 and 300 for the two accounts
        // gives 20400.5.
        QCOMPARE(f.setting("initbankmoney"), QStringLiteral("20400.5"));
        QCOMPARE(f.setting("bankmoney"), QStringLiteral("20400.5"));
        // The plain edit_yhck amount is kept under account 25.
        QCOMPARE(BankAccounts::balance(f.book.db(), 25).toTwoDecimals(), QStringLiteral("100.00"));
        QCOMPARE(BankAccounts::balance(f.book.db(), basic).toTwoDecimals(), QStringLiteral("20000.50"));
        QCOMPARE(BankAccounts::opening(f.book.db(), general).toTwoDecimals(), QStringLiteral("300.00"));
        Tfmwizzard again(f.ctx);
        // On reopening, the plain field shows its own 100.00, not the total.
        QCOMPARE(edit(again, "edit_yhck")->text(), QStringLiteral("100.00"));
        QCOMPARE(edit(again, QStringLiteral("edit_zh_%1").arg(basic).toLatin1().constData())->text(),
                 QStringLiteral("20000.50"));
    }
};

QTEST_MAIN(TestTfmwizzard)
#include "tst_tfmwizzard.moc"
