/*
 * Runs OnlineService against a local UpdateSite stub that serves news, version lists and a signed
 * update archive. It checks news display, the update offer, the download into a private folder,
 * and the cases in which a download is refused. Recorder stands in for the windows and the program
 * through OnlineService::Hooks and records each call. Run builds one service per simulated program
 * start: it points the updateurl setting at the stub, sets the site's public key, own version 0.89
 * and timeout 3000. Tests either wait on newsHandled or offerHandled after startCheck, or call
 * offerUpdate directly and check its results as soon as it returns.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

#include "online/onlineservice.h"
#include "online/signature.h"
#include "store/settings.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "updatefixture.h"

namespace {
// What the service asked of the windows and of the program.
struct Recorder {
    // Records each on/off report of the download state, in order: {true} when a download ends the
    // program, and {true, false} when one is refused.
    QList<bool> downloading;
    int newsShown = 0;
    int ended = 0;
    QStringList started; // program|folder
    OnlineService::Hooks hooks()
    {
        OnlineService::Hooks h;
        h.downloading = [this](bool on) { downloading << on; };
        h.showNews = [this] { ++newsShown; };
        h.endProgram = [this] { ++ended; };
        // Records "program|folder" and reports success without starting anything.
        h.startProgram = [this](const QString &p, const QString &f) {
            started << p + u'|' + f;
            return true;
        };
        return h;
    }
};

// One program run against the site.
struct Run {
    FakeDialogs dialogs;
    Recorder rec;
    QTemporaryDir temp;
    std::unique_ptr<OnlineService> service;
    Run(TestBook &book, UpdateSite &site, const QString &base = QString())
    {
        // A null base means the stub's own address. An empty but non-null base is stored as it is,
        // which emptyBaseSwitchesTheCheckOff relies on.
        Settings(book.db()).set(QStringLiteral("updateurl"),
                                base.isNull() ? site.stub.base().toString() : base);
        // temp.path() is the parent folder in which each download gets its own folder.
        service = std::make_unique<OnlineService>(book.db(), dialogs, temp.path(), rec.hooks());
        service->setTrustedKey(site.key.publicKey);
        // 0.89 is below the 0.90 the stub offers by default, so an update is offered unless a test
        // changes the site's versions.
        service->setOwnVersion(0.89);
        service->setTimeout(3000);
    }
};
} // namespace

class TestOnlineService : public QObject {
    Q_OBJECT
private slots:
    void newsOnceAndNotAgain()
    {
        TestBook book;
        UpdateSite site;
        QVERIFY(site.start());
        {
            Run run(book, site);
            // Declining every confirmation keeps the update offer out of the way, so only the news
            // is handled.
            run.dialogs.defaultConfirm = false;
            QSignalSpy news(run.service.get(), &OnlineService::newsHandled);
            run.service->startCheck();
            QVERIFY(news.wait(10000));
            QCOMPARE(run.rec.newsShown, 1);
            // The news date is stored in the news setting; a run that finds the same date shows
            // nothing.
            QCOMPARE(Settings(book.db()).text("news"), QStringLiteral("2026-12-01 08:30:00"));
        }
        {
            Run run(book, site);
            run.dialogs.defaultConfirm = false;
            QSignalSpy news(run.service.get(), &OnlineService::newsHandled);
            run.service->startCheck();
            QVERIFY(news.wait(10000));
            QCOMPARE(run.rec.newsShown, 0);
        }
        // The site value ends in '#', while the stored setting below has it stripped.
        site.newsDate = "2026-12-20 09:00:00#";
        {
            Run run(book, site);
            run.dialogs.defaultConfirm = false;
            QSignalSpy news(run.service.get(), &OnlineService::newsHandled);
            run.service->startCheck();
            QVERIFY(news.wait(10000));
            QCOMPARE(run.rec.newsShown, 1);
            QCOMPARE(Settings(book.db()).text("news"), QStringLiteral("2026-12-20 09:00:00"));
        }
    }

    void startsOncePerRun()
    {
        TestBook book;
        UpdateSite site;
        // 0.5 is below the own version, so no offer and no confirmation follow.
        site.versions = "0.5#";
        QVERIFY(site.start());
        Run run(book, site);
        QSignalSpy news(run.service.get(), &OnlineService::newsHandled);
        run.service->startCheck();
        // The second startCheck while the first is running adds no requests. The wait lets any
        // late request reach the stub before the two commands are counted.
        run.service->startCheck();
        QVERIFY(news.wait(10000));
        QTest::qWait(100);
        QCOMPARE(site.stub.commands().size(), 2);
        QVERIFY(run.dialogs.confirmations.isEmpty());
    }

    void emptyBaseSwitchesTheCheckOff()
    {
        TestBook book;
        UpdateSite site;
        QVERIFY(site.start());
        // An empty base leaves no background check at all, and no request reaches the stub within
        // the wait.
        Run run(book, site, QStringLiteral(""));
        QVERIFY(run.service->baseAddress().isEmpty());
        run.service->startCheck();
        QVERIFY(run.service->backgroundCheck() == nullptr);
        QTest::qWait(200);
        QVERIFY(site.stub.requests.isEmpty());
    }

    void declinedOfferComesBackAtTheNextStart()
    {
        TestBook book;
        UpdateSite site;
        QVERIFY(site.start());
        // Declining is not remembered. Each start with the same book asks again, and neither the
        // archive nor the getupdatefile command is ever requested.
        for (int start = 0; start < 2; ++start) {
            Run run(book, site);
            run.dialogs.defaultConfirm = false;
            QSignalSpy offer(run.service.get(), &OnlineService::offerHandled);
            run.service->startCheck();
            QVERIFY(offer.wait(10000));
            QCOMPARE(run.dialogs.confirmations,
                     QStringList{QStringLiteral("检测到有新的软件版本,现在就更新吗?")});
            QCOMPARE(run.service->pendingVersion(), QStringLiteral("0.90"));
            QVERIFY(run.rec.downloading.isEmpty());
            QCOMPARE(run.rec.ended, 0);
            QVERIFY(!run.service->startUpdaterIfDownloaded());
        }
        QCOMPARE(site.requestsFor("/qzf/proupdate/u090.zip"), 0);
        QVERIFY(!site.stub.commands().contains(QStringLiteral("qzf_mc_getupdatefile_dunvell")));
    }

    void downloadUnpacksAndEndsTheProgram()
    {
        TestBook book;
        UpdateSite site;
        QVERIFY(site.start());
        Run run(book, site);
        // offerUpdate downloads without asking. On success it reports downloading once and ends
        // the program once.
        run.service->offerUpdate(QStringLiteral("0.90"));
        QVERIFY(run.dialogs.messages.isEmpty());
        QCOMPARE(run.rec.downloading, QList<bool>{true});
        QCOMPARE(run.rec.ended, 1);
        QVERIFY(run.service->updateDownloaded());
        const QString folder = run.service->updateFolder();
        // The update folder is a direct child of the temp parent.
        QCOMPARE(QFileInfo(folder).path(), run.temp.path());
        const QDir update(folder);
        QVERIFY(update.exists("u090.zip"));
        QVERIFY(update.exists("readme.txt"));
        QVERIFY(QFileInfo(update.filePath("qvupdate")).isExecutable());
        // The first request's form carries the offered version as verhao.
        const auto &form = site.stub.requests[0].form();
        QCOMPARE(form.value("verhao"), QStringLiteral("0.90"));
        QVERIFY(run.service->startUpdaterIfDownloaded());
        // startUpdaterIfDownloaded hands the updater's path inside the folder, and the folder
        // itself, to startProgram.
        QCOMPARE(run.rec.started, QStringList{update.filePath("qvupdate") + u'|' + folder});
    }

    // The folder the updater is started from is the user's alone: made new,
    // mode 0700, owned by the user, whatever lies in the shared folder.
    void updaterComesFromAPrivateFolder_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("nothing planted") << "";
        QTest::newRow("a file at the old name") << "file";
        QTest::newRow("a link at the old name") << "link";
        QTest::newRow("an earlier download's folder") << "earlier";
        QTest::newRow("a link named like a download folder") << "linkedfolder";
    }
    void updaterComesFromAPrivateFolder()
    {
        QFETCH(QString, planted);
        TestBook book;
        UpdateSite site;
        QVERIFY(site.start());
        Run run(book, site);
        QTemporaryDir elsewhere;
        const QDir temp(run.temp.path());
        const QString oldName = temp.filePath("qvupdate");
        const QByteArray plantedBody = "#!/bin/sh\necho planted\n";
        // Each case puts something in the parent before the download: a script at temp/qvupdate, a
        // link there into elsewhere, an earlier update-old folder holding a script, or an
        // update-zzzzzz link to elsewhere, which holds keep.txt.
        if (planted == u"file") {
            QFile f(oldName);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(plantedBody);
        } else if (planted == u"link") {
            QVERIFY(QFile::link(elsewhere.filePath("qvupdate"), oldName));
        } else if (planted == u"earlier") {
            QVERIFY(temp.mkdir("update-old"));
            QFile f(temp.filePath("update-old/qvupdate"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(plantedBody);
        } else if (planted == u"linkedfolder") {
            QVERIFY(QFile::link(elsewhere.path(), temp.filePath("update-zzzzzz")));
            QFile f(elsewhere.filePath("keep.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }

        run.service->offerUpdate(QStringLiteral("0.90"));
        QVERIFY2(run.dialogs.messages.isEmpty(), qPrintable(run.dialogs.messages.join(u'|')));
        QVERIFY(run.service->startUpdaterIfDownloaded());
        const QString folder = run.service->updateFolder();
        QCOMPARE(run.rec.started, QStringList{QDir(folder).filePath("qvupdate") + u'|' + folder});
        QVERIFY(folder != run.temp.path());
        const QFileInfo info(folder);
        QVERIFY(info.isDir());
        QVERIFY(!info.isSymLink());
        QCOMPARE(info.ownerId(), uint(geteuid()));
        // None of the group or other permission bits may be set on the new folder.
        QCOMPARE(int(info.permissions()
                     & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                        | QFile::WriteOther | QFile::ExeOther)),
                 0);
        QVERIFY(QFileInfo(QDir(folder).filePath("qvupdate")).isFile());
        // Only this download's folder is left; what another put there is not
        // followed, and the planted file is neither used nor changed.
        QCOMPARE(temp.entryList({"update-*"}, QDir::AllEntries | QDir::System), QStringList{info.fileName()});
        // keep.txt is required only in the linkedfolder case; there, removing the link must not
        // remove what it points to.
        QVERIFY(QFileInfo::exists(elsewhere.filePath("keep.txt")) || planted != u"linkedfolder");
        QVERIFY(!QFileInfo::exists(elsewhere.filePath("qvupdate")));
        if (planted == u"file") {
            QFile f(oldName);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), plantedBody);
        }
    }

    void sharedParentIsRefused()
    {
        // A parent that is a link could be switched under the program.
        TestBook book;
        UpdateSite site;
        QVERIFY(site.start());
        QTemporaryDir real, links;
        const QString parent = links.filePath("cache");
        QVERIFY(QFile::link(real.path(), parent));
        FakeDialogs dialogs;
        Recorder rec;
        Settings(book.db()).set(QStringLiteral("updateurl"), site.stub.base().toString());
        // The service is built directly, with the linked path as parent, because Run always uses
        // its own temp folder.
        OnlineService service(book.db(), dialogs, parent, rec.hooks());
        service.setTrustedKey(site.key.publicKey);
        service.setTimeout(3000);
        service.offerUpdate(QStringLiteral("0.90"));
        QCOMPARE(dialogs.messages, QStringList{QStringLiteral("无法下载更新程序")});
        QVERIFY(!service.startUpdaterIfDownloaded());
        // The refusal happens before any request or write: the link's target stays empty and the
        // archive is never fetched.
        QVERIFY(QDir(real.path()).isEmpty());
        QCOMPARE(site.requestsFor("/qzf/proupdate/u090.zip"), 0);
    }

    // More than the limit never reaches the disk: a declared length over it
    // ends the download at once, bytes past it end one that declares none.
    void oversizedDownloadIsRefused_data()
    {
        QTest::addColumn<bool>("declared");
        QTest::addColumn<int>("slack"); // limit minus the archive's size
        QTest::addColumn<bool>("accepted");
        QTest::newRow("declared, one byte over") << true << -1 << false;
        QTest::newRow("undeclared, one byte over") << false << -1 << false;
        QTest::newRow("declared, at the limit") << true << 0 << true;
        QTest::newRow("undeclared, at the limit") << false << 0 << true;
    }
    void oversizedDownloadIsRefused()
    {
        QFETCH(bool, declared);
        QFETCH(int, slack);
        QFETCH(bool, accepted);
        TestBook book;
        UpdateSite site;
        QVERIFY(site.start());
        // The route serves the usual archive; withoutLength drops the declared length for the
        // undeclared rows.
        site.stub.route("/qzf/proupdate/u090.zip", [&](const HttpStub::Request &) {
            HttpStub::Reply r{200, site.archive, "application/zip"};
            r.withoutLength = !declared;
            return r;
        });
        Run run(book, site);
        // A slack of -1 puts the limit one byte under the archive size. A slack of 0 makes them
        // equal, and that is accepted, so the limit is inclusive.
        run.service->setSizeLimit(site.archive.size() + slack);
        run.service->offerUpdate(QStringLiteral("0.90"));
        QCOMPARE(run.service->updateDownloaded(), accepted);
        QCOMPARE(run.service->startUpdaterIfDownloaded(), accepted);
        if (accepted) {
            QVERIFY(run.dialogs.messages.isEmpty());
            return;
        }
        QCOMPARE(run.dialogs.messages, QStringList{QStringLiteral("无法下载更新程序")});
        QCOMPARE(run.rec.ended, 0);
        // Nothing is left in the parent, hidden entries included, and the book folder's
        // dunvell.log records the cause.
        QVERIFY(QDir(run.temp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        QFile log(QDir(book.folder()).filePath(QStringLiteral("dunvell.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("more than"));
    }

    void refusedDownloads_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("tampered archive") << "tampered";
        QTest::newRow("signed by another key") << "otherkey";
        QTest::newRow("no signature") << "nosig";
        QTest::newRow("signature garbage") << "garbage";
        QTest::newRow("no file name") << "noname";
        QTest::newRow("archive missing") << "404";
        QTest::newRow("name climbing out") << "climb";
        QTest::newRow("no updater inside") << "noupdater";
    }
    void refusedDownloads()
    {
        QFETCH(QString, fault);
        TestBook book;
        UpdateSite site;
        QVERIFY(site.start());
        // Flipping one bit in the middle keeps the size but breaks the signature.
        if (fault == u"tampered")
            site.archive[site.archive.size() / 2] = char(site.archive[site.archive.size() / 2] ^ 1);
        // A valid signature, but made with a fresh key rather than the one the service was given.
        if (fault == u"otherkey")
            site.signature = Signature::sign(Signature::generate().privateKey, site.archive);
        if (fault == u"nosig")
            site.stub.route("/qzf/proupdate/u090.zip.sig", [](const HttpStub::Request &) {
                return HttpStub::Reply{404, "no"};
            });
        if (fault == u"garbage")
            site.signature = "not a signature";
        // The site answers with NETWORK_ERROR in place of a file name.
        if (fault == u"noname")
            site.fileName = "NETWORK_ERROR";
        if (fault == u"404")
            site.fileName = "u091.zip#";
        // A relative name reaching above the parent; the check after the download confirms nothing
        // was written there.
        if (fault == u"climb")
            site.fileName = "../u090.zip#";
        if (fault == u"noupdater") {
            QTemporaryDir content, out;
            QFile f(content.filePath("readme.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            f.close();
            // A correctly signed archive whose only content is readme.txt, so the unpacked folder
            // has no updater.
            QVERIFY(ZipArchive::createFromFolder(out.filePath("a.zip"), {}, content.path()));
            QFile z(out.filePath("a.zip"));
            QVERIFY(z.open(QIODevice::ReadOnly));
            site.archive = z.readAll();
            site.signature = Signature::sign(site.key.privateKey, site.archive);
        }
        Run run(book, site);
        if (fault == u"noupdater") {
            // One left over from an earlier run does not count.
            QVERIFY(QDir(run.temp.path()).mkdir("update-earlier"));
            QFile stale(QDir(run.temp.path()).filePath("update-earlier/qvupdate"));
            QVERIFY(stale.open(QIODevice::WriteOnly));
        }
        run.service->offerUpdate(QStringLiteral("0.90"));
        QCOMPARE(run.dialogs.messages, QStringList{QStringLiteral("无法下载更新程序")});
        // Each refusal reports downloading on and then off, and the program is not ended.
        QCOMPARE(run.rec.downloading, (QList<bool>{true, false}));
        QCOMPARE(run.rec.ended, 0);
        QVERIFY(!run.service->updateDownloaded());
        // A refused download also clears the pending version.
        QVERIFY(run.service->pendingVersion().isEmpty());
        const QDir temp(run.temp.path());
        QVERIFY(!temp.exists("qvupdate"));
        // Nothing of the download is left, nor the earlier one's updater.
        QVERIFY2(temp.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 qPrintable(temp.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u',')));
        QVERIFY(!QFile::exists(QDir(run.temp.path()).filePath("../u090.zip")));
        QVERIFY(!run.service->startUpdaterIfDownloaded());
        QVERIFY(run.rec.started.isEmpty());
    }

    void shippedKeyRefusesTestSignatures()
    {
        const auto pair = Signature::generate();
        const QByteArray data = "archive";
        const QByteArray sig = Signature::sign(pair.privateKey, data);
        QVERIFY(Signature::verify(pair.publicKey, data, sig));
        // The shipped key is 32 bytes and rejects a signature made by a freshly generated pair
        // that verifies with its own key.
        QCOMPARE(Signature::shippedPublicKey().size(), 32);
        QVERIFY(!Signature::verify(Signature::shippedPublicKey(), data, sig));
        // fromFile turns base64 text with a trailing newline back into the raw signature bytes.
        QCOMPARE(Signature::fromFile(sig.toBase64() + "\n"), sig);
    }
};

QTEST_GUILESS_MAIN(TestOnlineService)
#include "tst_onlineservice.moc"
