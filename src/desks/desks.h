#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Database;

// The desks working on one book at the same time: who, on which computer,
// since when. A desk shows it is alive by touching its row; one that stopped
// touching it for longer than Stale seconds (a lost connection, a killed
// program) counts as gone, and its row is cleared by the next desk that
// looks. On a book that only one desk can open, the list holds that desk.
namespace Desks {
constexpr int BeatSeconds = 30;
constexpr int StaleSeconds = 90;

struct Desk {
    qint64 id = 0;
    QString staffNo;
    QString staffName;
    QString computer;
    QString program; // "dunvell" or "dunvell-cli"
    QDateTime since; // UTC
    QDateTime seen;  // UTC
};

// The book's own clock (UTC): the server's on PostgreSQL, so that desks
// whose computers' clocks disagree still agree who is alive; this
// computer's on a file book, which only desks on this computer open.
QDateTime bookTime(const Database &db);

// Creates the desks' tables when the book has none.
void ensureSchema(Database &db);

// Registers this desk. The same user on the same computer works only once:
// a second start there is refused with the reason. The desk's id otherwise.
// takeOver: an entry of the same user, computer and program is taken to be
// this program's own from before a crash (where a lock elsewhere makes sure
// that no other such program runs) and replaced instead of refused.
std::optional<qint64> begin(Database &db, const Desk &desk, const QDateTime &now, QString *refusal,
                            bool takeOver = false);
// Shows that the desk is alive; false when its row was cleared meanwhile
// (it is registered again then, under a new id written to id).
bool beat(Database &db, qint64 &id, const Desk &desk, const QDateTime &now);
// Logout or a closed program: the desk leaves the list and gives up a hold.
void end(Database &db, qint64 id);

// The other desks alive now.
QList<Desk> others(const Database &db, qint64 self, const QDateTime &now);
// "张三在前台电脑上登录中…", one line per desk.
QString working(const QList<Desk> &desks);

// Work that runs alone (closes, undo, rebuild, compaction, restore, opening
// balances): the refusal naming who is still working, or nothing.
std::optional<QString> refuseWhileOthersWork(const Database &db, qint64 self, const QDateTime &now,
                                             const QString &work);

// A close holds postings off at every desk while it runs. take() refuses
// (with the reason) when another desk holds the book; release() gives it
// back. A hold of a desk that is gone counts for nothing.
std::optional<QString> take(Database &db, qint64 self, const QString &work, const QDateTime &now);
void release(Database &db, qint64 self);
// Inside a posting's transaction: the reason it cannot be written now, or
// nothing. A desk's own hold does not stop its own work.
std::optional<QString> postingRefusal(const Database &db, qint64 self, const QDateTime &now);
} // namespace Desks
