/*
 * Gives each test a fresh book copied from a template that is built once per process. On SQLite
 * the template is a data folder made by the factory, and its two book files are copied into the
 * test's temporary folder. On PostgreSQL a template database is laid out once and each test gets a
 * database cloned from it; the folder then holds only the location of that database. A DataModule
 * is then connected to the folder, with the bank-account schema as its upgrade step. The server
 * object lives until process exit and drops the template and the empty databases then.
 */
#include "support/testbook.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <stdexcept>

#include "store/bookfactory.h"
#include "store/booklocation.h"
#include "store/files.h"
#include "vouchers/bankaccounts.h"

namespace {
// The delivered book is built once per test process and copied for each test.
QString templateFolder()
{
    // These statics survive between calls, so the factory runs once. If it throws, made stays
    // false and the next call tries again.
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        QString error;
        if (!BookFactory::createDataFolder(dir.path(), &error))
            throw std::runtime_error(error.toStdString());
        made = true;
    }
    return dir.path();
}

// Only dbname is filled in on the returned connection.
PgConnection serverDatabase(const QString &name)
{
    PgConnection c;
    c.dbname = name;
    return c;
}

// The server's side: an administrative connection, and a template database
// holding the delivered book that each test book is copied from.
class PgServer {
public:
    PgServer() : admin_(QStringLiteral("testbook_admin"))
    {
        QString error;
        // The administrative connection goes to the database named by PGDATABASE, or to postgres
        // when that is unset.
        const QString maintenance = qEnvironmentVariable("PGDATABASE", QStringLiteral("postgres"));
        if (!admin_.openPostgres(serverDatabase(maintenance), &error))
            throw std::runtime_error(error.toStdString());
        // The process id in the prefix keeps test processes running at the same time apart. For
        // example, pid 4242 gives the template dvt_4242_tpl.
        prefix_ = QStringLiteral("dvt_%1_").arg(QCoreApplication::applicationPid());
        template_ = prefix_ + QStringLiteral("tpl");
        // Any leftover database with the same name is dropped first, so the create that follows
        // does not meet an existing name.
        drop(template_);
        admin_.exec(QStringLiteral("create database %1 template template0 encoding 'UTF8'").arg(template_));
        Database db(QStringLiteral("testbook_template"));
        if (!db.openPostgres(serverDatabase(template_), &error))
            throw std::runtime_error(error.toStdString());
        // The delivered book is laid out in the template once; create then clones it for each
        // test.
        BookFactory::layOutPostgres(db);
        db.close();
    }
    ~PgServer()
    {
        for (const QString &name : std::as_const(empty_))
            drop(name);
        drop(template_);
    }

    QString createEmpty()
    {
        // Names follow the count made so far: e0, e1 and so on after the prefix.
        const QString name = prefix_ + QStringLiteral("e%1").arg(empty_.size());
        drop(name);
        admin_.exec(QStringLiteral("create database %1 template template0 encoding 'UTF8'").arg(name));
        empty_ << name;
        return name;
    }

    QString create()
    {
        // A single atomic counter shared by all calls gives each cloned database its own number.
        static QAtomicInt counter;
        const QString name = prefix_ + QString::number(counter.fetchAndAddRelaxed(1));
        drop(name);
        // PostgreSQL clones a template only while no other session is connected to it, which is
        // why the layout connection was closed in the constructor.
        admin_.exec(QStringLiteral("create database %1 template %2").arg(name, template_));
        return name;
    }
    void drop(const QString &name)
    {
        // "with (force)" ends any remaining sessions before the drop.
        if (admin_.isOpen())
            admin_.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name));
    }

private:
    Database admin_;
    QString prefix_;
    QString template_;
    QStringList empty_;
};

// The server is created on first use and destroyed at process exit, and its destructor drops the
// databases it made.
PgServer &server()
{
    static PgServer s;
    return s;
}
} // namespace

bool TestBook::onPostgres()
{
    return qEnvironmentVariable("DUNVELL_TEST_ENGINE") == u"postgres";
}

QString TestBook::emptyDatabase()
{
    return server().createEmpty();
}

bool TestBook::openAgain(Database &db, const QString &folder)
{
    PgConnection pg;
    // BookLocation decides whether the folder names a database or holds a book file; an invalid
    // folder opens nothing and returns false.
    switch (BookLocation::of(folder, &pg)) {
    case BookLocation::Kind::Postgres: return db.openPostgres(pg);
    case BookLocation::Kind::Sqlite: return db.open(QDir(folder).filePath(Files::MainBook));
    case BookLocation::Kind::Invalid: break;
    }
    return false;
}

TestBook::TestBook()
{
    if (onPostgres()) {
        database_ = server().create();
        QString error;
        // On PostgreSQL the temporary folder holds only the location of the new database.
        if (!BookLocation::write(dir_.path(), serverDatabase(database_), &error))
            throw std::runtime_error(error.toStdString());
    } else {
        const QString from = templateFolder();
        // Only these two book files are copied from the template folder.
        for (const char *f : {"data.dat", "sdata.dat"})
            QFile::copy(from + u'/' + QLatin1String(f), dir_.path() + u'/' + QLatin1String(f));
    }
    dm_ = std::make_unique<DataModule>(dir_.path());
    // The upgrade step makes sure the bank-account tables exist when the module connects.
    dm_->setUpgrade([](Database &db) { BankAccounts::ensureSchema(db); });
    QString error;
    if (!dm_->connect(&error))
        throw std::runtime_error(error.toStdString());
}

TestBook::~TestBook()
{
    // The DataModule is released first, so its connection is closed before the database is
    // dropped.
    dm_.reset();
    if (!database_.isEmpty())
        server().drop(database_);
}
