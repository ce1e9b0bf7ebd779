#pragma once

#include <QString>

class Database;

namespace Cli {
// Opens the book the data folder holds (data.dat) or names (a PostgreSQL
// book); false with the reason, in Chinese, otherwise.
bool openBook(Database &db, const QString &data, QString *why);

// The command's place in the list of desks while it works on a server book,
// so that a close at a window waits for it or names it. The user of the
// system and the process make the entry its own; nothing on a file book,
// which the window's lock keeps to one program.
class CliDesk {
public:
    explicit CliDesk(Database &db);
    ~CliDesk();
    CliDesk(const CliDesk &) = delete;
    CliDesk &operator=(const CliDesk &) = delete;

private:
    Database &db_;
    qint64 id_ = 0;
};
} // namespace Cli
