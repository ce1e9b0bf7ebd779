// dunvell-cli finds the book where the window does: the data/ folder beside
// the program when there is one, else the user's data folder; --data wins.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "audit/audit.h"
#include "store/bookfactory.h"
#include "store/database.h"

namespace {
int backupsLogged(const QString &dataFolder)
{
    Database db(QStringLiteral("look"));
    if (!db.open(QDir(dataFolder).filePath(QStringLiteral("data.dat"))))
        return -1;
    if (!db.hasTable(QStringLiteral("customer_czrz"))) // made by the first entry
        return 0;
    return int(db.selectOne(QStringLiteral("select count(*) as n from customer_czrz where kind=?"),
                            {Audit::Kind::Backup})
                   .integer(QStringLiteral("n")));
}
} // namespace

class TestCliDataFolder : public QObject {
    Q_OBJECT
private slots:
    void findsTheWindowsBook_data()
    {
        QTest::addColumn<bool>("beside");  // a data/ folder beside the program
        QTest::addColumn<bool>("given");   // --data names a third folder
        QTest::addColumn<QString>("used"); // beside, user or given
        QTest::newRow("installed") << false << false << "user";
        QTest::newRow("portable") << true << false << "beside";
        QTest::newRow("--data over the user's folder") << false << true << "given";
        QTest::newRow("--data over data/ beside") << true << true << "given";
    }
    void findsTheWindowsBook()
    {
        QFETCH(bool, beside);
        QFETCH(bool, given);
        QFETCH(QString, used);
        // An installed layout: <root>/bin/dunvell-cli and the template in
        // <root>/share/dunvell/data, the user's books in XDG_DATA_HOME.
        QTemporaryDir root;
        const QDir r(root.path());
        QVERIFY(r.mkpath(QStringLiteral("bin")) && r.mkpath(QStringLiteral("nightly")));
        const QString program = r.filePath(QStringLiteral("bin/dunvell-cli"));
        QVERIFY(QFile::copy(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("dunvell-cli")), program));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(BookFactory::createDataFolder(r.filePath(QStringLiteral("share/dunvell/data"))));
        const QHash<QString, QString> folders{{"user", r.filePath(QStringLiteral("home/dunvell"))},
                                              {"beside", r.filePath(QStringLiteral("bin/data"))},
                                              {"given", r.filePath(QStringLiteral("elsewhere"))}};
        QVERIFY(BookFactory::createDataFolder(folders["user"]));
        QVERIFY(BookFactory::createDataFolder(folders["given"]));
        if (beside)
            QVERIFY(BookFactory::createDataFolder(folders["beside"]));

        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), r.filePath(QStringLiteral("home")));
        cli.setProcessEnvironment(env);
        QStringList args{QStringLiteral("backup"), QStringLiteral("--to"),
                         r.filePath(QStringLiteral("nightly"))};
        if (given)
            args << QStringLiteral("--data") << folders["given"];
        cli.start(program, args);
        QVERIFY(cli.waitForFinished(120000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());

        for (auto it = folders.constBegin(); it != folders.constEnd(); ++it) {
            if (it.key() == u"beside" && !beside)
                QVERIFY(!QFileInfo::exists(it.value())); // nothing laid out beside the program
            else
                QCOMPARE(backupsLogged(it.value()), it.key() == used ? 1 : 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestCliDataFolder)
#include "tst_clidatafolder.moc"
