#include "maintenance/bookaudit.h"

#include <QAtomicInt>
#include <QSet>
#include <QSqlError>
#include <atomic>
#include <QDir>
#include <QFileInfo>

#include "maintenance/bookrules.h"
#include "maintenance/integritypieces.h"
#include "maintenance/paralleljobs.h"
#include "store/booklocation.h"
#include "store/database.h"
#include "store/files.h"

namespace {
const QString Main = Files::MainBook;

QString connectionName()
{
    static QAtomicInt n;
    return QStringLiteral("audit_%1").arg(n.fetchAndAddRelaxed(1));
}

struct Connection {
    QString name = connectionName();
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};
} // namespace

QString BookAudit::Finding::line() const
{
    return QStringLiteral("%1：%2\n    查看：%3").arg(book, what, where);
}

bool BookAudit::openReadOnly(const QString &name, const QString &path, QString *error)
{
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("文件不存在：%1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}

namespace {
// SQLite's own verdicts on a book as findings, in the pieces' order; a line
// two pieces both report is told once, and no more lines than the whole
// check gives.
QList<BookAudit::Finding> structureFindings(const QString &book,
                                            const std::vector<IntegrityPieces::Verdict> &verdicts)
{
    constexpr int MaxLines = 100;
    QList<BookAudit::Finding> out;
    QSet<QString> seen;
    for (const IntegrityPieces::Verdict &v : verdicts) {
        if (!v.error.isEmpty() && !seen.contains(u'\1' + v.error)) {
            seen.insert(u'\1' + v.error);
            out.append({book, QStringLiteral("无法检查数据库：") + v.error,
                        QStringLiteral("文件本身（可能不是数据库或已损坏）")});
        }
        for (const QString &line : v.problems) {
            if (seen.contains(line) || out.size() >= MaxLines)
                continue;
            seen.insert(line);
            out.append({book, QStringLiteral("数据库结构损坏：") + line,
                        QStringLiteral("用备份恢复（dunvell-cli restore）")});
        }
    }
    return out;
}

// A job's connection to one book, opened and closed on the job's thread.
struct JobConnection {
    Connection c;
    QSqlDatabase db;
    QString error;
    explicit JobConnection(const QString &path)
    {
        if (BookAudit::openReadOnly(c.name, path, &error))
            db = QSqlDatabase::database(c.name, false);
    }
    ~JobConnection() { db = QSqlDatabase(); }
    bool ok() const { return db.isOpen(); }
};
} // namespace

QList<BookAudit::Finding> BookAudit::integrity(QSqlDatabase db, const QString &book)
{
    return structureFindings(book, {IntegrityPieces::check(db, IntegrityPieces::Piece{})});
}

QList<BookAudit::Finding> BookAudit::invariants(QSqlDatabase db)
{
    QList<Finding> out;
    for (int i = 0; i < BookRules::count(); ++i)
        out << BookRules::run(db, i);
    return out;
}

QList<BookAudit::RuleJob> BookAudit::ruleJobs(const IntegrityPieces::Plan &plan)
{
    // Rows read, as the pieces count them: the vouchers look into four
    // journals each and group them all; the partners group their ledger.
    const auto rows = [&](const char *table) { return plan.rowsOf(QString::fromLatin1(table)); };
    const qint64 wlfx = rows("customer_lsz_wlfx");
    return {{{1},
             4 * rows("customer_lc") + rows("customer_lsz_total") + rows("customer_lsz_xj")
                 + rows("customer_lsz_bank") + wlfx},
            {{3}, wlfx * 2 / 3 + rows("customer_wldw")},
            {{0, 2}, (rows("customer_lsz_xj") + rows("customer_lsz_bank")) / 4 + 1},
            {{4}, rows("customer_czrz") + 1},
            {{5}, 2 * rows("customer_lc") + rows("customer_lsz_total") + 1}};
}

namespace {
// The rules on a book on a server, one after the other in one read-only
// snapshot, so that work at other desks meanwhile cannot show as a finding.
BookAudit::Report runOnServer(const PgConnection &connection, const std::function<void(int)> &progress)
{
    BookAudit::Report r;
    r.note = QStringLiteral("文件检查（integrity_check、预写日志）只适用于SQLite帐本；"
                            "帐本在PostgreSQL服务器 %1 上，只检查了帐本规则。")
                 .arg(connection.describe());
    Database db(connectionName());
    QString why;
    if (!db.openPostgres(connection, &why)) {
        r.opened = false;
        r.error = QStringLiteral("无法打开帐本：") + why;
        return r;
    }
    QSqlQuery q(db.handle());
    if (!q.exec(QStringLiteral("begin transaction isolation level repeatable read read only"))) {
        r.opened = false;
        r.error = QStringLiteral("无法读取帐本：") + q.lastError().text();
        return r;
    }
    for (int s = 0; s < BookRules::count(); ++s) {
        // A statement that fails spoils the transaction: each step runs
        // under a savepoint, so that the next one reads the same snapshot.
        QSqlQuery(db.handle()).exec(QStringLiteral("savepoint step"));
        r.findings << BookRules::run(db.handle(), s);
        QSqlQuery(db.handle()).exec(QStringLiteral("rollback to savepoint step"));
        if (progress)
            progress((s + 1) * 100 / BookRules::count());
    }
    q.exec(QStringLiteral("rollback"));
    return r;
}
} // namespace

BookAudit::Report BookAudit::run(const QString &dataFolder, const std::function<void(int)> &progress)
{
    Report r;
    if (progress)
        progress(0);
    PgConnection pg;
    QString where;
    switch (BookLocation::of(dataFolder, &pg, &where)) {
    case BookLocation::Kind::Sqlite: break;
    case BookLocation::Kind::Postgres: return runOnServer(pg, progress);
    case BookLocation::Kind::Invalid:
        r.opened = false;
        r.error = QStringLiteral("无法打开帐本：") + where;
        return r;
    }
    const QDir dir(dataFolder);
    const QString mainPath = dir.filePath(Files::MainBook);
    const QString serverPath = dir.filePath(Files::ServerBook);
    // Both books must open before any work starts; the main book's tables
    // decide how its check is cut.
    IntegrityPieces::Plan plan;
    for (const QString &book : {Files::MainBook, Files::ServerBook}) {
        Connection c;
        QString why;
        if (!openReadOnly(c.name, dir.filePath(book), &why)) {
            r.opened = false;
            r.error = QStringLiteral("无法打开 %1：%2").arg(book, why);
            return r;
        }
        if (book == Files::MainBook)
            plan = IntegrityPieces::plan(QSqlDatabase::database(c.name, false));
    }

    std::vector<IntegrityPieces::Verdict> mainVerdicts(plan.pieces.size());
    IntegrityPieces::Verdict serverVerdict;
    std::vector<QList<Finding>> ruleFindings(BookRules::count());
    std::atomic<bool> broken = false;
    std::vector<ParallelJobs::Job> jobs;

    auto checkPieces = [&, mainPath](QList<int> which) {
        return [&, mainPath, which] {
            JobConnection j(mainPath);
            for (int i : which) {
                if (!j.ok())
                    mainVerdicts[i].error = j.error;
                else
                    mainVerdicts[i] = IntegrityPieces::check(j.db, plan.pieces.at(i));
                if (!mainVerdicts[i].error.isEmpty() || !mainVerdicts[i].problems.isEmpty())
                    broken = true;
            }
        };
    };
    for (const QList<int> &which : plan.jobs()) {
        qint64 weight = 0;
        for (int i : which)
            weight += plan.pieces.at(i).weight;
        jobs.push_back({weight, checkPieces(which)});
    }

    // The rules run beside the structure check, and are dropped when it
    // finds the file damaged: they are only worth reading on a sound file.
    auto rules = [&, mainPath](QList<int> steps) {
        return [&, mainPath, steps] {
            if (broken)
                return;
            JobConnection j(mainPath);
            for (int s : steps)
                ruleFindings[s] =
                    j.ok() ? BookRules::run(j.db, s)
                           : QList<Finding>{{Main,
                                             QStringLiteral("无法检查%1：").arg(BookRules::name(s)) + j.error,
                                             QStringLiteral("文件本身（可能不是数据库或已损坏）")}};
        };
    };
    for (const RuleJob &j : ruleJobs(plan))
        jobs.push_back({j.weight, rules(j.steps)});

    // The server book is small: its whole check in one piece.
    const qint64 mainSize = std::max<qint64>(QFileInfo(mainPath).size(), 1);
    jobs.push_back({plan.total * QFileInfo(serverPath).size() / mainSize, [&, serverPath] {
                        JobConnection j(serverPath);
                        if (!j.ok())
                            serverVerdict.error = j.error;
                        else
                            serverVerdict = IntegrityPieces::check(j.db, IntegrityPieces::Piece{});
                    }});

    ParallelJobs::run(std::move(jobs), ParallelJobs::defaultThreads(), progress);

    r.findings << structureFindings(Files::MainBook, mainVerdicts);
    if (r.findings.isEmpty())
        for (const QList<Finding> &step : std::as_const(ruleFindings))
            r.findings << step;
    r.findings << structureFindings(Files::ServerBook, {serverVerdict});
    return r;
}
