#pragma once

#include <QString>
#include <functional>

class Database;
class Dialogs;
class QWidget;
struct AppContext;
struct CurrentUser;

// The services the restore asks of its surroundings; tests answer them.
struct RestoreServices {
    // The archive to restore from, starting in a folder; empty when cancelled.
    std::function<QString(const QString &start)> pickArchive;
    // The password check: the current user's against the current book, or,
    // without one (no-data mode), a login to the book being restored.
    std::function<bool(const Database &book, const CurrentUser *user)> verify;
    // Starts the program again on the restored book.
    std::function<void()> restart;
};

// "数据恢复<&R>": pick, check, show what the archive holds, ask, verify the
// password, put the data folder aside, restore and restart. True when the
// data folder was replaced.
bool runRestore(AppContext &ctx, const RestoreServices &services, QWidget *parent = nullptr);

// The real services' parts.
std::function<QString(const QString &)> archiveDialog(QWidget *parent);
bool verifyForRestore(const Database &book, const CurrentUser *user, Dialogs &dialogs, QWidget *parent);
