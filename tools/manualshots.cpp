// Takes the manual's pictures from the real program: starts it on a copy of
// the delivered book, logs in, opens each window the build offers, saves what
// it shows and closes it again. Windows that are not there are left out.
// Run by scripts/manual-pictures.sh under Xvfb.
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <deque>

#include "common/clock.h"
#include "app/bankwiring.h"
#include "app/closingwiring.h"
#include "app/helpwiring.h"
#include "help/windows/helpdesk.h"
#include "app/maintenancewiring.h"
#include "app/reportwiring.h"
#include "maintenance/windows/tfmsetdate.h"
#include "app/masterdatawiring.h"
#include "home/datalocation.h"
#include "app/hubwiring.h"
#include "app/mainform.h"
#include "uikit/msgwindows.h"
#include "app/program.h"
#include "store/database.h"
#include "store/files.h"
#include "store/money.h"
#include "vouchers/vouchergrid.h"
#include "store/settings.h"
#include "users/windows/tfmlogin.h"
#include "vouchers/windows/voucherwindows.h"
#include "app/voucherwiring.h"

namespace {
// The clock is never set from here.
class NoClock : public ClockSetter {
public:
    // Returns true, so any attempt to set the time is reported as having worked.
    bool setLocalTime(const QDateTime &) override { return true; }
};

// Picture name of each window, by objectName or class.
const QHash<QString, QString> Pictures = {
    {"Tfmlogin", "login"},
    {"Tfmsetdate", "setdate"},
    {"Tfmwizzard", "opening"},
    {"Tfmqtsr", "income"},
    {"Tfmxjfyd", "cashexpense"},
    {"Tfmybfy", "partnerpayment"},
    {"Tfmtxzz", "transfer"},
    {"Tfm3ask", "posting"},
    {"Tfmcg", "drafts"},
    {"Tfmwldw", "partners"},
    {"Tfminputwldw", "partnerdetails"},
    {"Tfmgxfy", "subjects"},
    {"Tfmnbzy", "staff"},
    {"Tfmabout", "about"},
    {"Tfmwnl", "calendar"},
    {"Tfmyuejie", "monthend"},
    {"Tfmnj", "yearend"},
    {"Tfmstats_xjlsz", "ledger"},
    {"Tfmstats_wlfx", "reconciliation"},
    {"Tfmsystemsetup", "settings"},
    {"Tfmdataopt", "maintenance"},
    {"Tfmhelp", "help"},
    {"Tfmjsview", "closings"},
};

// An objectName entry wins over the class. Otherwise the class chain is walked from the most
// derived class up, so a subclass of a listed window gets its base's picture name. An empty result
// means the window gets no picture.
QString pictureOf(const QWidget *w)
{
    if (Pictures.contains(w->objectName()))
        return Pictures.value(w->objectName());
    for (const QMetaObject *m = w->metaObject(); m; m = m->superClass())
        if (Pictures.contains(QString::fromLatin1(m->className())))
            return Pictures.value(QString::fromLatin1(m->className()));
    return {};
}

// Drives the whole run from a 100 ms timer. On each tick it finds the window in front and waits
// for it to settle, then fills it, saves its picture, clicks through it or closes it. Once nothing
// is in front but the main window, it runs the next planned step. Actions are queued rather than
// called directly, so a modal loop opened by one of them keeps the timer ticking.
class Photographer : public QObject {
public:
    Photographer(Program &program, QString out) : program_(program), out_(std::move(out))
    {
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start(100);
    }

private:
    // The name counts as taken even if writing the file fails, so that window is not shot again
    // and the run can go on; only written paths go to stdout.
    void save(QWidget *w, const QString &name)
    {
        const QString file = QDir(out_).filePath(name + QStringLiteral(".png"));
        if (w->grab().save(file))
            std::printf("%s\n", qPrintable(file));
        taken_.insert(name);
    }

    // Steps run from the main window, once it has been shown.
    void plan()
    {
        Tmainform &form = program_.mainWindow();
        // Each step triggers its entry only if this build offers it, which is how absent windows
        // are left out. The step keeps the key pointer, so only string literals are passed.
        auto entry = [this, &form](const char *key) {
            steps_.push_back([&form, key] {
                if (form.hasEntryAction(QLatin1String(key)))
                    form.trigger(QLatin1String(key));
            });
        };
        // The main window is pictured first, before any other window covers it.
        steps_.push_back([this, &form] { save(&form, QStringLiteral("main")); });
        entry("link.opening");
        // Placed after the opening step, so that step runs while the book does not yet count as
        // opened.
        steps_.push_back([this] {
            // From here on the book counts as opened, so that the closes open.
            Settings(program_.context().db()).set(QStringLiteral("createion"), QStringLiteral("1"));
        });
        for (const char *key : {"menu.income", "menu.cashexpense", "menu.partnerpayment"})
            entry(key);
        // The transfer window is opened directly through VoucherWindows rather than by an entry
        // key.
        steps_.push_back([this] {
            VoucherWindows::open(program_.context(), VoucherKind::Transfer, VoucherMode::New, 0,
                                 &program_.mainWindow());
        });
        for (const char *key :
             {"menu.drafts", "menu.partners", "menu.expensesubjects", "menu.staff", "menu.monthend",
              "menu.yearend", "menu.ledger", "menu.closings", "menu.reconciliation", "menu.settings",
              "menu.maintenance", "menu.about", "menu.calendar", "menu.help"})
            entry(key);
        // The last step: done_ makes later ticks return before any step handling.
        steps_.push_back([this, &form] {
            done_ = true;
            form.close();
        });
    }

    // A window shown by a step, modal or not, that has no picture yet.
    QWidget *windowInFront()
    {
        // A modal window is returned even when it has no picture name or its picture is already
        // taken, so tick can still accept or close it.
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal;
        // Otherwise the first visible top-level window, other than the main window, whose picture
        // name is not yet taken; pictured windows that stay open are passed over.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<Tmainform *>(w) && !pictureOf(w).isEmpty()
                && !taken_.contains(pictureOf(w)))
                return w;
        return nullptr;
    }

    void tick()
    {
        QWidget *front = windowInFront();
        if (auto *m = qobject_cast<MessageBase *>(front)) {
            // Close confirmations and notes.
            QMetaObject::invokeMethod(m, &QDialog::accept, Qt::QueuedConnection);
            return;
        }
        if (auto *login = qobject_cast<Tfmlogin *>(front)) {
            // Nothing is typed until the login has been in front for four ticks.
            if (!settle(login))
                return;
            // Checked so that a login met again is not saved a second time.
            if (!taken_.contains(QStringLiteral("login")))
                save(login, QStringLiteral("login"));
            // The fields are found by objectName, and the submit is queued so it runs after this
            // tick returns.
            login->findChild<QComboBox *>(QStringLiteral("cb_zybh"))->setEditText(QStringLiteral("qorvu"));
            login->findChild<QLineEdit *>(QStringLiteral("edit_pw"))->setText(QStringLiteral("qorvu"));
            QMetaObject::invokeMethod(login, &Tfmlogin::submit, Qt::QueuedConnection);
            return;
        }
        // The date window is pictured and then closed through its own tryClose rather than by
        // follow.
        if (auto *date = qobject_cast<Tfmsetdate *>(front)) {
            if (!settle(date))
                return;
            save(date, QStringLiteral("setdate"));
            date->tryClose();
            return;
        }
        if (front) {
            if (!settle(front))
                return;
            const QString name = pictureOf(front);
            // A voucher window is first filled with example entries, and its picture waits for a
            // fresh settle so the filled-in text is painted. For windows without an example, dress
            // returns false and the window goes straight to save.
            if (!dressed_.contains(name) && dress(front, name)) {
                dressed_.insert(name);
                seen_ = 0; // let it paint again
                return;
            }
            // A modal window without a picture name also reaches here; it is only closed.
            if (!name.isEmpty() && !taken_.contains(name))
                save(front, name);
            follow(front, name);
            return;
        }
        // The main window exists only once the login is through.
        Tmainform *main = nullptr;
        // If there are several, the last Tmainform in the list is used.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<Tmainform *>(w))
                main = f;
        // Steps wait until the main window is shown and its show step is done; after the last step
        // has run, nothing more happens here.
        if (!main || !main->isVisible() || !main->showStepDone() || done_)
            return;
        Tmainform &form = *main;
        // Built once, on the first tick the main window is ready, because plan reads mainWindow.
        if (!planned_) {
            planned_ = true;
            plan();
        }
        // One step per tick, and only after the main window itself has been in front for four
        // ticks. The step is queued, so a modal window it opens does not block this tick.
        if (!steps_.empty() && settle(&form)) {
            auto step = steps_.front();
            steps_.pop_front();
            QMetaObject::invokeMethod(this, step, Qt::QueuedConnection);
        }
    }

    // Example entries in a voucher window, for the picture only (nothing is posted).
    bool dress(QWidget *w, const QString &name)
    {
        // One example per picture name. partner goes into edit_ghdw, remark into edit_sm, and each
        // row into the grid.
        struct Example {
            const char *partner;
            const char *remark;
            QList<QStringList> rows;
        };
        static const QHash<QString, Example> examples = {
            {"income",
             {"华联超市", "本月服务费", {{"服务收入", "1200", "设备维护"}, {"租金收入", "800", "仓库租金"}}}},
            {"cashexpense",
             {nullptr, "日常费用", {{"办公用品", "86.5", "打印纸两箱"}, {"交通费", "35", "送货打车"}}}},
            {"partnerpayment",
             {"宏达纸业", "本月货款", {{"采购费用", "3000", "包装纸"}, {"运输费", "150", "送货运费"}}}},
            {"transfer", {nullptr, "营业款存入银行", {{"现金", "银行存款", "5000", "当日营业款"}}}},
        };
        if (!examples.contains(name))
            return false;
        const Example &e = examples.value(name);
        // Cash expense and transfer have no partner, so any partner field those windows have is
        // left as it is.
        if (auto *partner = w->findChild<QLineEdit *>(QStringLiteral("edit_ghdw")); partner && e.partner)
            partner->setText(QString::fromUtf8(e.partner));
        if (auto *remark = w->findChild<QLineEdit *>(QStringLiteral("edit_sm")))
            remark->setText(QString::fromUtf8(e.remark));
        if (auto *grid = w->findChild<QTableWidget *>()) {
            for (int r = 0; r < e.rows.size(); ++r)
                for (int c = 0; c < e.rows[r].size(); ++c) {
                    // Column 0 is skipped, so the values start in column 1. Cells the grid does
                    // not yet have are created so that they can take text.
                    auto *item = grid->item(r, c + 1);
                    if (!item) {
                        item = new QTableWidgetItem;
                        grid->setItem(r, c + 1, item);
                    }
                    item->setText(e.rows[r][c]);
                }
            grid->clearSelection();
            // The total as the window shows it once amounts are typed.
            const int amountColumn = name == u"transfer" ? 2 : 1;
            Money total;
            for (const QStringList &row : e.rows)
                total = total + Money::parse(row[amountColumn]).value_or(Money());
            if (auto *label = w->findChild<QLabel *>(QStringLiteral("Label2")))
                label->setText(VoucherGrid::totalCaption(total));
            if (auto *paid = w->findChild<QLineEdit *>(QStringLiteral("edit_fkje")))
                paid->setText(total.toTwoDecimals());
        }
        // True even when the window has none of these fields, so the window is marked as filled
        // and is not filled again.
        return true;
    }

    // What is done with a window once its picture is taken.
    void follow(QWidget *w, const QString &name)
    {
        // The button is looked up by objectName and clicked through a queued call. It returns
        // false when the window has no such button, and then the window is closed instead.
        const auto press = [w](const char *button) {
            if (auto *b = w->findChild<QPushButton *>(QLatin1String(button))) {
                QMetaObject::invokeMethod(b, &QPushButton::click, Qt::QueuedConnection);
                return true;
            }
            return false;
        };
        // Income is clicked through once. The window stays open, so later ticks picture the prompt
        // it opens, and then, with followed_ set, close it.
        if (name == u"income" && !followed_.contains(name) && press("sButton6")) {
            followed_.insert(name); // OK shows the posting prompt
            return;
        }
        // The partner list opens the new-partner form once, so the details window gets its picture
        // too.
        if (name == u"partners" && !followed_.contains(name) && press("btn_newdw")) {
            followed_.insert(name);
            return;
        }
        // Queued: a close confirmation runs a loop of its own, in which this
        // timer must tick again.
        if (auto *dialog = qobject_cast<QDialog *>(w))
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
    }

    // True once the same window has been in front for a few ticks (painted).
    bool settle(QWidget *w)
    {
        // A new front window restarts the count and is logged to stderr, which shows how the run
        // is going.
        if (w != last_) {
            std::fprintf(stderr, "front: %s %s\n", w->metaObject()->className(), qPrintable(w->objectName()));
            last_ = w;
            seen_ = 0;
        }
        // Four ticks at the 100 ms timer, about 400 ms with the same window in front.
        return ++seen_ >= 4;
    }

    Program &program_;
    QString out_;
    QTimer timer_;
    // Planned steps, taken from the front one per tick.
    std::deque<std::function<void()>> steps_;
    // Picture names already saved; windowInFront passes over non-modal windows whose name is here.
    QSet<QString> taken_;
    QSet<QString> followed_;
    QSet<QString> dressed_;
    // Only compared, never dereferenced.
    QWidget *last_ = nullptr;
    int seen_ = 0;
    bool planned_ = false;
    bool done_ = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("template"), QStringLiteral("Delivered data folder"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Picture folder"), QStringLiteral("dir")});
    parser.process(app);
    // The book and the temp folder live in a temporary folder that is removed when work goes out
    // of scope, so the template folder is never changed.
    QTemporaryDir work;
    const QString data = work.filePath(QStringLiteral("data"));
    if (DataLocation::layOut(data, parser.value(QStringLiteral("template")))
        != DataLocation::Layout::LaidOut) {
        std::fprintf(stderr, "manualshots: no delivered data folder\n");
        return 1;
    }
    QDir().mkpath(work.filePath(QStringLiteral("tmp")));
    QDir().mkpath(parser.value(QStringLiteral("out")));
    {
        // Written through a connection of its own, closed before Program opens the book.
        Database db(QStringLiteral("shots"));
        QString error;
        if (!db.open(QDir(data).filePath(Files::MainBook), &error)) {
            std::fprintf(stderr, "manualshots: %s\n", qPrintable(error));
            return 1;
        }
        CompanyInfo(db).setValue(CompanyInfo::Name, QStringLiteral("示例商贸有限公司"));
        db.close();
    }
    Program program(data, work.filePath(QStringLiteral("tmp")));
    program.setClock(std::make_unique<NoClock>());
    // Each wiring adds the entries for its windows; the steps pass over entries that no wiring
    // added.
    program.addWiring(wireShellEntries);
    program.addWiring(wireMasterDataEntries);
    program.addWiring(wireVoucherEntries);
    program.addWiring(wireHubEntries);
    program.addWiring(wireHelpEntries);
    program.addWiring(wireMaintenanceEntries);
    program.addWiring(wireReportEntries);
    program.addWiring(wireClosingEntries);
    program.addWiring(wireBankEntries);
    // Created before run, so its timer is already running when the event loop starts.
    Photographer photographer(program, parser.value(QStringLiteral("out")));
    return program.run();
}
