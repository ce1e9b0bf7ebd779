/*
 * Opens a book for the command-line tools and registers the process as a desk on a server book.
 * openBook picks SQLite or PostgreSQL from what the data folder holds; CliDesk is a scope guard
 * whose constructor begins a desk entry and whose destructor ends it.
 */
#include "cli/clibook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include "desks/desks.h"
#include "store/booklocation.h"
#include "store/database.h"
#include "store/dberror.h"
#include "store/files.h"

bool Cli::openBook(Database &db, const QString &data, QString *why)
{
    PgConnection server;
    switch (BookLocation::of(data, &server, why)) {
    case BookLocation::Kind::Invalid: return false;
    case BookLocation::Kind::Postgres: return db.openPostgres(server, why);
    case BookLocation::Kind::Sqlite: break;
    }
    const QString mainBook = QDir(data).filePath(Files::MainBook);
    // A missing SQLite file is reported with its full path before any open is tried.
    if (!QFileInfo(mainBook).isFile()) {
        *why = QStringLiteral("找不到帐本 %1").arg(QDir::toNativeSeparators(mainBook));
        return false;
    }
    return db.open(mainBook, why);
}

Cli::CliDesk::CliDesk(Database &db) : db_(db)
{
    if (!db.isPostgres())
        return;
    const QString user = qEnvironmentVariable("USER", QStringLiteral("?"));
    Desks::Desk desk;
    // User and process id together keep two runs by one user apart, e.g. cli:?:4242 when USER is
    // unset.
    desk.staffNo = QStringLiteral("cli:%1:%2").arg(user).arg(QCoreApplication::applicationPid());
    desk.staffName = user + QStringLiteral("（dunvell-cli）");
    desk.computer = QSysInfo::machineHostName();
    desk.program = QStringLiteral("dunvell-cli");
    Desks::ensureSchema(db);
    const QDateTime now = Desks::bookTime(db);
    desk.since = now;
    QString refusal;
    // If begin refuses, the refusal is dropped and id_ stays 0, so the command runs without an
    // entry and the destructor skips end.
    if (const auto id = Desks::begin(db, desk, now, &refusal))
        id_ = *id;
}

Cli::CliDesk::~CliDesk()
{
    if (id_ == 0)
        return;
    try {
        Desks::end(db_, id_);
    } catch (const DbError &) {
        // A lost connection: the entry goes stale and is cleared by others.
    }
}
