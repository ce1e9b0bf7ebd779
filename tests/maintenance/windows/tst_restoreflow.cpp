/*
 * Tests runRestore, which replaces the current book with one read back from an archive made by
 * Backup::run. The Fixture builds a temporary program folder holding a data folder with two
 * vouchers and a company name. It records a dump of every table and makes a timestamped archive in
 * a second temporary folder, then adds a third voucher so that a restore can be seen as a change.
 * services() builds RestoreServices whose pick, verify and restart functions log their calls in
 * the fixture's fields. Database dumps are compared through withoutLog, because the restore itself
 * adds an operation-log entry.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "../maintenancefixture.h"
#include "audit/audit.h"
#include "maintenance/backup.h"
#include "maintenance/windows/restoreflow.h"
#include "context/appcontext.h"
#include "store/bookfactory.h"
#include "store/datamodule.h"
#include "store/settings.h"
#include "support/fakedialogs.h"

using namespace MaintenanceFixture;

namespace {
// A program folder with a book holding two vouchers and an archive of it.
// The restored book is the archived one plus the operation log's record of
// the restore itself.
QStringList withoutLog(QStringList rows)
{
    // dumpAll output marks each table with a "== name" header row; this finds where the
    // operation-log table's section begins.
    const qsizetype at = rows.indexOf(QStringLiteral("== customer_czrz"));
    // Without that section the rows come back untouched.
    if (at < 0)
        return rows;
    qsizetype end = at + 1;
    // The section runs until the next header or the end of the list.
    while (end < rows.size() && !rows[end].startsWith(QStringLiteral("== ")))
        ++end;
    // For example, a header at 4 and the next header at 7 remove rows 4 to 6, three rows in all.
    rows.remove(at, end - at);
    return rows;
}

// Counts the operation-log rows of the restore kind; count(*) always yields one row, so first()
// has a row to read.
int restoreEntries(const Database &db)
{
    return db
        .select(QStringLiteral("select count(*) as n from customer_czrz where kind=?"),
                {Audit::Kind::Restore})
        .first()
        .value(QStringLiteral("n"))
        .toInt();
}

struct Fixture {
    QTemporaryDir program;
    QTemporaryDir backups;
    // The book's folder, under the program folder; it is what the restore replaces.
    QString data;
    std::unique_ptr<DataModule> dm;
    FakeDialogs dialogs;
    AppState state;
    AppContext ctx;
    QString archive;
    // The dump taken right before archiving, i.e. the rows a restore should bring back.
    QStringList archivedRows;

    // What the restore asked and did.
    QString pickStart;
    QList<bool> verifiedWithUser;
    QStringList verifiedStaff; // staff numbers found in the book it was handed
    // What verify returns; false makes the password check fail.
    bool verifyAnswer = true;
    int restarts = 0;

    Fixture()
    {
        data = program.filePath(QStringLiteral("data"));
        BookFactory::createDataFolder(data);
        dm = std::make_unique<DataModule>(data);
        dm->connect();
        addVoucher(dm->db(), QStringLiteral("2026-1-5"), QStringLiteral("QT20260105001"), 10);
        addVoucher(dm->db(), QStringLiteral("2026-2-6"), QStringLiteral("QT20260206001"), 20);
        CompanyInfo(dm->db()).setValue(CompanyInfo::Name, QStringLiteral("顺达商行"));
        Settings(dm->db()).set(QStringLiteral("backuppath"), backups.path());
        archivedRows = dumpAll(dm->db());
        // The fixed time given here is the backup time the restore summary must show.
        archive = Backup::run(dm->db(), data, backups.path(), {}, QDateTime(QDate(2026, 3, 10), QTime(9, 0)))
                      .archive;
        // Work done after the backup.
        addVoucher(dm->db(), QStringLiteral("2026-3-1"), QStringLiteral("QTlater"), 5);
        ctx.dm = dm.get();
        ctx.dialogs = &dialogs;
        ctx.state = &state;
        state.user.staffNo = QStringLiteral("qorvu");
    }

    // An empty file makes pickArchive report that nothing was picked.
    RestoreServices services(const QString &file)
    {
        RestoreServices s;
        s.pickArchive = [this, file](const QString &start) {
            pickStart = start;
            return file;
        };
        // Logs whether a current user was passed and the staff numbers in the book it is asked to
        // check, then answers verifyAnswer.
        s.verify = [this](const Database &book, const CurrentUser *user) {
            verifiedWithUser << (user != nullptr);
            for (const Row &r : book.select(QStringLiteral("select 职员编号 from customer_members")))
                verifiedStaff << r.text(QStringLiteral("职员编号"));
            return verifyAnswer;
        };
        s.restart = [this] { ++restarts; };
        return s;
    }

    // Lists every entry in the program folder, hidden ones included, so tests can see what a
    // restore leaves next to data.
    QStringList programFolder() const
    {
        return QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};
} // namespace

class TestRestoreFlow : public QObject {
    Q_OBJECT
private slots:
    void restoresAndRestarts()
    {
        Fixture f;
        QVERIFY(!f.archive.isEmpty());
        QVERIFY(runRestore(f.ctx, f.services(f.archive)));
        // The archive picker starts at the stored backup folder, with a trailing slash added.
        QCOMPARE(f.pickStart, f.backups.path() + u'/');
        QCOMPARE(f.dialogs.confirmations.size(), 1);
        const QString shown = f.dialogs.confirmations.first();
        // The summary describes the archive: two vouchers and the last date from before the later
        // voucher was added.
        for (const char *part :
             {"备份时间：2026-03-10 09:00:00", "公司名称：顺达商行", "单据数量：2", "最后单据日期：2026-2-6"})
            QVERIFY2(shown.contains(QString::fromUtf8(part)), qPrintable(shown));
        QCOMPARE(f.verifiedWithUser, QList<bool>{true});
        QCOMPARE(f.restarts, 1);
        QVERIFY(f.dialogs.lastMessage().startsWith(QStringLiteral("数据恢复完成，程序将重新启动。")));
        // After a restore the book stays disconnected until the restart reconnects it.
        QVERIFY(!f.dm->isConnected());
        QVERIFY(f.dm->connect());
        QCOMPARE(withoutLog(dumpAll(f.dm->db())), withoutLog(f.archivedRows));
        QCOMPARE(restoreEntries(f.dm->db()), 1);
        QCOMPARE(f.programFolder().size(), 2); // data and the folder put aside
    }

    // Without a book (no-data mode) the user logs in to the book being restored.
    void noDataModeLogsInToTheArchivedBook()
    {
        Fixture f;
        f.dm->disconnect();
        QFile::remove(f.dm->mainPath());
        f.state.noDataMode = true;
        f.state.user = CurrentUser();
        QVERIFY(runRestore(f.ctx, f.services(f.archive)));
        QCOMPARE(f.verifiedWithUser, QList<bool>{false});
        // With no user logged in, the staff list comes from the book being restored.
        QCOMPARE(f.verifiedStaff, QStringList{"qorvu"});
        QCOMPARE(f.restarts, 1);
        QVERIFY(f.dm->connect());
        QCOMPARE(withoutLog(dumpAll(f.dm->db())), withoutLog(f.archivedRows));
        QCOMPARE(restoreEntries(f.dm->db()), 1);
    }

    void declinedRestoreChangesNothing_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("password");
        QTest::addColumn<bool>("pick");
        // Each row stops the restore at one step: no file picked, the summary declined, or the
        // password check failing.
        QTest::newRow("no archive picked") << true << true << false;
        QTest::newRow("summary declined") << false << true << true;
        QTest::newRow("wrong password") << true << false << true;
    }
    void declinedRestoreChangesNothing()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, password);
        QFETCH(bool, pick);
        Fixture f;
        const QStringList rows = dumpAll(f.dm->db());
        const QStringList folder = f.programFolder();
        f.dialogs.defaultConfirm = confirm;
        f.verifyAnswer = password;
        QVERIFY(!runRestore(f.ctx, f.services(pick ? f.archive : QString())));
        QCOMPARE(f.restarts, 0);
        QVERIFY(f.dm->isConnected());
        QCOMPARE(dumpAll(f.dm->db()), rows);
        // A refused restore puts no folder aside.
        QCOMPARE(f.programFolder(), folder);
    }

    void damagedArchiveIsRefused()
    {
        Fixture f;
        const QStringList rows = dumpAll(f.dm->db());
        QFile a(f.archive);
        a.open(QIODevice::ReadWrite);
        // Cutting the archive to half its size damages it.
        a.resize(a.size() / 2);
        a.close();
        QVERIFY(!runRestore(f.ctx, f.services(f.archive)));
        QCOMPARE(f.dialogs.messages.size(), 1);
        // The damaged archive is refused with one message before the summary or the password check
        // is reached.
        QVERIFY(f.dialogs.confirmations.isEmpty());
        QVERIFY(f.verifiedWithUser.isEmpty());
        QCOMPARE(f.restarts, 0);
        QCOMPARE(dumpAll(f.dm->db()), rows);
        QCOMPARE(f.programFolder(), QStringList{"data"});
    }
};

QTEST_MAIN(TestRestoreFlow)
#include "tst_restoreflow.moc"
