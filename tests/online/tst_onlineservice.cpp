#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "online/onlineservice.h"
#include "online/signature.h"
#include "store/settings.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "updatefixture.h"

namespace {
// What the service asked of the windows and of the program.
struct Recorder {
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
        Settings(book.db()).set(QStringLiteral("updateurl"),
                                base.isNull() ? site.stub.base().toString() : base);
        service = std::make_unique<OnlineService>(book.db(), dialogs, temp.path(), rec.hooks());
        service->setTrustedKey(site.key.publicKey);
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
            run.dialogs.defaultConfirm = false;
            QSignalSpy news(run.service.get(), &OnlineService::newsHandled);
            run.service->startCheck();
            QVERIFY(news.wait(10000));
            QCOMPARE(run.rec.newsShown, 1);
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
        site.versions = "0.5#";
        QVERIFY(site.start());
        Run run(book, site);
        QSignalSpy news(run.service.get(), &OnlineService::newsHandled);
        run.service->startCheck();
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
        run.service->offerUpdate(QStringLiteral("0.90"));
        QVERIFY(run.dialogs.messages.isEmpty());
        QCOMPARE(run.rec.downloading, QList<bool>{true});
        QCOMPARE(run.rec.ended, 1);
        QVERIFY(run.service->updateDownloaded());
        const QDir temp(run.temp.path());
        QVERIFY(temp.exists("u090.zip"));
        QVERIFY(temp.exists("readme.txt"));
        QVERIFY(QFileInfo(temp.filePath("qvupdate")).isExecutable());
        const auto &form = site.stub.requests[0].form();
        QCOMPARE(form.value("verhao"), QStringLiteral("0.90"));
        QVERIFY(run.service->startUpdaterIfDownloaded());
        QCOMPARE(run.rec.started, QStringList{temp.filePath("qvupdate") + u'|' + run.temp.path()});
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
        if (fault == u"tampered")
            site.archive[site.archive.size() / 2] = char(site.archive[site.archive.size() / 2] ^ 1);
        if (fault == u"otherkey")
            site.signature = Signature::sign(Signature::generate().privateKey, site.archive);
        if (fault == u"nosig")
            site.stub.route("/qzf/proupdate/u090.zip.sig",
                            [](const HttpStub::Request &) { return HttpStub::Reply{404, "no"}; });
        if (fault == u"garbage")
            site.signature = "not a signature";
        if (fault == u"noname")
            site.fileName = "NETWORK_ERROR";
        if (fault == u"404")
            site.fileName = "u091.zip#";
        if (fault == u"climb")
            site.fileName = "../u090.zip#";
        if (fault == u"noupdater") {
            QTemporaryDir content, out;
            QFile f(content.filePath("readme.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            f.close();
            QVERIFY(ZipArchive::createFromFolder(out.filePath("a.zip"), {}, content.path()));
            QFile z(out.filePath("a.zip"));
            QVERIFY(z.open(QIODevice::ReadOnly));
            site.archive = z.readAll();
            site.signature = Signature::sign(site.key.privateKey, site.archive);
        }
        Run run(book, site);
        if (fault == u"noupdater") {
            // One left over from an earlier run does not count.
            QFile stale(QDir(run.temp.path()).filePath("qvupdate"));
            QVERIFY(stale.open(QIODevice::WriteOnly));
        }
        run.service->offerUpdate(QStringLiteral("0.90"));
        QCOMPARE(run.dialogs.messages, QStringList{QStringLiteral("无法下载更新程序")});
        QCOMPARE(run.rec.downloading, (QList<bool>{true, false}));
        QCOMPARE(run.rec.ended, 0);
        QVERIFY(!run.service->updateDownloaded());
        QVERIFY(run.service->pendingVersion().isEmpty());
        const QDir temp(run.temp.path());
        QVERIFY(!temp.exists("qvupdate"));
        if (fault != u"noupdater") {
            QVERIFY(!temp.exists("u090.zip"));
            QVERIFY(!temp.exists("readme.txt"));
        }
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
        QCOMPARE(Signature::shippedPublicKey().size(), 32);
        QVERIFY(!Signature::verify(Signature::shippedPublicKey(), data, sig));
        QCOMPARE(Signature::fromFile(sig.toBase64() + "\n"), sig);
    }
};

QTEST_GUILESS_MAIN(TestOnlineService)
#include "tst_onlineservice.moc"
