// The update check wired into a main window, against a loopback update site:
// the news window once, the offer declined or taken, the update window while
// downloading, and the updater started when the main window is destroyed.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "../updatefixture.h"
#include "online/onlineservice.h"
#include "app/onlinewiring.h"
#include "online/windows/tfmgg.h"
#include "online/windows/tfmupdate.h"
#include "app/mainform.h"
#include "store/settings.h"
#include "support/bookcontext.h"

namespace {
// Returns the first visible top-level Tfmgg, or null when none is shown. Tests poll it because the
// news window opens and closes through the event loop.
Tfmgg *newsWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *g = qobject_cast<Tfmgg *>(w); g && g->isVisible())
            return g;
    return nullptr;
}

// Records what the wiring asks of the platform: each program start as "program|folder", and how
// many times the end-program callback ran.
struct Started {
    QStringList programs;
    int ended = 0;
};

// Sets up a book with a signed-in user whose update address is the loopback site. It then wires
// the online service into a new main window, using temp as the place for downloads and callbacks
// that only record into Started.
struct Wired {
    BookContext book;
    QTemporaryDir temp;
    std::unique_ptr<Tmainform> form;
    std::shared_ptr<OnlineService> service;
    Wired(UpdateSite &site, Started &started)
    {
        book.state.user = {QStringLiteral("qorvu"), QStringLiteral("超级管理员"), true};
        Settings(book.book.db()).set(QStringLiteral("updateurl"), site.stub.base().toString());
        form = std::make_unique<Tmainform>(book.ctx);
        service = wireOnline(*form, book.ctx,
                             {temp.path(), [&started] { ++started.ended; },
                              [&started](const QString &p, const QString &f) {
                                  started.programs << p + u'|' + f;
                                  return true;
                              }});
        // Own version 0.89 against the site's list makes 0.90 the offer. Trusting the site's
        // public key lets its signature check pass.
        service->setOwnVersion(0.89);
        service->setTrustedKey(site.key.publicKey);
        service->setTimeout(5000);
    }
};
} // namespace

class TestOnlineWindows : public QObject {
    Q_OBJECT
private slots:
    void updateWindowLooks()
    {
        QWidget main;
        Tfmupdate w(&main);
        // The update window is a frameless 364 by 93 box, and showDownloading fills its title and
        // action labels.
        QCOMPARE(w.size(), QSize(364, 93));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        w.showDownloading();
        QCOMPARE(w.titleLabel()->text(), QStringLiteral("软件升级"));
        QCOMPARE(w.actionLabel()->text(), QStringLiteral("正在下载更新程序，请稍侯..."));
    }

    void newsOnceThenDeclinedOffer()
    {
        UpdateSite site;
        QVERIFY(site.start());
        Started started;
        {
            Wired run(site, started);
            // Declining the confirmation leaves the window enabled and starts no download;
            // offerHandled still fires after the question.
            run.book.dialogs.defaultConfirm = false;
            QSignalSpy offer(run.service.get(), &OnlineService::offerHandled);
            // Triggering timer.update runs the check, and offerHandled marks the end of the offer
            // step, so waiting on it covers the whole round.
            run.form->trigger(QStringLiteral("timer.update"));
            QVERIFY(offer.wait(10000));
            QTRY_VERIFY(newsWindow());
            Tfmgg *news = newsWindow();
            QCOMPARE(news->windowTitle(), QStringLiteral("最新消息"));
            QCOMPARE(news->browser()->size(), QSize(540, 433));
            QTRY_VERIFY(news->browser()->toPlainText().contains(QStringLiteral("新版本 0.90 发布")));
            QCOMPARE(run.book.dialogs.confirmations,
                     QStringList{QStringLiteral("检测到有新的软件版本,现在就更新吗?")});
            QVERIFY(run.form->isEnabled());
            news->findChild<QPushButton *>(QStringLiteral("btn_close"))->click();
            QTRY_VERIFY(!newsWindow());
            // The help menu opens it without any check.
            const int checks = site.stub.commands().size();
            run.form->trigger(QStringLiteral("menu.news"));
            QVERIFY(newsWindow());
            QTRY_VERIFY(newsWindow()->browser()->toPlainText().contains(QStringLiteral("0.90")));
            QCOMPARE(site.stub.commands().size(), checks);
            newsWindow()->close();
        }
        // After the scope closes and the window is destroyed, a declined offer has neither ended
        // the program nor started anything.
        QVERIFY(started.programs.isEmpty());
        QCOMPARE(started.ended, 0);
    }

    void takenOfferEndsAndStartsTheUpdater()
    {
        UpdateSite site;
        QVERIFY(site.start());
        Started started;
        QString temp;
        bool disabledWhileDownloading = false;
        {
            Wired run(site, started);
            temp = run.temp.path();
            run.book.dialogs.defaultConfirm = true;
            // Seen from inside the download, where the archive is asked for.
            site.stub.route("/qzf/proupdate/u090.zip", [&](const HttpStub::Request &) {
                disabledWhileDownloading =
                    !run.form->isEnabled() && run.form->findChild<Tfmupdate *>()->isVisible();
                return HttpStub::Reply{200, site.archive, "application/zip"};
            });
            QSignalSpy offer(run.service.get(), &OnlineService::offerHandled);
            run.form->trigger(QStringLiteral("timer.update"));
            QVERIFY(offer.wait(10000));
            // Taking the offer asks the program to end once, but the updater is not started yet;
            // that waits for the main window's destruction.
            QCOMPARE(started.ended, 1);
            QVERIFY(run.book.dialogs.messages.isEmpty());
            QVERIFY(started.programs.isEmpty());
            const QString folder = run.service->updateFolder();
            QCOMPARE(QFileInfo(folder).path(), temp);
            run.form.reset(); // the main window is destroyed as the program ends
            // The program started is the qvupdate file from the unpacked archive, with its own
            // folder passed along.
            QCOMPARE(started.programs, QStringList{QDir(folder).filePath("qvupdate") + u'|' + folder});
            if (Tfmgg *news = newsWindow())
                news->close();
        }
        QVERIFY(disabledWhileDownloading);
    }

    void tamperedArchiveKeepsTheProgramRunning()
    {
        UpdateSite site;
        QVERIFY(site.start());
        // Flipping one bit of byte 10 after start() changes what the archive route serves, because
        // the handler reads archive at request time. The signature still covers the old bytes.
        site.archive[10] = char(site.archive[10] ^ 0x20);
        Started started;
        {
            Wired run(site, started);
            run.book.dialogs.defaultConfirm = true;
            // Storing the site's news date as already seen keeps the news window from opening.
            Settings(run.book.book.db()).set(QStringLiteral("news"), QStringLiteral("2026-12-01 08:30:00"));
            QSignalSpy offer(run.service.get(), &OnlineService::offerHandled);
            run.form->trigger(QStringLiteral("timer.update"));
            QVERIFY(offer.wait(10000));
            // The failed update shows one message and leaves the program running: the window stays
            // enabled, the update window stays hidden, and nothing is ended or started.
            QCOMPARE(run.book.dialogs.messages, QStringList{QStringLiteral("无法下载更新程序")});
            QVERIFY(run.form->isEnabled());
            QVERIFY(!run.form->findChild<Tfmupdate *>()->isVisible());
            QVERIFY(!newsWindow()); // the news date was seen before
            run.form.reset();
        }
        QCOMPARE(started.ended, 0);
        QVERIFY(started.programs.isEmpty());
    }
};

QTEST_MAIN(TestOnlineWindows)
#include "tst_onlinewindows.moc"
