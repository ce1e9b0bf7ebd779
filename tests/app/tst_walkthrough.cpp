// A new user's first day, through the wired program: log in, open the book
// with its company details and opening amounts, add a partner and subjects,
// post each kind of voucher the main window offers, park one as a draft and
// post it from the drafts window, find it, and see the reminder list the
// partner. The program runs as it does from main(), with the same wirings;
// only the questions go to scripted answers and the modal windows that the
// voucher windows and the partner window open are run by the test.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

#include "maintenance/windows/tfmsetdate.h"
#include "app/masterdatawiring.h"
#include "masterdata/windows/subjectwindow.h"
#include "masterdata/windows/tfminputwldw.h"
#include "masterdata/windows/tfmwizzard.h"
#include "masterdata/windows/tfmwldw.h"
#include "masterdata/windows/windowpickers.h"
#include "common/clock.h"
#include "app/hubwiring.h"
#include "app/mainform.h"
#include "uikit/msgwindows.h"
#include "app/program.h"
#include "app/tfmcy.h"
#include "store/bookfactory.h"
#include "store/database.h"
#include "store/files.h"
#include "store/settings.h"
#include "store/ziparchive.h"
#include "support/fakedialogs.h"
#include "users/windows/tfmlogin.h"
#include "vouchers/windows/entrygrid.h"
#include "vouchers/windows/subjectvoucherwindow.h"
#include "vouchers/windows/tfmcg.h"
#include "vouchers/windows/voucherwindow.h"
#include "vouchers/windows/voucherwindows.h"
#include "app/voucherwiring.h"

namespace {

// Accepts every request to set the local time without touching the machine's clock.
class FakeClock : public ClockSetter {
public:
    bool setLocalTime(const QDateTime &) override { return true; }
};

// Finds a child by object name and returns null when none matches, so callers that dereference the
// result rely on the name existing.
template <class T>
T *child(QObject *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

// Types an amount into a grid row's amount cell through its editor.
void typeAmount(EntryGrid *grid, int row, const QString &keys)
{
    grid->setCurrentCell(row, grid->amountColumn());
    grid->editItem(grid->item(row, grid->amountColumn()));
    auto *editor = grid->findChild<QLineEdit *>(QStringLiteral("amountEditor"));
    QVERIFY(editor);
    // Selecting first makes the typed keys replace whatever the cell held, and Return commits the
    // edit.
    editor->selectAll();
    QTest::keyClicks(editor, keys);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Flushes deferred deletes so the closed editor is gone and the next call cannot find a stale
    // amountEditor by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs fn on the modal window of class T as soon as it is up (inside its own
// loop); a window left open by fn is closed, so that the walk never hangs.
template <class T>
void whenModal(QObject *context, std::function<void(T *)> fn, bool *ran)
{
    // When the active modal widget is not a T yet, the same check is queued again for the next
    // pass of the event loop, so it keeps polling until that window's own loop is running.
    QTimer::singleShot(0, context, [context, fn, ran] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *w = qobject_cast<T *>(modal);
        if (!w) {
            whenModal<T>(context, fn, ran);
            return;
        }
        *ran = true;
        fn(w);
        if (w->isVisible())
            w->reject();
    });
}

// Holds what the scripted user needs across steps: the program, the fake dialogs, and the one-shot
// steps and picker ids that the modal runners consume.
struct Walk : QObject {
    Program *program = nullptr;
    FakeDialogs dialogs;
    QStringList windowMessages; // shown by the real message window (login, main window)
    bool walked = false;

    // What the voucher windows and pickers are to do next.
    std::function<void(VoucherWindow &)> voucherStep;
    // Ids that the subject picker and the partner picker select, set just before the window that
    // opens the picker is used.
    int pickSubject = 0;
    int pickGroup = 0;
    int pickPartner = 0;
    std::function<void(Tfmwldw &)> partnerWindowStep;
    QStringList unexpected; // windows opened without a step for them

    Tmainform &form() { return program->mainWindow(); }
    AppContext &ctx() { return program->context(); }
    Database &db() { return ctx().db(); }
    // Reads a setting of the open book, trimmed, so checks compare text such as 1800.00 exactly.
    QString setting(const char *key) { return Settings(db()).text(QLatin1String(key)).trimmed(); }
    qint64 count(const char *table)
    {
        return db()
            .selectOne(QStringLiteral("select count(*) as n from ") + QLatin1String(table))
            .integer(QStringLiteral("n"));
    }
    // Sums j minus d over the partner's ledger rows, and coalesce keeps a partner with no rows at
    // 0. After the income voucher of 500 with 300 paid, it reads 200.
    Money partnerBalance(int id)
    {
        const Row r = db().selectOne(QStringLiteral("select coalesce(sum(j),0) - coalesce(sum(d),0)"
                                                    " as b from customer_lsz_wlfx where wldwid=?"),
                                     {QString::number(id)});
        return Money::fromDouble(r.number(QStringLiteral("b")));
    }
    // Requires the named button to exist, be enabled and be visible. A failed QVERIFY returns only
    // from this helper, which is why run checks currentTestFailed at several points.
    void click(const char *name)
    {
        auto *b = form().findChild<QAbstractButton *>(QLatin1String(name));
        QVERIFY2(b && b->isEnabled() && b->isVisible(), name);
        b->click();
    }
    // Triggers the named action only if it exists and is enabled, since an action has no
    // visibility of its own to check.
    void menu(const char *name)
    {
        auto *a = form().findChild<QAction *>(QLatin1String(name));
        QVERIFY2(a && a->isEnabled(), name);
        a->trigger();
    }

    // The runners that stand in for the modal loops of the voucher windows,
    // the pickers and the partner window.
    void installRunners()
    {
        // Voucher windows run through this in place of a modal loop. Each window consumes
        // voucherStep exactly once by moving it out and clearing it, so a second window without a
        // new step fails the QVERIFY. Afterwards the window must be closed, and the collected
        // messages go into the failure text to show why it stayed open.
        VoucherWindows::setModalRunner([this](VoucherWindow &w) {
            QVERIFY(voucherStep);
            auto step = std::move(voucherStep);
            voucherStep = nullptr;
            step(w);
            QVERIFY2(w.isClosed(), qPrintable(QStringLiteral("the voucher window stayed open: ")
                                              + dialogs.messages.join(u'|')));
        });
        // The pickers come from the context, so the runner can be set only when they are
        // WindowPickers.
        auto *pickers = dynamic_cast<WindowPickers *>(ctx().pickers);
        QVERIFY(pickers);
        pickers->setModalRunner([this](QDialog &d) -> int {
            if (auto *subjects = qobject_cast<SubjectWindow *>(&d)) {
                // A subject picker loads its tree and confirms pickSubject. An id missing from the
                // tree rejects the pick without clicking OK.
                subjects->loadTree();
                if (!subjects->selectId(pickSubject))
                    return int(QDialog::Rejected);
                child<QPushButton>(subjects, "btn_ok")->click();
                return d.result();
            }
            if (auto *partners = qobject_cast<Tfmwldw *>(&d)) {
                // The result is set to Rejected first, so if the OK click does not accept, the
                // dialog still reports a rejection rather than an old result.
                d.setResult(QDialog::Rejected);
                if (!partners->locatePartner(pickGroup, pickPartner))
                    return int(QDialog::Rejected);
                child<QPushButton>(partners, "btn_ok")->click();
                return d.result();
            }
            return int(QDialog::Rejected);
        });
        auto *partners = form().findChild<Tfmwldw *>();
        QVERIFY(partners);
        // Runs the partner window opened from the main window and the entry dialog it opens. A
        // partner window consumes partnerWindowStep once, or is recorded in unexpected when none
        // is set, and it always reports Rejected.
        partners->setModalRunner([this](QDialog &d) -> int {
            if (auto *window = qobject_cast<Tfmwldw *>(&d)) {
                if (!partnerWindowStep) {
                    unexpected << d.objectName();
                    return QDialog::Rejected;
                }
                auto step = std::move(partnerWindowStep);
                partnerWindowStep = nullptr;
                step(*window);
                return QDialog::Rejected;
            }
            // The entry dialog gets the new customer's name, code, contact and phone, then OK. Its
            // result tells whether OK accepted the input.
            if (qobject_cast<Tfminputwldw *>(&d)) {
                child<QLineEdit>(&d, "edit_name")->setText(QStringLiteral("甲公司"));
                child<QLineEdit>(&d, "edit_code")->setText(QStringLiteral("JIA01"));
                child<QLineEdit>(&d, "edit_contact")->setText(QStringLiteral("王经理"));
                child<QLineEdit>(&d, "edit_phone")->setText(QStringLiteral("5550001"));
                d.setResult(QDialog::Rejected);
                child<QPushButton>(&d, "btn_ok")->click();
                return d.result();
            }
            return int(QDialog::Rejected);
        });
    }

    // Fills a new subject voucher: partner (if any), one line, amount, account.
    std::function<void(VoucherWindow &)> fillVoucher(VoucherKind kind, int subject, const QString &amount,
                                                     const QString &paid, const QString &account, int choice)
    {
        // Captures the arguments by value so the step stays valid after fillVoucher returns.
        return [=, this](VoucherWindow &w) {
            QCOMPARE(w.kind(), kind);
            QCOMPARE(w.mode(), VoucherMode::New);
            // Only voucher kinds with a partner button pick a partner, from group 22, and the
            // field must then read back the customer made in step 2.
            if (auto *partner = child<QToolButton>(&w, "btn_ghdw")) {
                pickGroup = 22;
                partner->click();
                QCOMPARE(child<QLineEdit>(&w, "edit_ghdw")->text(), QStringLiteral("甲公司"));
            }
            // The super user picks the handler.
            auto *handler = child<QComboBox>(&w, "cbe_jsr");
            handler->setCurrentIndex(handler->findText(QStringLiteral("qorvu-超级管理员")));
            QVERIFY(handler->currentIndex() >= 0);
            pickSubject = subject;
            static_cast<SubjectVoucherWindow &>(w).chooseSubject();
            typeAmount(w.grid(), 0, amount);
            // The account box exists only for some kinds. Its entry is chosen by the start of its
            // text.
            if (auto *accounts = child<QComboBox>(&w, "cbe_jhd_zh")) {
                const int i = accounts->findText(account, Qt::MatchStartsWith);
                QVERIFY(i >= 0);
                accounts->setCurrentIndex(i);
            }
            if (!paid.isEmpty())
                child<QLineEdit>(&w, "edit_fkje")->setText(paid);
            // The three-way question on saving gets the given answer: First posts the voucher and
            // Second parks it as a draft, as steps 4 and 7 show.
            dialogs.threeAskAnswers = {choice};
            child<QPushButton>(&w, "sButton6")->click();
        };
    }

    void run()
    {
        installRunners();
        // Catches a QVERIFY failure inside installRunners, which returned only from that function,
        // before the walk goes on.
        if (QTest::currentTestFailed())
            return;
        // Today's date as yyyyMMdd, taken from the program's context, builds the expected voucher
        // numbers.
        const QString today = ctx().today().toString(QStringLiteral("yyyyMMdd"));

        // A new book: the opening link is offered, the company is unknown.
        QVERIFY(child<QPushButton>(&form(), "lnk_opening")->isVisible());
        QCOMPARE(child<QLabel>(&form(), "lbl_company")->text(), QString());

        // 1. Opening balances.
        bool ran = false;
        // Queued before the click, because the click enters the wizard's modal loop and returns
        // only after the wizard closes.
        whenModal<Tfmwizzard>(
            this,
            [](Tfmwizzard *w) {
                QCOMPARE(w->windowTitle(), QStringLiteral("期初建帐"));
                child<QLineEdit>(w, "edit_gsmc")->setText(QStringLiteral("和美小店"));
                child<QLineEdit>(w, "edit_gsdz")->setText(QStringLiteral("幸福路1号"));
                child<QLineEdit>(w, "edit_dh")->setText(QStringLiteral("12345678"));
                child<QLineEdit>(w, "edit_xj")->setText(QStringLiteral("1500"));
                child<QLineEdit>(w, "edit_yhck")->setText(QStringLiteral("20000.50"));
                child<QPushButton>(w, "btn_ok")->click();
            },
            &ran);
        click("lnk_opening");
        QVERIFY(ran);
        // Cash is stored as typed, while 20000.50 comes back as 20000.5, both as the opening
        // amount and as the current balance.
        QCOMPARE(setting("initcash"), QStringLiteral("1500"));
        QCOMPARE(setting("yecash"), QStringLiteral("1500"));
        QCOMPARE(setting("initbankmoney"), QStringLiteral("20000.5"));
        QCOMPARE(setting("bankmoney"), QStringLiteral("20000.5"));
        QCOMPARE(child<QLabel>(&form(), "lbl_company")->text(), QStringLiteral("和美小店"));

        // 2. A customer, from the partner tile.
        partnerWindowStep = [](Tfmwldw &w) {
            QCOMPARE(w.mode(), Tfmwldw::ShowMode);
            w.loadTree();
            QVERIFY(w.selectNode(22));
            child<QPushButton>(&w, "btn_newdw")->click();
        };
        click("tile_partners");
        QVERIFY(!partnerWindowStep);
        const Row partner = db().selectOne(QStringLiteral("select * from customer_wldw where 简称='JIA01'"));
        QCOMPARE(partner.text(QStringLiteral("单位名称")), QStringLiteral("甲公司"));
        QCOMPARE(partner.text(QStringLiteral("parentid")), QStringLiteral("22"));
        QCOMPARE(partner.text(QStringLiteral("pro")), QStringLiteral("det"));
        // This id is what the partner picker locates in later vouchers and what the reminder
        // lists.
        pickPartner = int(partner.integer(QStringLiteral("id")));

        // 3. An income subject and an expense subject.
        auto addSubject = [this](const char *entry, int root, const QString &name, int &id) {
            bool added = false;
            whenModal<SubjectWindow>(
                this,
                [this, root, name](SubjectWindow *w) {
                    QVERIFY(w->selectId(root));
                    dialogs.nameAnswers = {{name, QString()}};
                    child<QPushButton>(w, "btn_add")->click();
                    w->reject();
                },
                &added);
            menu(entry);
            QVERIFY(added);
            const Row r = db().selectOne(
                QStringLiteral("select id, parentid from customer_kjkm where 科目全名=?"), {name});
            QCOMPARE(r.text(QStringLiteral("parentid")), QString::number(root));
            id = int(r.integer(QStringLiteral("id")));
        };
        int consulting = 0, office = 0;
        addSubject("mi_incomesubjects", 39, QStringLiteral("咨询收入"), consulting);
        addSubject("mi_expensesubjects", 47, QStringLiteral("办公用品"), office);
        // The checks inside addSubject return only from the lambda, so failures are caught here
        // before vouchers use the ids.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(consulting > 0 && office > 0);

        // 4. The income voucher: 500 of consulting, 300 received in cash.
        voucherStep = fillVoucher(VoucherKind::Income, consulting, QStringLiteral("500"),
                                  QStringLiteral("300"), QStringLiteral("现金"), Dialogs::First);
        click("tile_income");
        QVERIFY(!voucherStep);
        // One posted voucher in customer_lc, numbered QT plus today's date plus sequence 001.
        QCOMPARE(count("customer_lc"), 1);
        QCOMPARE(db().selectOne(QStringLiteral("select 单据编号 from customer_lc"))
                     .text(QStringLiteral("单据编号")),
                 QStringLiteral("QT") + today + QStringLiteral("001"));
        // Postings keep the running balances with two decimals.
        QCOMPARE(setting("yecash"), QStringLiteral("1800.00"));
        QCOMPARE(setting("createion"), QStringLiteral("1"));
        // Cash went from 1500 up by the 300 received to 1800. The partner keeps the unpaid part:
        // 500 less 300 is 200, that is 20000 fen.
        QCOMPARE(partnerBalance(pickPartner), Money::fromFen(20000));
        // The book is open now: the opening balances are fixed.
        QVERIFY(!child<QPushButton>(&form(), "lnk_opening")->isVisible());

        // 5. The cash expense voucher: 80 of office supplies.
        voucherStep =
            fillVoucher(VoucherKind::CashExpense, office, QStringLiteral("80"), {}, {}, Dialogs::First);
        click("tile_cashexpense");
        QCOMPARE(count("customer_lc"), 2);
        // 1800.00 less the 80 spent gives 1720.00.
        QCOMPARE(setting("yecash"), QStringLiteral("1720.00"));

        // 6. The partner payment voucher: 150 paid from the bank.
        voucherStep = fillVoucher(VoucherKind::PartnerPayment, office, QStringLiteral("150"), {},
                                  QStringLiteral("银行存款"), Dialogs::First);
        click("tile_partnerpayment");
        QCOMPARE(count("customer_lc"), 3);
        // The bank balance falls by 150, from 20000.50 to 19850.50, while cash and the partner's
        // 200 stay as they were.
        QCOMPARE(setting("bankmoney"), QStringLiteral("19850.50"));
        QCOMPARE(setting("yecash"), QStringLiteral("1720.00"));
        QCOMPARE(partnerBalance(pickPartner), Money::fromFen(20000));
        if (QTest::currentTestFailed())
            return;

        // 7. A cash expense parked as a draft: nothing moves.
        voucherStep =
            fillVoucher(VoucherKind::CashExpense, office, QStringLiteral("20"), {}, {}, Dialogs::Second);
        // Opened from the menu this time. The Second answer stores one draft row and posts
        // nothing.
        menu("mi_cashexpense");
        QCOMPARE(count("customer_cg"), 1);
        QCOMPARE(count("customer_lc"), 3);
        QCOMPARE(setting("yecash"), QStringLiteral("1720.00"));

        // 8. The draft posted from the drafts window, then deleted on the question.
        QString postedNumber;
        // The draft reopens in Draft mode with its amount of 20. Its number is kept for the search
        // in step 9, and the confirm answer deletes the draft once it is posted.
        voucherStep = [this, &postedNumber](VoucherWindow &w) {
            QCOMPARE(w.kind(), VoucherKind::CashExpense);
            QCOMPARE(w.mode(), VoucherMode::Draft);
            QCOMPARE(w.grid()->cell(0, w.grid()->amountColumn()), QStringLiteral("20"));
            postedNumber = child<QLineEdit>(&w, "edit_no")->text();
            dialogs.threeAskAnswers = {Dialogs::First};
            dialogs.confirmAnswers = {true}; // "单据已过帐，是否删除草稿？"
            child<QPushButton>(&w, "sButton6")->click();
        };
        ran = false;
        whenModal<Tfmcg>(
            this,
            [this](Tfmcg *w) {
                QCOMPARE(w->windowTitle(), QStringLiteral("草稿"));
                QCOMPARE(child<QLabel>(w, "lbl_count")->text(),
                         QStringLiteral("当前草稿总数：1         全部草稿总数：1"));
                auto *grid = child<QTableWidget>(w, "sg_cg");
                QCOMPARE(grid->rowCount(), 1);
                QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("现金支出"));
                QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("现金付【办公用品】等费用共20.00元"));
                // Opening the draft hands its voucher window to the voucher runner, which runs the
                // step above before this click returns.
                child<QPushButton>(w, "sBitBtn1")->click();
                QCOMPARE(dialogs.confirmations.last(), QStringLiteral("单据已过帐，是否删除草稿？"));
                QCOMPARE(grid->rowCount(), 0);
                QCOMPARE(child<QLabel>(w, "lbl_count")->text(),
                         QStringLiteral("当前草稿总数：0         全部草稿总数：0"));
                child<QPushButton>(w, "sButton2")->click();
            },
            &ran);
        click("tile_drafts");
        QVERIFY(ran);
        // The posted draft carries sequence 002 under XF, and cash falls from 1720.00 by 20 to
        // 1700.00.
        QCOMPARE(postedNumber, QStringLiteral("XF") + today + QStringLiteral("002"));
        QCOMPARE(count("customer_cg"), 0);
        QCOMPARE(count("customer_lc"), 4);
        QCOMPARE(setting("yecash"), QStringLiteral("1700.00"));
        if (QTest::currentTestFailed())
            return;

        // 9. The quick search finds it, typed in small letters, and shows it read-only.
        form().voucherSearchEdit()->setText(postedNumber.toLower());
        bool shown = false;
        voucherStep = [&](VoucherWindow &w) {
            shown = true;
            QCOMPARE(w.kind(), VoucherKind::CashExpense);
            QVERIFY(w.isReadOnly());
            QCOMPARE(child<QLineEdit>(&w, "edit_no")->text(), postedNumber);
            QVERIFY(!child<QPushButton>(&w, "sButton6")->isEnabled());
            child<QPushButton>(&w, "sButton2")->click(); // closes without a question
        };
        // The read-only view must open and close without asking anything, so the number of
        // confirmations stays the same.
        const int questions = dialogs.confirmations.size();
        click("btn_search_djbh");
        QVERIFY(shown);
        QCOMPARE(dialogs.confirmations.size(), questions);
        // A number that no voucher has gives the not-found message.
        form().voucherSearchEdit()->setText(QStringLiteral("XF19990101001"));
        click("btn_search_djbh");
        QCOMPARE(dialogs.lastMessage(), QStringLiteral("没有找到对应的单据"));
        form().voucherSearchEdit()->clear();
        // An empty field shows a balloon instead, so the message count must not change.
        const int messages = dialogs.messages.size();
        click("btn_search_djbh");
        QCOMPARE(dialogs.messages.size(), messages); // a balloon, not a message
        QCOMPARE(QToolTip::text(), QStringLiteral("  单据编号不能为空  "));

        // 10. The partner search opens the partner window on the customer group.
        form().partnerSearchEdit()->setText(QStringLiteral("jia01"));
        partnerWindowStep = [this](Tfmwldw &w) {
            QCOMPARE(w.mode(), Tfmwldw::ShowMode);
            QCOMPARE(w.selectedGroupText(), QStringLiteral("客户"));
            const int row = w.selectedRow();
            QVERIFY(row >= 0);
            QCOMPARE(w.idAt(row), pickPartner);
        };
        click("btn_search_wldwbh");
        QVERIFY(!partnerWindowStep);

        // 11. The reminder lists the customer over the limit of 100.
        menu("mi_reminder");
        // Both limits were set to 100, so the customer's receivable of 200 is over them and is the
        // only line.
        Tfmcy *reminder = form().findChild<Tfmcy *>();
        QVERIFY(reminder);
        QVERIFY(reminder->isVisible());
        QTreeWidget *list = reminder->list();
        QCOMPARE(list->topLevelItemCount(), 1);
        const QTreeWidgetItem *line = list->topLevelItem(0);
        QCOMPARE(line->text(0), QStringLiteral("JIA01"));
        QCOMPARE(line->text(1), QStringLiteral("甲公司"));
        QCOMPARE(line->text(2), QStringLiteral("5550001"));
        QCOMPARE(line->text(3), QStringLiteral("王经理"));
        QCOMPARE(line->text(4), QStringLiteral("200"));
        QCOMPARE(line->text(5), QString());
        // Asked again while it is open: nothing more than the message.
        menu("mi_reminder");
        QCOMPARE(dialogs.lastMessage(), QStringLiteral("没有往来单位的应收应付款超过或到达预计金额"));
        child<QPushButton>(reminder, "btn_close")->click();
    }
};

// Plays the user at the login and the date dialog, then walks once the main
// window is up and its start-up reminder has had its turn.
class Driver : public QObject {
public:
    // Fires every 10 ms in whichever event loop is running, the modal ones included, so it can
    // answer any modal window that is up.
    explicit Driver(Walk &walk) : walk_(walk)
    {
        connect(&timer_, &QTimer::timeout, this, [this] { step(); });
        timer_.start(10);
    }

private:
    void step()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // Windows of the real message class are recorded and accepted; the final checks expect
        // none.
        if (auto *m = qobject_cast<MessageBase *>(modal)) {
            walk_.windowMessages << m->text();
            m->accept();
        } else if (auto *login = qobject_cast<Tfmlogin *>(modal)) {
            login->findChild<QComboBox *>(QStringLiteral("cb_zybh"))->setEditText(QStringLiteral("qorvu"));
            login->findChild<QLineEdit *>(QStringLiteral("edit_pw"))->setText(QStringLiteral("qorvu"));
            // Submit is queued so it runs from the login's loop after this timer slot returns, not
            // inside it.
            QMetaObject::invokeMethod(login, &Tfmlogin::submit, Qt::QueuedConnection);
        } else if (auto *date = qobject_cast<Tfmsetdate *>(modal)) {
            date->tryClose();
        } else if (!modal && !walk_.walked && walk_.program && walk_.program->context().state) {
            Tmainform &form = walk_.program->mainWindow();
            if (!form.isVisible() || !form.showStepDone())
                return;
            // The wait is counted from the first tick on which the main window is shown and done.
            if (!shownAt_.isValid())
                shownAt_.start();
            if (shownAt_.elapsed() < 1500) // the start-up reminder runs at 1000 ms
                return;
            // The timer keeps answering message windows during the walk.
            walk_.walked = true;
            // walked was set just before this, because run opens modal loops in which this timer
            // keeps firing and would otherwise start a second walk. The main window is closed once
            // the walk is over.
            walk_.run();
            form.close();
        }
    }
    Walk &walk_;
    QTimer timer_;
    QElapsedTimer shownAt_;
};

} // namespace

class TestWalkthrough : public QObject {
    Q_OBJECT
private slots:
    void newUsersFirstDay()
    {
        // Temporary folders hold the book data, the program's temp files and a skin stylesheet.
        // The stylesheet is packed with its password into the data folder's interface archive.
        QTemporaryDir data, temp, skin;
        QFile qss(skin.filePath(QStringLiteral("skin.qss")));
        QVERIFY(qss.open(QIODevice::WriteOnly));
        qss.write("QWidget { font-size: 10pt; }");
        qss.close();
        QVERIFY(ZipArchive::createFromFolder(data.filePath(Files::InterfaceArchive), Files::InterfacePassword,
                                             skin.path()));
        QVERIFY(BookFactory::createDataFolder(data.path()));
        {
            // The limits as system settings would have set them.
            Database db(QStringLiteral("limits"));
            QVERIFY(db.open(data.filePath(Files::MainBook)));
            Settings(db).set(QStringLiteral("ysksx"), QStringLiteral("100"));
            Settings(db).set(QStringLiteral("yfksx"), QStringLiteral("100"));
            db.close();
        }

        Walk walk;
        Program program(data.path(), temp.path());
        // The fake clock keeps any time setting away from the machine.
        program.setClock(std::make_unique<FakeClock>());
        walk.program = &program;
        // Every question of the flows goes to the scripted answers.
        program.addWiring([&walk](Program &p) { p.context().dialogs = &walk.dialogs; });
        program.addWiring(wireShellEntries);
        program.addWiring(wireMasterDataEntries);
        program.addWiring(wireVoucherEntries);
        program.addWiring(wireHubEntries);
        Driver driver(walk);
        // Returns once the driver has walked and closed the main window.
        QCOMPARE(program.run(), 0);
        // Clears the static voucher runner, whose lambda points at walk, before walk goes out of
        // scope.
        VoucherWindows::setModalRunner({});

        QVERIFY(walk.walked);
        QVERIFY2(walk.unexpected.isEmpty(), qPrintable(walk.unexpected.join(u'|')));
        QVERIFY2(walk.windowMessages.isEmpty(), qPrintable(walk.windowMessages.join(u'|')));
        // Exactly two messages come through the scripted dialogs: the search for a missing number,
        // and the reminder asked for again while open. The reminder's start-up run adds none.
        QCOMPARE(walk.dialogs.messages,
                 (QStringList{QStringLiteral("没有找到对应的单据"),
                              QStringLiteral("没有往来单位的应收应付款超过或到达预计金额")}));
    }
};

QTEST_MAIN(TestWalkthrough)
#include "tst_walkthrough.moc"
