/*
 * Drives master-data windows with odd input against a test book database, and checks both the
 * message left in the fake dialogs and what reaches the database. Each test and data row builds
 * its own Fixture, queues the answer the next dialog will give, calls one window action, and then
 * compares the last message and the row counts before and after. The subject add and rename tests
 * share one name table. In that table a "?" message stands for each test's own empty-name wording.
 * Other tests cover the partner group and details dialogs, the code length limit, the wizard's
 * opening cash amount and the account picker's amount field.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "masterdata/partners.h"
#include "masterdata/windows/subjectwindow.h"
#include "masterdata/windows/tfminputwldw.h"
#include "masterdata/windows/tfmwizzard.h"
#include "masterdata/windows/tfmwldw.h"
#include "masterdata/windows/tfmzh.h"
#include "context/appcontext.h"
#include "store/database.h"
#include "store/settings.h"
#include "support/bookcontext.h"
#include "support/fakedialogs.h"
#include "support/masterdata_modals.h"
#include "support/testbook.h"
#include "users/windows/tfmbm.h"

// What the master-data windows do with malformed, odd or oversized typing.
namespace {

// Five thousand copies of one CJK character, used as an oversized name that every test here
// expects to be stored whole.
const QString Long5000 = QString(5000, QChar(u'名'));
// Holds both a double and a single quote, so the rows using it show that such names come back from
// storage unchanged.
const QString Quotes = QStringLiteral("甲\"乙'丙");

// Each test constructs its own Fixture, so scripted modals and queued dialog answers never carry
// over between data rows.
struct Fixture : BookContext {
    ScriptedModals modals;
    Tfmbm nameDialog;
    Fixture()
    {
        // ctx.today is a callable; pinning it to a fixed day keeps any date the windows write the
        // same on every run.
        ctx.today = [] { return QDate(2024, 6, 1); };
    }
    // Runs the query and reads the column aliased n, so every SQL text passed here must alias its
    // count as n.
    qint64 count(const QString &sql, const QVariantList &args = {})
    {
        return book.db().selectOne(sql, args).integer(QStringLiteral("n"));
    }
};

// Fills the table shared by subjectAdd and subjectRename. Empty or whitespace names and names with
// the marker or grid-separator characters are refused with a message and store nothing. Quotes and
// very long names are stored as given, and a padded name is stored trimmed. An empty stored column
// means nothing may be written.
void addNameRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << ""
                           << "?"
                           << "";
    QTest::newRow("blanks") << "   "
                            << "?"
                            << "";
    QTest::newRow("markers") << "【甲】"
                             << "请不要使用特殊的字符"
                             << "";
    QTest::newRow("grid separators") << "甲↑乙↓"
                                     << "请不要使用特殊的字符"
                                     << "";
    QTest::newRow("quotes") << Quotes << "" << Quotes;
    QTest::newRow("long") << Long5000 << "" << Long5000;
    QTest::newRow("padded Chinese") << "  差旅  "
                                    << ""
                                    << "差旅";
}

} // namespace

class TestMasterdataBadInput : public QObject {
    Q_OBJECT
private slots:
    void subjectAdd_data() { addNameRows(); }
    void subjectAdd()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        // Add and rename word the empty-name message differently, so the shared "?" is swapped for
        // the add wording here.
        if (message == u'?')
            message = QStringLiteral("请输入名称");
        Fixture f;
        Tfmgxfy w(f.ctx);
        w.loadTree();
        w.selectId(47);
        // The count is taken first, so the check below can expect exactly one new row on success
        // and none on refusal.
        const qint64 before = f.count(QStringLiteral("select count(*) as n from customer_kjkm"));
        // The queued answer pairs the name with a remark containing both quote kinds. The
        // stored-row query matches both columns, so the remark must also come through unchanged.
        f.dialogs.nameAnswers.push_back({name, QStringLiteral("备注\"'")});
        w.addChild();
        QCOMPARE(f.dialogs.lastMessage(), message);
        QCOMPARE(f.count(QStringLiteral("select count(*) as n from customer_kjkm")),
                 before + (stored.isEmpty() ? 0 : 1));
        if (!stored.isEmpty())
            QCOMPARE(f.count(QStringLiteral("select count(*) as n from customer_kjkm where 科目全名=? "
                                            "and 备注=?"),
                             {stored, QStringLiteral("备注\"'")}),
                     1);
    }

    void subjectRename_data() { addNameRows(); }
    void subjectRename()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        // Rename substitutes its own empty-name wording for the shared "?".
        if (message == u'?')
            message = QStringLiteral("名称不能为空");
        Fixture f;
        // Seeds one subject to rename. Its id comes from lastInsertId so that the window can
        // select exactly that row.
        f.book.db().exec(QStringLiteral("insert into customer_kjkm(科目全名,parentid,pro,sys,备注) "
                                        "values('旧名','47','class','0','')"));
        const int id = int(f.book.db().lastInsertId());
        Tfmgxfy w(f.ctx);
        w.loadTree();
        w.selectId(id);
        f.dialogs.nameAnswers.push_back({name, QString()});
        w.renameSelected();
        QCOMPARE(f.dialogs.lastMessage(), message);
        // A refused rename must leave the seeded name in place; an accepted one stores the trimmed
        // or unchanged text.
        QCOMPARE(f.book.db()
                     .selectOne(QStringLiteral("select 科目全名 from customer_kjkm where id=?"), {id})
                     .text(QStringLiteral("科目全名")),
                 stored.isEmpty() ? QStringLiteral("旧名") : stored);
    }

    // Unlike subjects, partner groups accept the bracket markers. Blank names are refused with one
    // message, which changeItem below also uses.
    void partnerGroupName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << ""
                               << "名称不能为空"
                               << "";
        QTest::newRow("blanks") << "   "
                                << "名称不能为空"
                                << "";
        QTest::newRow("quotes") << Quotes << "" << Quotes;
        QTest::newRow("markers") << "【华东】"
                                 << ""
                                 << "【华东】";
        QTest::newRow("long") << Long5000 << "" << Long5000;
    }
    void partnerGroupName()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        Fixture f;
        Tfmwldw w(f.ctx, &f.nameDialog);
        // Modal dialogs go through the scripted runner, and each dialog opened consumes the next
        // queued step.
        w.setModalRunner(f.modals.runner());
        w.loadTree();
        const qint64 before = f.count(QStringLiteral("select count(*) as n from customer_wldw"));
        f.modals.steps = {ScriptedModals::name(name)};
        w.newGroup();
        QCOMPARE(f.dialogs.lastMessage(), message);
        QCOMPARE(f.count(QStringLiteral("select count(*) as n from customer_wldw")),
                 before + (stored.isEmpty() ? 0 : 1));
        if (stored.isEmpty())
            return;
        // A new group is expected to appear as the last list row.
        QCOMPARE(w.captionAt(w.rowCount() - 1), stored);

        // Renaming to the same odd texts behaves alike.
        f.modals.steps = {ScriptedModals::name(QStringLiteral("  ")),
                          ScriptedModals::name(stored + QStringLiteral("二"))};
        // Two steps are queued. The blank rename is refused, then the second changeItem takes the
        // next step and appends a character to the odd name.
        w.selectRow(w.rowCount() - 1);
        w.changeItem();
        QCOMPARE(f.dialogs.lastMessage(), QStringLiteral("名称不能为空"));
        w.changeItem();
        QCOMPARE(w.captionAt(w.rowCount() - 1), stored + QStringLiteral("二"));
    }

    // Each blank row fills the other field, so only one check can fail and its message is the one
    // expected.
    void partnerDetails_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name") << "   "
                                    << "王"
                                    << "单位名称不能为空";
        QTest::newRow("blank contact") << "甲"
                                       << "  "
                                       << "客户名称不能为空";
        QTest::newRow("quotes") << Quotes << Quotes << "";
        QTest::newRow("long") << Long5000 << Long5000 << "";
    }
    void partnerDetails()
    {
        QFETCH(QString, name);
        QFETCH(QString, contact);
        QFETCH(QString, message);
        Fixture f;
        Tfminputwldw d(f.ctx, Tfminputwldw::Add);
        d.prepareAdd();
        d.findChild<QLineEdit *>("edit_name")->setText(name);
        d.findChild<QLineEdit *>("edit_contact")->setText(contact);
        // pressOk returns the dialog result, which must be Accepted exactly when no message is
        // expected.
        QCOMPARE(ScriptedModals::pressOk(d) == QDialog::Accepted, message.isEmpty());
        QCOMPARE(f.dialogs.lastMessage(), message);
        if (message.isEmpty()) {
            // Accepted text, quotes and 5000 characters included, must come back from details() as
            // it was typed.
            QCOMPARE(d.details().name, name);
            QCOMPARE(d.details().contact, contact);
        }
    }

    // The code field keeps at most eight typed characters, pasted ones too.
    void partnerCodeLength()
    {
        Fixture f;
        Tfminputwldw d(f.ctx, Tfminputwldw::Change);
        auto *code = d.findChild<QLineEdit *>("edit_code");
        code->clear();
        // insert() goes through the same limit as pasting, so 5000 characters must be cut to at
        // most eight.
        code->insert(QString(5000, u'a'));
        QVERIFY(code->text().size() <= 8);
        code->clear();
        // Typed letters come out upper-case, and keys past the eighth character are dropped:
        // "abcdefghijk" becomes "ABCDEFGH".
        QTest::keyClicks(code, QStringLiteral("abcdefghijk"));
        QCOMPARE(code->text(), QStringLiteral("ABCDEFGH"));
    }

    // Whatever is typed into the opening amounts, the settings read later as
    // numbers hold numbers.
    void wizardAmounts_data()
    {
        // Text that is not a number on its own (a lone minus or point, or refused letters) is
        // saved as 0. Fourteen nines keep only thirteen, and a third decimal is not taken, so
        // "-12.345" saves as "-12.34".
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("minus alone") << "-"
                                     << "0";
        QTest::newRow("point alone") << "."
                                     << "0";
        QTest::newRow("letters refused") << "abc"
                                         << "0";
        QTest::newRow("huge cut to the field") << "99999999999999"
                                               << "9999999999999";
        QTest::newRow("negative") << "-12.345"
                                  << "-12.34";
    }
    void wizardAmounts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Fixture f;
        Tfmwizzard w(f.ctx);
        w.show();
        auto *cash = w.findChild<QLineEdit *>(QStringLiteral("edit_xj"));
        cash->setFocus();
        cash->clear();
        QTest::keyClicks(cash, typed);
        // The company name gets the long text plus quotes, and is checked below to be stored whole
        // in CompanyInfo.
        w.findChild<QLineEdit *>(QStringLiteral("edit_gsmc"))->setText(Long5000 + Quotes);
        w.findChild<QPushButton *>(QStringLiteral("btn_ok"))->click();
        // The saved setting is read back as text, so the exact string written for the cash amount
        // is compared.
        QCOMPARE(Settings(f.book.db()).text(QStringLiteral("yecash")), stored);
        QCOMPARE(CompanyInfo(f.book.db()).value(CompanyInfo::Name), Long5000 + Quotes);
        // Saving must succeed without any message, whatever was typed into the cash field.
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    void accountPickerAmount_data()
    {
        // The picker's amount field keeps ten digits where the wizard kept thirteen. It refuses
        // the keystroke for a third decimal, so "1.239" reads as "1.23".
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("amount");
        QTest::newRow("letters refused") << "abc"
                                         << "0";
        QTest::newRow("point alone") << "."
                                     << "0";
        QTest::newRow("minus alone") << "-"
                                     << "0";
        QTest::newRow("three decimals refused") << "1.239"
                                                << "1.23";
        QTest::newRow("huge cut to the field") << "99999999999999"
                                               << "9999999999";
    }
    void accountPickerAmount()
    {
        QFETCH(QString, typed);
        QFETCH(QString, amount);
        Fixture f;
        Tfmzh w(f.ctx);
        auto *edit = w.findChild<QLineEdit *>(QStringLiteral("edit_je"));
        edit->clear();
        QTest::keyClicks(edit, typed);
        // A lone minus or point, and refused letters, read back as 0.
        QCOMPARE(w.amountText(), amount);
    }
};

QTEST_MAIN(TestMasterdataBadInput)
#include "tst_badinput.moc"
