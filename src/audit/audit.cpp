/*
 * Keeps the operation log: an append-only table in which each entry's hash covers its fields and
 * the previous entry's hash. ensureTable creates the table and its update/delete guards when they
 * are missing. record() reads the newest hash and inserts the next entry in one transaction.
 * check() walks the chain in key order, and also compares the newest key with the book's key
 * counter to find entries deleted from the end. The clock and the session user are function-local
 * statics that setClock and setCurrentUser replace.
 */
#include "audit/audit.h"

#include <QCryptographicHash>
#include <QSqlQuery>

#include "store/database.h"

namespace {
// The clock is a replaceable function object; by default it gives the current local date and time.
std::function<QDateTime()> &auditClock()
{
    static std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    return now;
}

// Updating or deleting an entry is refused by the book itself; what the
// sqlite3 tool can still do with the guards dropped, the chain shows.
const char *const Schema[] = {
    "create table if not exists customer_czrz (编号 INTEGER PRIMARY KEY AUTOINCREMENT,"
    " itime TEXT, czy TEXT, kind TEXT, object TEXT, detail TEXT, prevhash TEXT, hash TEXT)",
    "create trigger if not exists customer_czrz_noupdate before update on customer_czrz"
    " begin select raise(abort, '操作日志不允许修改'); end",
    "create trigger if not exists customer_czrz_nodelete before delete on customer_czrz"
    " begin select raise(abort, '操作日志不允许删除'); end",
};
// The same guards on PostgreSQL: one trigger function raising the same words.
const char *const PgSchema[] = {
    "create table if not exists customer_czrz (编号 INTEGER PRIMARY KEY AUTOINCREMENT,"
    " itime TEXT, czy TEXT, kind TEXT, object TEXT, detail TEXT, prevhash TEXT, hash TEXT)",
    "create or replace function customer_czrz_guard() returns trigger language plpgsql as $f$"
    " begin if tg_op = 'UPDATE' then raise exception '操作日志不允许修改'; end if;"
    " raise exception '操作日志不允许删除'; end $f$",
    "create or replace trigger customer_czrz_noupdate before update on customer_czrz"
    " for each row execute function customer_czrz_guard()",
    "create or replace trigger customer_czrz_nodelete before delete on customer_czrz"
    " for each row execute function customer_czrz_guard()",
};
} // namespace

QStringList Audit::Kind::all()
{
    return {Posting,    DraftSave,    DraftDelete, Reversal,   Subject,           Account, Partner,
            Staff,      RightsChange, Setting,     Backup,     Restore,           Login,   LoginFailed,
            MonthClose, YearClose,    Rebuild,     Compaction, BankReconciliation};
}

// Counts what exists. On SQLite this is the table and both trigger names, looked up in
// sqlite_master; on PostgreSQL it is the two triggers plus 1 when the table exists. Example: a
// table with one trigger dropped gives 2, so the statements run again. The "if not exists" or "or
// replace" forms keep the rows already there.
void Audit::ensureTable(Database &db)
{
    // A restore may have put back a book made before the log, so the look-up
    // runs every time; it reads the schema table only.
    const Row guards = db.selectOne(
        db.isPostgres()
            ? QStringLiteral(
                "select (select count(*) from pg_trigger where tgrelid=to_regclass('customer_czrz')"
                " and tgname in ('customer_czrz_noupdate','customer_czrz_nodelete'))"
                " + (case when to_regclass('customer_czrz') is null then 0 else 1 end) as n")
            : QStringLiteral("select count(*) as n from sqlite_master where name in"
                             " ('customer_czrz','customer_czrz_noupdate','customer_czrz_nodelete')"));
    // The count is 3 only when the table and both guards are all present.
    if (guards.integer(QStringLiteral("n")) == 3)
        return;
    // All the creating statements run inside a single db.transaction.
    db.transaction([&] {
        if (db.isPostgres()) {
            for (const char *sql : PgSchema)
                db.exec(QString::fromUtf8(sql));
            // This return leaves only the lambda, skipping the SQLite statements on PostgreSQL.
            return;
        }
        for (const char *sql : Schema)
            db.exec(QString::fromUtf8(sql));
    });
}

QString Audit::hashOf(const QString &previousHash, const QString &time, const QString &user,
                      const QString &kind, const QString &object, const QString &detail)
{
    // check() starts from an empty previous hash, so the first entry's chain link is the empty
    // string.
    QCryptographicHash h(QCryptographicHash::Sha256);
    // Unit separators keep "ab"+"c" apart from "a"+"bc".
    for (const QString &part : {previousHash, time, user, kind, object, detail}) {
        h.addData(part.toUtf8());
        h.addData(QByteArrayView("\x1f", 1));
    }
    // The result is the SHA-256 digest as 64 lowercase hex characters.
    return QString::fromLatin1(h.result().toHex());
}

namespace {
void append(Database &db, const QString &user, const QString &kind, const QString &object,
            const QString &beforeAfter)
{
    // The newest entry by key is the chain's tail; the value read here becomes the new entry's
    // prevhash, and check() expects the first entry's prevhash to be empty.
    const Row last =
        db.selectOne(QStringLiteral("select hash from customer_czrz order by 编号 desc limit 1"));
    const QString previous = last.text(QStringLiteral("hash"));
    // Stamps have one-second resolution in a fixed format, which AuditLog relies on to compare
    // them as text.
    const QString time = auditClock()().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    db.exec(QStringLiteral("insert into customer_czrz(itime,czy,kind,object,detail,prevhash,hash)"
                           " values(?,?,?,?,?,?,?)"),
            {time, user, kind, object, beforeAfter, previous,
             Audit::hashOf(previous, time, user, kind, object, beforeAfter)});
}
} // namespace

void Audit::record(Database &db, const QString &user, const QString &kind, const QString &object,
                   const QString &beforeAfter)
{
    // The read of the tail hash and the insert happen in one transaction, so the new entry links
    // to the hash that was current when it was written.
    db.transaction([&] {
        // A book made before the log (a restored one, say) gets it with its
        // first entry.
        if (!db.hasTable(QStringLiteral("customer_czrz")))
            ensureTable(db);
        append(db, user, kind, object, beforeAfter);
    });
}

Audit::ChainCheck Audit::check(const Database &db)
{
    return check(db.handle());
}

Audit::ChainCheck Audit::check(QSqlDatabase db)
{
    ChainCheck result;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The driver name picks the PostgreSQL or the SQLite form of each query.
    const bool pg = db.driverName() == u"QPSQL";
    // A book without the log returns an empty result: 0 entries and firstBroken 0, which reads as
    // whole.
    if (!q.exec(
            pg ? QStringLiteral("select 1 where to_regclass('customer_czrz') is not null")
               : QStringLiteral("select 1 from sqlite_master where type='table' and name='customer_czrz'"))
        || !q.next())
        return result;
    QString previous;
    qint64 newest = 0;
    q.exec(QStringLiteral(
        "select 编号,itime,czy,kind,object,detail,prevhash,hash from customer_czrz order by 编号"));
    while (q.next()) {
        // Every row is counted and newest advances even after a break, so entries is the full
        // count and newest is the last key.
        ++result.entries;
        newest = q.value(0).toLongLong();
        if (result.firstBroken)
            continue;
        auto t = [&](int i) { return q.value(i).toString(); };
        const QString expected = hashOf(previous, t(1), t(2), t(3), t(4), t(5));
        // Two tests apply. Example: editing entry 5's detail breaks its own hash, so firstBroken
        // is 5. Deleting entry 5 leaves entry 6's prevhash unequal to entry 4's hash, so
        // firstBroken is 6.
        if (t(6) != previous || t(7) != expected)
            result.firstBroken = newest;
        previous = t(7);
    }
    // The newest entries have no successor whose link could break; the
    // book's own count of the numbers handed out tells that they are gone.
    // On PostgreSQL the key's sequence keeps that count (null before the first).
    q.prepare(
        pg ? QStringLiteral("select pg_sequence_last_value(cast(pg_get_serial_sequence(?, ?) as regclass))")
           : QStringLiteral("select seq from sqlite_sequence where name=? and ?<>''"));
    q.addBindValue(QStringLiteral("customer_czrz"));
    q.addBindValue(QStringLiteral("编号"));
    // Only a chain that is whole so far is checked this way. Example: keys 1 to 10 all verify but
    // the counter says 12, so firstBroken becomes 11 and newestMissing is set.
    if (q.exec() && q.next() && !result.firstBroken && q.value(0).toLongLong() > newest) {
        result.firstBroken = newest + 1;
        result.newestMissing = true;
    }
    return result;
}

namespace {
QString &sessionUser()
{
    // The user is empty until setCurrentUser is called, so entries recorded earlier through the
    // short record() carry an empty user.
    static QString user;
    return user;
}
} // namespace

void Audit::setCurrentUser(const QString &user)
{
    sessionUser() = user;
}

QString Audit::currentUser()
{
    return sessionUser();
}

void Audit::record(Database &db, const QString &kind, const QString &object, const QString &beforeAfter)
{
    record(db, sessionUser(), kind, object, beforeAfter);
}

void Audit::setClock(std::function<QDateTime()> now)
{
    auditClock() = std::move(now);
}
