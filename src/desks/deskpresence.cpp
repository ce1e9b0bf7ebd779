#include "desks/deskpresence.h"

#include <QSysInfo>

#include "store/database.h"
#include "store/dberror.h"

DeskPresence::DeskPresence(Book book, Clock clock, QObject *parent)
    : QObject(parent), book_(std::move(book)), clock_(std::move(clock))
{
    connect(&timer_, &QTimer::timeout, this, &DeskPresence::beat);
}

DeskPresence::~DeskPresence()
{
    end();
}

std::optional<QString> DeskPresence::begin(const QString &staffNo, const QString &staffName,
                                           const QString &program)
{
    end();
    Database *db = book_();
    if (!db)
        return std::nullopt;
    desk_ = Desks::Desk{0, staffNo, staffName, QSysInfo::machineHostName(), program, clock_(), {}};
    QString refusal;
    Desks::ensureSchema(*db);
    // A file book is opened by one program of a folder at a time (its lock
    // file), so an entry like this one is its own, left by a crash.
    const std::optional<qint64> id =
        Desks::begin(*db, desk_, clock_(), &refusal, db->engine() == Engine::Sqlite);
    if (!id)
        return refusal;
    id_ = *id;
    timer_.start(Desks::BeatSeconds * 1000);
    return std::nullopt;
}

void DeskPresence::end()
{
    timer_.stop();
    if (id_ == 0)
        return;
    if (Database *db = book_()) {
        try {
            Desks::end(*db, id_);
        } catch (const DbError &) {
            // A lost book: the desk counts as gone once its beat is old.
        }
    }
    id_ = 0;
}

void DeskPresence::beat()
{
    Database *db = book_();
    if (!db || id_ == 0)
        return;
    try {
        Desks::beat(*db, id_, desk_, clock_());
    } catch (const DbError &) {
        // Tried again at the next beat.
    }
}
