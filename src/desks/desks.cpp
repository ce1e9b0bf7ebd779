/*
 * Keeps the customer_desks table of registered desks and the single-row customer_deskhold table
 * through which one desk can hold postings off at the others. Every time is stored as a UTC text
 * stamp in one fixed layout, so liveness is a string comparison: a desk counts as alive while its
 * seen stamp is at or after now minus StaleSeconds. begin() inserts a row and returns its id,
 * beat() refreshes seen or re-inserts a row that was purged, and end() drops the row together with
 * any hold it owned. ensureSchema() creates both tables and the one hold row that take(),
 * release() and postingRefusal() read and write.
 */
#include "desks/desks.h"

#include <QTimeZone>

#include "store/database.h"

namespace {
// Fixed-width and zero-padded, so stamps sort and compare as text in time order; the seen >= ? and
// seen < ? queries depend on that, and bookTime() asks PostgreSQL for the same layout.
const QString Stamp = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

QString stamp(const QDateTime &t)
{
    // Converted to UTC first so stamps written from different time zones compare; anything finer
    // than seconds is dropped.
    return t.toUTC().toString(Stamp);
}

// Text that does not match the layout, such as an empty column, gives an invalid QDateTime.
QDateTime fromStamp(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, Stamp);
    t.setTimeSpec(Qt::UTC);
    return t;
}

// The liveness cut-off: with StaleSeconds 90 and now 12:00:00 UTC it is 11:58:30, so a desk last
// seen at 11:58:29 counts as gone.
QString staleBefore(const QDateTime &now)
{
    return stamp(now.addSecs(-Desks::StaleSeconds));
}

Desks::Desk deskOf(const Row &r)
{
    Desks::Desk d;
    d.id = r.integer(QStringLiteral("id"));
    d.staffNo = r.text(QStringLiteral("staffno"));
    d.staffName = r.text(QStringLiteral("staffname"));
    d.computer = r.text(QStringLiteral("computer"));
    d.program = r.text(QStringLiteral("program"));
    d.since = fromStamp(r.text(QStringLiteral("since")));
    d.seen = fromStamp(r.text(QStringLiteral("seen")));
    return d;
}

// Shared by every select whose rows go to deskOf(), which reads exactly these names.
const QString Columns = QStringLiteral("id, staffno, staffname, computer, program, since, seen");

// A row that exists but lies before the cut-off counts as gone here even though nothing has
// deleted it yet.
std::optional<Desks::Desk> liveDesk(const Database &db, qint64 id, const QDateTime &now)
{
    const Row r =
        db.selectOne(QStringLiteral("select %1 from customer_desks where id = ? and seen >= ?").arg(Columns),
                     {id, staleBefore(now)});
    if (r.isNull())
        return std::nullopt;
    return deskOf(r);
}

// Falls back to the staff number when no name is stored and to a fixed phrase when the computer is
// empty; used at the start of refusal texts.
QString who(const Desks::Desk &d)
{
    const QString name = d.staffName.isEmpty() ? d.staffNo : d.staffName;
    return name + QStringLiteral("在") + (d.computer.isEmpty() ? QStringLiteral("另一台电脑") : d.computer);
}

// The desk that holds the book for work that runs alone, when alive and
// not this one.
std::optional<std::pair<Desks::Desk, QString>> heldByOther(const Database &db, qint64 self,
                                                           const QDateTime &now)
{
    // A book without the hold table has nothing held.
    if (!db.hasTable(QStringLiteral("customer_deskhold")))
        return std::nullopt;
    const Row hold =
        db.selectOne(QStringLiteral("select deskid, work from customer_deskhold where hold = 1"));
    // A null deskid is the free state left by end() or release().
    if (hold.isNull() || hold.value(QStringLiteral("deskid")).isNull())
        return std::nullopt;
    const qint64 holder = hold.integer(QStringLiteral("deskid"));
    if (holder == self)
        return std::nullopt;
    // A holder whose row is stale or deleted counts for nothing, so a desk that crashed mid-close
    // blocks others for at most StaleSeconds.
    const std::optional<Desks::Desk> d = liveDesk(db, holder, now);
    if (!d)
        return std::nullopt;
    return std::make_pair(*d, hold.text(QStringLiteral("work")));
}
} // namespace

// On PostgreSQL the server formats clock_timestamp(), which is the current time even inside a long
// transaction, in UTC and in the Stamp layout so fromStamp() can read it; if that text does not
// parse, the local UTC clock is the fallback.
QDateTime Desks::bookTime(const Database &db)
{
    if (!db.isPostgres())
        return QDateTime::currentDateTimeUtc();
    const QDateTime t = fromStamp(
        db
            .selectOne(QStringLiteral(
                "select to_char(clock_timestamp() at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS') as t"))
            .text(QStringLiteral("t")));
    return t.isValid() ? t : QDateTime::currentDateTimeUtc();
}

// Returns at once when both tables exist; otherwise creates whichever is missing in one
// transaction, and seeds hold = 1 only together with creating its table.
void Desks::ensureSchema(Database &db)
{
    if (db.hasTable(QStringLiteral("customer_desks")) && db.hasTable(QStringLiteral("customer_deskhold")))
        return;
    db.transaction([&] {
        if (!db.hasTable(QStringLiteral("customer_desks")))
            db.exec(QStringLiteral("CREATE TABLE customer_desks (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                   "staffno TEXT, staffname TEXT, computer TEXT, program TEXT, since TEXT, "
                                   "seen TEXT)"));
        if (!db.hasTable(QStringLiteral("customer_deskhold"))) {
            db.exec(QStringLiteral("CREATE TABLE customer_deskhold (hold INTEGER PRIMARY KEY, deskid "
                                   "INTEGER, work TEXT, since TEXT)"));
            // The one row stays for good: a close updates it, a posting reads it.
            db.exec(QStringLiteral("insert into customer_deskhold(hold) values(1)"));
        }
    });
}

std::optional<qint64> Desks::begin(Database &db, const Desk &desk, const QDateTime &now, QString *refusal,
                                   bool takeOver)
{
    std::optional<qint64> id;
    db.transaction([&] {
        // Purging first means a row left by a program that died more than StaleSeconds ago cannot
        // cause the refusal below.
        db.exec(QStringLiteral("delete from customer_desks where seen < ?"), {staleBefore(now)});
        // Windows count once per user and computer; the command line may run beside them.
        if (takeOver)
            db.exec(QStringLiteral(
                        "delete from customer_desks where staffno = ? and computer = ? and program = ?"),
                    {desk.staffNo, desk.computer, desk.program});
        // Only this exact program value skips the check; any other, including the default, is
        // compared on staffno, computer and program together.
        if (desk.program != u"dunvell-cli") {
            const Row same =
                db.selectOne(QStringLiteral("select %1 from customer_desks where staffno = ? and "
                                            "computer = ? and program = ?")
                                 .arg(Columns),
                             {desk.staffNo, desk.computer, desk.program});
            if (!same.isNull()) {
                if (refusal)
                    *refusal =
                        QStringLiteral("%1已在%2上登录，同一用户在同一台电脑上只能登录一次。"
                                       "（程序若是异常退出的，请一分半钟后再试。）")
                            .arg(desk.staffName.isEmpty() ? desk.staffNo : desk.staffName, desk.computer);
                // Leaving the lambda here leaves id empty, which tells the caller of the refusal;
                // the text is written only when a pointer was given.
                return;
            }
        }
        db.exec(
            QStringLiteral("insert into customer_desks(staffno, staffname, computer, program, since, seen) "
                           "values(?,?,?,?,?,?)"),
            {desk.staffNo, desk.staffName, desk.computer, desk.program, stamp(now), stamp(now)});
        // Read right after the insert, inside the same transaction, so it names this row.
        id = db.lastInsertId();
    });
    return id;
}

bool Desks::beat(Database &db, qint64 &id, const Desk &desk, const QDateTime &now)
{
    // exec returns the rows changed; one changed row means the desk is still registered. Zero
    // means another desk's begin() purged it as stale.
    if (db.exec(QStringLiteral("update customer_desks set seen = ? where id = ?"), {stamp(now), id}) > 0)
        return true;
    // Cleared as gone while this desk could not reach the book: back in.
    db.transaction([&] {
        db.exec(
            QStringLiteral("insert into customer_desks(staffno, staffname, computer, program, since, seen) "
                           "values(?,?,?,?,?,?)"),
            {desk.staffNo, desk.staffName, desk.computer, desk.program,
             stamp(desk.since.isValid() ? desk.since : now), stamp(now)});
        id = db.lastInsertId();
    });
    return false;
}

void Desks::end(Database &db, qint64 id)
{
    db.transaction([&] {
        // The hold is freed only when this desk owns it, in the same transaction as the row's
        // removal.
        db.exec(QStringLiteral("update customer_deskhold set deskid = null, work = null, since = null "
                               "where hold = 1 and deskid = ?"),
                {id});
        db.exec(QStringLiteral("delete from customer_desks where id = ?"), {id});
    });
}

QList<Desks::Desk> Desks::others(const Database &db, qint64 self, const QDateTime &now)
{
    QList<Desk> out;
    // Rows before the cut-off are skipped here but not deleted.
    for (const Row &r :
         db.select(QStringLiteral("select %1 from customer_desks where id <> ? and seen >= ? order by id")
                       .arg(Columns),
                   {self, staleBefore(now)}))
        out << deskOf(r);
    return out;
}

QString Desks::working(const QList<Desk> &desks)
{
    QStringList lines;
    for (const Desk &d : desks)
        lines << who(d) + QStringLiteral("上登录中…");
    // An empty list gives an empty string; no trailing newline.
    return lines.join(u'\n');
}

std::optional<QString> Desks::refuseWhileOthersWork(const Database &db, qint64 self, const QDateTime &now,
                                                    const QString &work)
{
    const QList<Desk> busy = others(db, self, now);
    if (busy.isEmpty())
        return std::nullopt;
    // The working lines followed by one line saying this work waits until every other computer has
    // left.
    return working(busy) + QStringLiteral("\n%1只能在其他电脑都退出后进行。").arg(work);
}

std::optional<QString> Desks::take(Database &db, qint64 self, const QString &work, const QDateTime &now)
{
    std::optional<QString> refusal;
    // The check and the claim share one transaction. The update overwrites whatever the row held,
    // which includes a hold left by a gone desk or by self.
    db.transaction([&] {
        if (const auto held = heldByOther(db, self, now)) {
            refusal =
                who(held->first) + QStringLiteral("上正在") + held->second + QStringLiteral("，请稍后再试。");
            return;
        }
        db.exec(QStringLiteral("update customer_deskhold set deskid = ?, work = ?, since = ? where hold = 1"),
                {self, work, stamp(now)});
    });
    return refusal;
}

void Desks::release(Database &db, qint64 self)
{
    // Clears only a hold self owns, so a hold another desk has since taken stays in place.
    db.exec(QStringLiteral("update customer_deskhold set deskid = null, work = null, since = null "
                           "where hold = 1 and deskid = ?"),
            {self});
}

std::optional<QString> Desks::postingRefusal(const Database &db, qint64 self, const QDateTime &now)
{
    // Read-only, meant for the caller's posting transaction; same test as take(), with a wording
    // that names postings.
    const auto held = heldByOther(db, self, now);
    if (!held)
        return std::nullopt;
    return who(held->first) + QStringLiteral("上正在") + held->second
           + QStringLiteral("，这段时间不能过帐，请稍后再试。");
}
