/*
 * Exercises the main window Tmainform against a fresh TestBook for each test. The tests cover
 * which controls each right enables, what the super user and a switched user see, the no-data mode
 * a failed book open leads to, the window state stored on close, a show step that reads the
 * settings once, and the entry actions behind menus, tiles, links and buttons. makeForm resets the
 * shared AppState and builds the form on an AppContext with FakeDialogs and a fixed date, so tests
 * can read state and dialogs after the form acts. Controls are found by object name as widgets or
 * actions, and tests replace entry actions with counters to see what ran without opening real
 * windows.
 */
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "context/appcontext.h"
#include "store/booklocation.h"
#include "store/dates.h"
#include "app/mainform.h"
#include "store/settings.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"

namespace {
// A fixed date handed to ctx.today, so date labels and the show step do not follow the clock.
const QDate Today(2026, 12, 12);

// The default member's rights; the first group of rows in rightsGateTheListedControls expects
// exactly this set.
const QStringList SomeRights{QStringLiteral("qtsr"), QStringLiteral("cgcz"), QStringLiteral("sjbf"),
                             QStringLiteral("xtsz")};

// A member with only some rights.
void addMember(Database &db, const QStringList &held = SomeRights)
{
    // The member row has an empty password; its rights row is built next, with one column per
    // flag.
    db.exec(QStringLiteral("insert into customer_members(职员编号, 职员姓名, pro, pw) "
                           "values('007', '张三', 'member', '')"));
    QStringList cols;
    // Every flag from Rights::allFlags gets a column, set to 1 only when held, so a right that is
    // not held is written as 0 rather than left to a column default.
    for (const QString &f : Rights::allFlags())
        cols << f;
    QString sql = QStringLiteral("insert into customer_qx(xh");
    for (const QString &c : cols)
        sql += u',' + c;
    sql += QStringLiteral(") values('007'");
    for (const QString &c : cols) {
        const bool on = held.contains(c);
        sql += on ? QStringLiteral(",1") : QStringLiteral(",0");
    }
    db.exec(sql + u')');
}

bool enabledOf(QObject *o)
{
    // Anything that is not a widget is taken to be an action, because control() returns only these
    // two kinds.
    if (auto *w = qobject_cast<QWidget *>(o))
        return w->isEnabled();
    return qobject_cast<QAction *>(o)->isEnabled();
}
} // namespace

class TestMainform : public QObject {
    Q_OBJECT
private:
    // Recreated in init, so each test starts from a new book.
    std::unique_ptr<TestBook> book;
    FakeDialogs dialogs;
    // Kept as a member so tests can read the rights and settings that the form wrote into it.
    AppState state;

    std::unique_ptr<Tmainform> makeForm(const CurrentUser &user)
    {
        // Reset before each form so that rights and flags from an earlier form in the same test do
        // not carry over.
        state = AppState();
        state.user = user;
        AppContext ctx;
        ctx.dm = &book->dm();
        ctx.dialogs = &dialogs;
        ctx.state = &state;
        ctx.today = [] { return Today; };
        return std::make_unique<Tmainform>(ctx);
    }
    std::unique_ptr<Tmainform> superForm()
    {
        return makeForm({QStringLiteral("qorvu"), QStringLiteral("超级管理员"), true});
    }
    // Widgets are tried first, then actions; the result is null when neither has the name.
    QObject *control(Tmainform &f, const QString &name)
    {
        if (auto *w = f.findChild<QWidget *>(name))
            return w;
        return f.findChild<QAction *>(name);
    }

private slots:
    void init()
    {
        book = std::make_unique<TestBook>();
        // Cleared so that messages and confirmation answers from the previous test are not
        // counted.
        dialogs = FakeDialogs();
    }

    void rightsGateTheListedControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("held");
        // The member holds qtsr, cgcz, sjbf and xtsz only.
        const std::pair<const char *, bool> rows[] = {
            {"tile_income", true},
            {"mi_drafts", true},
            {"tile_drafts", true},
            {"mi_backup", true},
            {"mi_settings", true},
            {"mi_staff", true},
            {"btn_calculator", false},
            {"lnk_opening", false},
            {"lnk_ledger", false},
            {"mi_reconciliation", false},
            {"mi_ledger", false},
            {"tile_staff", false},
            {"tile_partners", false},
            {"tile_cashexpense", false},
            {"tile_partnerpayment", false},
            {"mi_monthend", false},
            {"mi_restore", false},
            {"mi_maintenance", false},
            // Not gated.
            {"mi_income", true},
            {"mi_cashexpense", true},
            {"mi_yearend", true},
            {"mi_reminder", true},
            {"mi_partners", true},
            {"lnk_reconciliation", true},
            {"lnk_search", true},
            {"btn_lock", true},
            {"btn_backup", true},
            {"mi_password", true},
        };
        // Each of these rows uses the SomeRights member and takes the control name as its tag.
        for (const auto &[name, on] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << on << SomeRights;
        // Each tile opens for its own right alone, so no two are swapped.
        const std::pair<const char *, const char *> tiles[] = {
            {"tile_income", "qtsr"},  {"tile_drafts", "cgcz"},      {"tile_staff", "fkd"},
            {"tile_partners", "skd"}, {"tile_cashexpense", "xjfy"}, {"tile_partnerpayment", "ybfy"},
        };
        // With a single right held per row, a tile wired to another tile's right would stay
        // disabled and fail its row.
        for (const auto &[name, flag] : tiles)
            QTest::addRow("%s by %s alone", name, flag)
                << QString::fromLatin1(name) << true << QStringList{QString::fromLatin1(flag)};
    }
    void rightsGateTheListedControls()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        QFETCH(QStringList, held);
        addMember(book->db(), held);
        auto form = makeForm({QStringLiteral("007"), QStringLiteral("张三"), false});
        // The show step runs as it would on first showing, before the control's enabled flag is
        // read.
        form->runShowStep();
        QObject *o = control(*form, name);
        QVERIFY2(o, qPrintable(name));
        QCOMPARE(enabledOf(o), enabled);
    }

    void memberSeesNoSuperUserMenu()
    {
        addMember(book->db());
        auto form = makeForm({QStringLiteral("007"), QStringLiteral("张三"), false});
        form->runShowStep();
        QVERIFY(!form->findChild<QAction *>(QStringLiteral("mi_super"))->isVisible());
        QVERIFY(form->findChild<QLabel *>(QStringLiteral("lbl_qlgl"))->isHidden());
        QCOMPARE(form->findChild<QToolButton *>(QStringLiteral("btn_logout"))->text(),
                 QStringLiteral("张三(007)"));
        // mjsr is not among the member's rights, so the rights loaded into state must leave it
        // out.
        QVERIFY(!state.rights.has(QStringLiteral("mjsr")));
    }

    void superUserSeesEverything()
    {
        auto form = superForm();
        form->runShowStep();
        QVERIFY(form->findChild<QAction *>(QStringLiteral("mi_super"))->isVisible());
        QVERIFY(!form->findChild<QLabel *>(QStringLiteral("lbl_qlgl"))->isHidden());
        for (const char *name :
             {"tile_income", "mi_monthend", "mi_maintenance", "lnk_ledger", "btn_calculator", "mi_restore"})
            QVERIFY2(enabledOf(control(*form, QLatin1String(name))), name);
        QCOMPARE(form->findChild<QToolButton *>(QStringLiteral("btn_logout"))->text(),
                 QStringLiteral("超级管理员(qorvu)"));
        // The date label must be Dates::titleText of the fixed Today.
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("lbl_date"))->text(), Dates::titleText(Today));
    }

    void rightsFollowASwitchedUser()
    {
        addMember(book->db());
        auto form = superForm();
        form->runShowStep();
        // A switch of user is made by changing state.user and calling applyUser; the new member
        // lacks the month-end right, so mi_monthend turns off.
        state.user = {QStringLiteral("007"), QStringLiteral("张三"), false};
        form->applyUser();
        QVERIFY(!form->findChild<QAction *>(QStringLiteral("mi_super"))->isVisible());
        QVERIFY(!form->findChild<QAction *>(QStringLiteral("mi_monthend"))->isEnabled());
        // "钱流管理" keeps what it showed at start-up.
        QVERIFY(!form->findChild<QLabel *>(QStringLiteral("lbl_qlgl"))->isHidden());
        QCOMPARE(form->findChild<QToolButton *>(QStringLiteral("btn_logout"))->text(),
                 QStringLiteral("张三(007)"));
    }

    void everyEntryHasItsControl()
    {
        auto form = superForm();
        for (const QString &key : Tmainform::entryKeys()) {
            // Keys of these kinds have no control of their own, so they are skipped.
            if (key.startsWith(u"show.") || key.startsWith(u"timer.") || key.startsWith(u"close.")
                || key.startsWith(u"search."))
                continue;
            // The part before the first dot picks the prefix: menu.income becomes mi_income,
            // tile.drafts becomes tile_drafts, link.x becomes lnk_x, and any other kind gets btn_.
            const QString kind = key.section(u'.', 0, 0);
            const QString rest = key.section(u'.', 1);
            const QString name = kind == u"menu"   ? QStringLiteral("mi_") + rest
                                 : kind == u"tile" ? QStringLiteral("tile_") + rest
                                 : kind == u"link" ? QStringLiteral("lnk_") + rest
                                                   : QStringLiteral("btn_") + rest;
            QVERIFY2(control(*form, name), qPrintable(key));
        }
        for (const char *name : {"edit_djbh", "edit_wldwbh", "btn_search_djbh", "btn_search_wldwbh",
                                 "lbl_company", "img_logo", "lbl_title"})
            QVERIFY2(control(*form, QLatin1String(name)), name);
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("lbl_title"))->text(),
                 QStringLiteral("Dunvell流水帐   版本 1.0"));
    }

    void hiddenEntriesStayHidden()
    {
        auto form = superForm();
        form->runShowStep();
        for (const char *name : {"mi_download", "mi_upload", "mi_onlineupdate", "mi_onlinehelp"})
            QVERIFY2(!form->findChild<QAction *>(QLatin1String(name))->isVisible(), name);
    }

    void noDataModeLeavesRestoreAndExit()
    {
        DataModule nothing(QStringLiteral("/nonexistent"));
        state = AppState();
        // noDataMode is set before the form is built, and the DataModule points at a folder that
        // does not exist.
        state.noDataMode = true;
        AppContext ctx;
        ctx.dm = &nothing;
        ctx.dialogs = &dialogs;
        ctx.state = &state;
        Tmainform form(ctx);
        form.runShowStep();
        QVERIFY(!nothing.isConnected());
        QVERIFY(form.findChild<QWidget *>(QStringLiteral("board"))->isHidden());
        for (const char *name : {"menu_aux", "menu_adv", "menu_help"})
            QVERIFY2(!form.findChild<QMenu *>(QLatin1String(name))->menuAction()->isVisible(), name);
        QStringList visible;
        for (QAction *a : form.findChild<QMenu *>(QStringLiteral("menu_file"))->actions())
            if (a->isVisible() && !a->isSeparator())
                visible << a->text();
        // Only restore and exit stay in the file menu; hidden actions and separators are not
        // counted.
        QCOMPARE(visible, (QStringList{"数据恢复<&R>", "退出<&X>"}));
        for (const char *name : {"btn_backup", "btn_calculator", "btn_calendar", "btn_password", "btn_lock",
                                 "btn_logout", "lbl_qlgl"})
            QVERIFY2(form.findChild<QWidget *>(QLatin1String(name))->isHidden(), name);
        form.resize(1000, 700);
        form.show();
        // The bars keep their height when the board is gone.
        auto *bar = form.findChild<QWidget *>(QStringLiteral("titlebar"));
        // A height less than 10 pixels over the hint shows that the bars did not stretch into the
        // space the hidden board left.
        QVERIFY(bar->height() < bar->sizeHint().height() + 10);
        QVERIFY(form.close());
        QVERIFY(dialogs.messages.isEmpty());
    }

    void unreadableBookFallsBackToNoData()
    {
        auto form = superForm();
        // The book is disconnected and then its data file or server location is broken, so the
        // show step cannot open it.
        book->dm().disconnect();
        if (TestBook::onPostgres()) {
            PgConnection gone;
            gone.dbname = QStringLiteral("dvt_no_such_book");
            QVERIFY(BookLocation::write(book->folder(), gone));
        } else {
            QVERIFY(QFile::remove(book->dm().serverPath()));
        }
        form->runShowStep();
        // Exactly one message is shown, then the form falls into no-data mode with the board
        // hidden and the book left disconnected.
        QCOMPARE(dialogs.messages.size(), 1);
        // A server book's message says which server could not be reached.
        QVERIFY(dialogs.messages.first().startsWith(TestBook::onPostgres()
                                                        ? QStringLiteral("无法连接数据库服务器")
                                                        : QStringLiteral("无法打开数据文件data.dat")));
        QVERIFY(state.noDataMode);
        QVERIFY(form->findChild<QWidget *>(QStringLiteral("board"))->isHidden());
        QVERIFY(!book->dm().isConnected());
        QVERIFY(form->close());
    }

    void winStateIsStoredOnClose_data()
    {
        QTest::addColumn<bool>("rowPresent");
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QString>("stored");
        // Staying maximised stores 1, while a window restored to normal stores 0, even when the
        // winstate row was deleted first, so the close writes the row again.
        QTest::newRow("maximised") << true << false << "1";
        QTest::newRow("normal") << true << true << "0";
        QTest::newRow("no row, normal") << false << true << "0";
    }
    void winStateIsStoredOnClose()
    {
        QFETCH(bool, rowPresent);
        QFETCH(bool, restore);
        QFETCH(QString, stored);
        if (!rowPresent)
            book->db().exec(QStringLiteral("delete from setting where setname='winstate'"));
        auto form = superForm();
        form->show();
        QVERIFY(form->isMaximized()); // "1" and a missing row both open maximised
        if (restore)
            form->showNormal();
        QVERIFY(form->close());
        QCOMPARE(Settings(book->db()).text(QStringLiteral("winstate")), stored);
    }

    void normalStateReopensNormal()
    {
        // A winstate of 0 makes the form open at normal size.
        Settings(book->db()).set(QStringLiteral("winstate"), QStringLiteral("0"));
        auto form = superForm();
        form->show();
        QVERIFY(!form->isMaximized());
    }

    // A very long company name, with or without places to break, wraps or
    // is cut in the board; it never makes the window wider than the screen.
    void longCompanyNameKeepsTheWindowSize_data()
    {
        QTest::addColumn<QString>("name");
        // The three rows are 5000 copies of one CJK character, a single word with no break points,
        // and many spaced words, covering the ways a label can lay out the name.
        QTest::newRow("Chinese") << QString(5000, QChar(0x987A));
        QTest::newRow("one long word") << QString(5000, u'W');
        QTest::newRow("words") << QStringLiteral("Shunda Trading ").repeated(350);
    }
    void longCompanyNameKeepsTheWindowSize()
    {
        QFETCH(QString, name);
        Settings(book->db()).set(QStringLiteral("winstate"), QStringLiteral("0"));
        auto form = superForm();
        form->resize(1024, 700);
        form->show();
        form->setCompanyName(name);
        QCoreApplication::processEvents();
        // Both the minimum size hint and the real width must stay within the 1024 the window was
        // given.
        QVERIFY2(form->minimumSizeHint().width() <= 1024,
                 qPrintable(QString::number(form->minimumSizeHint().width())));
        QVERIFY2(form->width() <= 1024, qPrintable(QString::number(form->width())));
        QVERIFY2(form->height() <= 1000, qPrintable(QString::number(form->height())));
        auto *label = form->findChild<QLabel *>(QStringLiteral("lbl_company"));
        QCOMPARE(label->toolTip(), name); // the whole name is still there to read
    }

    void closeGuardKeepsTheProgramRunning()
    {
        auto form = superForm();
        form->show();
        form->showNormal();
        bool keep = true;
        // The guard returns whether closing may go on; while keep is true it returns false and the
        // close is refused.
        form->setCloseGuard([&] { return !keep; });
        QVERIFY(!form->close());
        // A refused close does not write winstate, so it still reads 1 although the window was
        // made normal; only the allowed close below stores 0.
        QCOMPARE(Settings(book->db()).text(QStringLiteral("winstate")), QStringLiteral("1"));
        keep = false;
        QVERIFY(form->close());
        QCOMPARE(Settings(book->db()).text(QStringLiteral("winstate")), QStringLiteral("0"));
    }

    void showStepReadsTheSettings()
    {
        Settings s(book->db());
        // opendate must become periodStart, and createion 1 marks the books as open, which hides
        // the opening link and banner.
        s.set(QStringLiteral("opendate"), QStringLiteral("2026/3/4"));
        s.set(QStringLiteral("createion"), QStringLiteral("1"));
        s.set(QStringLiteral("yfksx"), QStringLiteral("300"));
        CompanyInfo(book->db()).setValue(CompanyInfo::Name, QStringLiteral("东方商行"));
        auto form = superForm();
        int dateDialogs = 0;
        // The date dialog entry is replaced by a counter to see how often the show step asks for
        // the date.
        form->setEntryAction(QStringLiteral("show.setdate"), [&] { ++dateDialogs; });
        form->runShowStep();
        // The second call must do nothing, so the counter stays at one.
        form->runShowStep(); // once only
        QCOMPARE(dateDialogs, 1);
        QCOMPARE(state.periodStart, QDate(2026, 3, 4));
        QCOMPARE(state.dateGapDays, 3);
        QCOMPARE(state.companyName, QStringLiteral("东方商行"));
        // yfksx is read as money, so 300 parsed by Money::parse must equal payableLimit.
        QCOMPARE(state.payableLimit, Money::parse(QStringLiteral("300")).value());
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("lbl_company"))->text(),
                 QStringLiteral("东方商行"));
        QVERIFY(form->findChild<QPushButton *>(QStringLiteral("lnk_opening"))->isHidden());
        QVERIFY(form->findChild<QLabel *>(QStringLiteral("lbl_opening_banner"))->isHidden());
    }

    // A desk refused at the start (this user works at this computer already)
    // ends the program before the date dialog, though no event loop runs yet.
    void aRefusedDeskEndsTheStart()
    {
        auto form = superForm();
        int dateDialogs = 0;
        // The desk entry calls stopStartup, as a refused desk would, and show must end there
        // without reaching the date entry.
        form->setEntryAction(QStringLiteral("show.desk"), [&] { form->stopStartup(); });
        form->setEntryAction(QStringLiteral("show.setdate"), [&] { ++dateDialogs; });
        form->show();
        QVERIFY(form->startupFailed());
        QVERIFY(form->isHidden());
        QCOMPARE(dateDialogs, 0);
    }

    void openingLinkShownWhileBooksAreNotOpen()
    {
        auto form = superForm();
        form->runShowStep();
        // Without createion set, the books count as not open, so the link shows until
        // showOpeningLink(false) hides it.
        QVERIFY(!form->findChild<QPushButton *>(QStringLiteral("lnk_opening"))->isHidden());
        form->showOpeningLink(false);
        QVERIFY(form->findChild<QPushButton *>(QStringLiteral("lnk_opening"))->isHidden());
    }

    void entriesRunTheirActions()
    {
        auto form = superForm();
        form->runShowStep();
        QStringList ran;
        form->setEntryAction(QStringLiteral("menu.income"), [&] { ran << "menu.income"; });
        form->setEntryAction(QStringLiteral("tile.drafts"), [&] { ran << "tile.drafts"; });
        // The income tile runs the menu.income action, so two menu.income runs are recorded before
        // the drafts tile's run.
        form->findChild<QToolButton *>(QStringLiteral("tile_income"))->click(); // stands for the menu
        form->findChild<QAction *>(QStringLiteral("mi_income"))->trigger();
        form->findChild<QToolButton *>(QStringLiteral("tile_drafts"))->click();
        QCOMPARE(ran, (QStringList{"menu.income", "menu.income", "tile.drafts"}));
        QVERIFY(dialogs.messages.isEmpty());
        // The about entry, with no action set here, reports the not-provided message through the
        // dialogs.
        form->findChild<QAction *>(QStringLiteral("mi_about"))->trigger();
        QCOMPARE(dialogs.messages, QStringList{"该功能暂未提供。"});
    }

    void closingsWaitForOpenBooks()
    {
        auto form = superForm();
        form->runShowStep();
        int opened = 0;
        form->setEntryAction(QStringLiteral("menu.monthend"), [&] { ++opened; });
        form->setEntryAction(QStringLiteral("menu.yearend"), [&] { ++opened; });
        // While createion is not 1, both closings refuse with a message and their actions never
        // run; after it is set, month-end runs.
        form->trigger(QStringLiteral("menu.monthend"));
        form->trigger(QStringLiteral("menu.yearend"));
        QCOMPARE(opened, 0);
        QCOMPARE(dialogs.messages, (QStringList{"未开帐,不需要结算", "未开帐,不需要结算"}));
        Settings(book->db()).set(QStringLiteral("createion"), QStringLiteral("1"));
        form->trigger(QStringLiteral("menu.monthend"));
        QCOMPARE(opened, 1);
    }

    void backupAsksFirst()
    {
        auto form = superForm();
        form->runShowStep();
        int opened = 0;
        form->setEntryAction(QStringLiteral("menu.backup"), [&] { ++opened; });
        // The first confirmation is answered no and the second yes, so only the button's backup
        // runs, though both entries ask the same question.
        dialogs.confirmAnswers = {false, true};
        form->findChild<QAction *>(QStringLiteral("mi_backup"))->trigger();
        QCOMPARE(opened, 0);
        form->findChild<QToolButton *>(QStringLiteral("btn_backup"))->click();
        QCOMPARE(opened, 1);
        QCOMPARE(dialogs.confirmations, (QStringList{"确定要进行数据备份吗？", "确定要进行数据备份吗？"}));
    }

    void searchFieldsTakeCapitals()
    {
        auto form = superForm();
        QString searched;
        form->setEntryAction(QStringLiteral("search.voucher"),
                             [&] { searched = form->voucherSearchEdit()->text(); });
        // Text set in lower case comes back in capitals, and typed text is capitalised the same
        // way in the partner field.
        form->voucherSearchEdit()->setText(QStringLiteral("qt20261212001"));
        QCOMPARE(form->voucherSearchEdit()->text(), QStringLiteral("QT20261212001"));
        QTest::keyClicks(form->partnerSearchEdit(), QStringLiteral("ab1"));
        QCOMPARE(form->partnerSearchEdit()->text(), QStringLiteral("AB1"));
        // Return in the voucher field runs search.voucher, which reads the capitalised text.
        QTest::keyClick(form->voucherSearchEdit(), Qt::Key_Return);
        QCOMPARE(searched, QStringLiteral("QT20261212001"));
    }

    void exitClosesTheWindow()
    {
        auto form = superForm();
        form->show();
        QVERIFY(form->isVisible());
        // The exit action closes the window rather than just hiding a menu, so the form is no
        // longer visible.
        form->findChild<QAction *>(QStringLiteral("mi_exit"))->trigger();
        QVERIFY(!form->isVisible());
    }
};

QTEST_MAIN(TestMainform)
#include "tst_mainform.moc"
