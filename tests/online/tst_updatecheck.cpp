/*
 * Tests how the update server's '#'-terminated replies are parsed, the URLs built from a base
 * address, and the network path through a loopback HttpStub. The parsers splitReply, newerVersion,
 * newsDate and updateFileName are checked through data rows. runCheck is run with a ServerClient
 * against scripted stub replies, to check the exact form posts it sends and that every failure
 * gives empty results. BackgroundCheck is checked for delivering its signals on the test's thread,
 * and for allowing deletion while a request hangs.
 */
#include <QSignalSpy>
#include <QTest>

#include "online/onlineconfig.h"
#include "online/replies.h"
#include "online/serverclient.h"
#include "online/updatecheck.h"
#include "support/httpstub.h"

namespace {
// These are the keys of the stub scripts and the entries that stub.commands() reports, and they
// match the qzf_msgcommand values posted in requestsAreFormPosts.
const QString VersionCommand = QStringLiteral("qzf_mc_getver_dunvell");
const QString NewsCommand = QStringLiteral("qzf_mc_getnewsdate");
} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    // Only text closed by a '#' counts. "0.90#0.95" yields just "0.90", and a reply with no '#' at
    // all, including the literal NETWORK_ERROR, yields nothing. "##1.2#" keeps its two empty
    // items.
    void splitting_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("four versions")
            << "0.85#0.89#0.90#0.95#" << QStringList{"0.85", "0.89", "0.90", "0.95"};
        QTest::newRow("no #") << "0.95" << QStringList{};
        QTest::newRow("text after the last # dropped") << "0.90#0.95" << QStringList{"0.90"};
        QTest::newRow("empty items kept") << "##1.2#" << QStringList{"", "", "1.2"};
        QTest::newRow("network error") << "NETWORK_ERROR" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void splitting()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, items);
        QCOMPARE(Online::splitReply(reply), items);
    }

    // newerVersion returns the first item in reply order whose number is above own, not the
    // largest: for "1.2#0.95#1.1#" with own 1.0 it stops at 1.2. Items are compared as numbers, so
    // "1.00" equals 1.0 and is not offered, and items that do not parse, such as "v2", are passed
    // over.
    void newerVersion_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<double>("own");
        QTest::addColumn<QString>("offered");
        QTest::newRow("first newer in order") << "0.85#0.89#0.90#0.95#" << 0.89 << "0.90";
        QTest::newRow("no # no offer") << "0.95" << 0.89 << "";
        QTest::newRow("equal is not newer") << "0.89#" << 0.89 << "";
        QTest::newRow("not numbers skipped") << "abc#v2#1.5#" << 1.0 << "1.5";
        QTest::newRow("only text") << "new#beta#" << 0.89 << "";
        QTest::newRow("network error") << "NETWORK_ERROR" << 0.89 << "";
        QTest::newRow("own version 1.0, not in order") << "1.2#0.95#1.1#" << 1.0 << "1.2";
        QTest::newRow("1.0 against 1.00") << "1.00#" << 1.0 << "";
    }
    void newerVersion()
    {
        QFETCH(QString, reply);
        QFETCH(double, own);
        QFETCH(QString, offered);
        QCOMPARE(Online::newerVersion(reply, own), offered);
    }

    // A date is taken only when the reply ends in a separator, '#' or newline. "2026-12-01" with
    // nothing after it gives an empty result, as does text that is not a date.
    void newsDate_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("date");
        QTest::newRow("date-time and one more") << "2026-12-01 08:30:00#"
                                                << "2026-12-01 08:30:00";
        QTest::newRow("short date") << "2026-3-5\n"
                                    << "2026-3-5";
        QTest::newRow("not a date") << "hello#"
                                    << "";
        QTest::newRow("last character matters") << "2026-12-01"
                                                << "";
        QTest::newRow("network error") << "NETWORK_ERROR"
                                       << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void newsDate()
    {
        QFETCH(QString, reply);
        QFETCH(QString, date);
        QCOMPARE(Online::newsDate(reply), date);
    }

    // The archive name must end in '#' and be a plain file name. Any folder part, a ".." climb or
    // a leading dot makes the result empty.
    void archiveName_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "dunvell090.zip#"
                               << "dunvell090.zip";
        QTest::newRow("no #") << "dunvell090.zip"
                              << "";
        QTest::newRow("error") << "NETWORK_ERROR"
                               << "";
        QTest::newRow("path climbing out") << "../../etc/x.zip#"
                                           << "";
        QTest::newRow("a folder") << "a/b.zip#"
                                  << "";
        QTest::newRow("hidden") << ".bashrc#"
                                << "";
    }
    void archiveName()
    {
        QFETCH(QString, reply);
        QFETCH(QString, name);
        QCOMPARE(Online::updateFileName(reply), name);
    }

    void baseAddresses()
    {
        const QUrl base(QStringLiteral("https://example.test/sub/"));
        QCOMPARE(Online::scriptUrl(base).toString(),
                 QStringLiteral("https://example.test/sub/qzf/serverd.php"));
        QCOMPARE(Online::updateFileUrl(base, "a.zip").toString(),
                 QStringLiteral("https://example.test/sub/qzf/proupdate/a.zip"));
        QCOMPARE(Online::newsPageUrl(QUrl("https://example.test")).toString(),
                 QStringLiteral("https://example.test/qzf/news/index.html"));
        QVERIFY(Online::DefaultBase.startsWith(QStringLiteral("https://")));
        QCOMPARE(Online::ownVersionText(), QStringLiteral("1.0"));
    }

    // The requests as the server sees them.
    void requestsAreFormPosts()
    {
        // runCheck makes exactly two posts, the version list and then the news date. The third
        // request comes from updateFile, which returns the raw reply with its '#' still on and
        // sends the chosen version as verhao.
        HttpStub stub;
        QVERIFY(stub.listen());
        stub.script({{VersionCommand, "0.85#0.89#0.90#0.95#"},
                     {NewsCommand, "2026-12-01 08:30:00#"},
                     {QStringLiteral("qzf_mc_getupdatefile_dunvell"), "u.zip#"}});
        ServerClient client(stub.base());
        const Online::CheckResult r = Online::runCheck(client, 0.89);
        QCOMPARE(r.newerVersion, QStringLiteral("0.90"));
        QCOMPARE(r.newsDate, QStringLiteral("2026-12-01 08:30:00"));
        QCOMPARE(client.updateFile(QStringLiteral("0.90")), QStringLiteral("u.zip#"));
        QCOMPARE(stub.requests.size(), 3);
        // Every request, whatever its command, must be a POST with a form-encoded body.
        for (const auto &req : stub.requests) {
            QCOMPARE(req.method, QByteArray("POST"));
            QCOMPARE(req.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        }
        QCOMPARE(stub.requests[0].body, QByteArray("qzf_msgcommand=qzf_mc_getver_dunvell"));
        QCOMPARE(stub.requests[1].body, QByteArray("qzf_msgcommand=qzf_mc_getnewsdate"));
        QCOMPARE(stub.requests[2].body,
                 QByteArray("qzf_msgcommand=qzf_mc_getupdatefile_dunvell&verhao=0.90"));
    }

    void failuresStaySilent_data()
    {
        QTest::addColumn<QByteArray>("versions");
        QTest::addColumn<QByteArray>("news");
        // The rows feed "<500>" (HTTP errors) and "<silent>" (time-outs) as stub script entries,
        // besides the literal error text and replies the parsers reject.
        QTest::newRow("HTTP errors") << QByteArray("<500>") << QByteArray("<500>");
        QTest::newRow("time-outs") << QByteArray("<silent>") << QByteArray("<silent>");
        QTest::newRow("the literal error") << QByteArray("NETWORK_ERROR") << QByteArray("NETWORK_ERROR");
        QTest::newRow("no # and no date") << QByteArray("0.95") << QByteArray("soon#");
    }
    void failuresStaySilent()
    {
        QFETCH(QByteArray, versions);
        QFETCH(QByteArray, news);
        HttpStub stub;
        QVERIFY(stub.listen());
        stub.script({{VersionCommand, versions}, {NewsCommand, news}});
        // The short 300 timeout keeps the silent rows quick. The command list shows the news date
        // is still asked for after the version request fails.
        ServerClient client(stub.base(), 300);
        const Online::CheckResult r = Online::runCheck(client, 0.89);
        QVERIFY(r.newerVersion.isEmpty());
        QVERIFY(r.newsDate.isEmpty());
        QCOMPARE(stub.commands(), (QList<QString>{VersionCommand, NewsCommand}));
    }

    void nothingListening()
    {
        // Listening on port 0 gets a free port, and closing it again leaves a port where
        // connections are refused, so versionList must come back as Online::NetworkError.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        ServerClient client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), 2000);
        QCOMPARE(client.versionList(), Online::NetworkError);
        QVERIFY(Online::runCheck(client, 0.89).newerVersion.isEmpty());
    }

    // On its own thread at idle priority; results arrive on this one.
    void backgroundHandsBack()
    {
        HttpStub stub;
        QVERIFY(stub.listen());
        stub.script({{VersionCommand, "0.85#0.89#0.90#0.95#"}, {NewsCommand, "2026-12-01 08:30:00#"}});
        BackgroundCheck check(stub.base(), 0.89, 5000);
        QSignalSpy versions(&check, &BackgroundCheck::newerVersionFound);
        QSignalSpy news(&check, &BackgroundCheck::newsDateFound);
        QSignalSpy done(&check, &BackgroundCheck::finished);
        // The lambda is connected with this as its context, so it runs on the thread owning the
        // test object. Equal thread ids then show the signal reached this thread rather than
        // staying on the check's own.
        Qt::HANDLE receivedOn = nullptr;
        connect(&check, &BackgroundCheck::newerVersionFound, this,
                [&] { receivedOn = QThread::currentThreadId(); });
        check.start();
        // The result counts are polled with QTRY_COMPARE, which keeps the event loop running until
        // queued deliveries have arrived.
        QVERIFY(done.wait(10000));
        QTRY_COMPARE(versions.size(), 1);
        QCOMPARE(versions[0][0].toString(), QStringLiteral("0.90"));
        QCOMPARE(news.size(), 1);
        QCOMPARE(news[0][0].toString(), QStringLiteral("2026-12-01 08:30:00"));
        QCOMPARE(receivedOn, QThread::currentThreadId());
    }

    // A run ending while the server keeps the check waiting.
    void endsWhileWaiting()
    {
        HttpStub stub;
        QVERIFY(stub.listen());
        stub.script({{VersionCommand, "<silent>"}, {NewsCommand, "<silent>"}});
        // The 60000 timeout is never reached. The check is on the heap so it can be deleted
        // mid-run, and the delete must return within 10000 ms without any result being emitted.
        auto *check = new BackgroundCheck(stub.base(), 0.89, 60000);
        QSignalSpy versions(check, &BackgroundCheck::newerVersionFound);
        check->start();
        // Wait until the stub holds the version request, so the deletion happens while the check
        // is blocked on it.
        QTRY_COMPARE(stub.requests.size(), 1);
        QElapsedTimer t;
        t.start();
        delete check;
        QVERIFY(t.elapsed() < 10000);
        QVERIFY(versions.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
