/*
 * Opens a book's connections according to what its data folder holds and makes the book ready for
 * use. connect() asks BookLocation which engine the folder names: a PostgreSQL book gets one
 * connection in main_, an SQLite book gets main_ on data.dat and server_ on sdata.dat. Once open,
 * the log folder is set, an SQLite book is marked when it has the expected tables, the PostgreSQL
 * server functions are ensured, and the upgrade callback runs. Any failure along the way ends in
 * disconnect(), so connect() either returns true or closes main_ again.
 */
#include "store/datamodule.h"
#include "store/bookcheck.h"
#include "store/bookfactory.h"
#include "store/booklocation.h"
#include "store/dberror.h"

#include <QAtomicInt>
#include <QDir>

namespace {
// Each Database needs its own connection name. Members are built in declaration order, so the
// first module gets "dm_main_0" and "dm_server_1", the next "dm_main_2" and "dm_server_3".
QString uniqueName(const char *what)
{
    static QAtomicInt counter;
    return QStringLiteral("dm_%1_%2").arg(QLatin1String(what)).arg(counter.fetchAndAddRelaxed(1));
}
} // namespace

DataModule::DataModule(QString dataFolder)
    : folder_(std::move(dataFolder)), main_(uniqueName("main")), server_(uniqueName("server"))
{
}

DataModule::~DataModule()
{
    disconnect();
}

QString DataModule::mainPath() const
{
    return QDir(folder_).filePath(QStringLiteral("data.dat"));
}

QString DataModule::serverPath() const
{
    return QDir(folder_).filePath(QStringLiteral("sdata.dat"));
}

bool DataModule::connect(QString *error)
{
    PgConnection pg;
    QString why;
    // Invalid stops here with BookLocation's reason as the error; for Postgres the call also fills
    // pg with the connection details.
    const BookLocation::Kind kind = BookLocation::of(folder_, &pg, &why);
    if (kind == BookLocation::Kind::Invalid) {
        if (error)
            *error = why;
        return false;
    }
    const bool opened = kind == BookLocation::Kind::Postgres
                            ? main_.openPostgres(pg, error)
                            // Both or neither: a half-connected module would pass isConnected().
                            : main_.open(mainPath(), error) && server_.open(serverPath(), error);
    if (opened) {
        main_.setLogFolder(folder_);
        if (kind == BookLocation::Kind::Sqlite)
            markBook();
        // On PostgreSQL the server functions are ensured before the upgrade callback runs; a
        // DbError from either makes connect() fail.
        try {
            if (kind == BookLocation::Kind::Postgres)
                BookFactory::ensureServerFunctions(main_);
            if (upgrade_)
                upgrade_(main_);
            return true;
        } catch (const DbError &e) {
            // A book without its account columns would post bank rows nowhere.
            if (error)
                *error = e.message();
        }
    }
    // Also reached when main_ opened but server_ did not, so main_ is closed again.
    disconnect();
    return false;
}

void DataModule::markBook()
{
    // Books made before the mark get it once they are known to be ours.
    try {
        // An unmarked SQLite file has application_id 0; any other value means the book already
        // carries a mark and is left alone.
        if (main_.selectOne(QStringLiteral("PRAGMA application_id")).record().value(0).toInt() != 0)
            return;
        // Only a file holding both the setting and customer_members tables is marked; any other
        // file stays unmarked.
        const QStringList tables = main_.tables();
        if (!tables.contains(QStringLiteral("setting"))
            || !tables.contains(QStringLiteral("customer_members")))
            return;
        main_.exec(QStringLiteral("PRAGMA application_id=%1").arg(BookCheck::ApplicationId));
        main_.exec(QStringLiteral("PRAGMA user_version=%1").arg(BookCheck::UserVersion));
    } catch (const DbError &) {
        // Unmarked books are accepted as they are.
    }
}

void DataModule::disconnect()
{
    // For a PostgreSQL book server_ was never opened; only main_ held the connection.
    main_.close();
    server_.close();
}
