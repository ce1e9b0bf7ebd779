#pragma once

#include <QString>
#include <functional>
#include <memory>

class OnlineService;
class Program;
class Tmainform;
struct AppContext;

// The update check 3 s after the main window shows, the update offer, the
// news window (also from 帮助 "最新消息<&E>") and the updater started when the
// main window is destroyed after an update was downloaded.
void wireOnlineEntries(Program &program);

struct OnlineWiring {
    QString updateParent; // each download's private folder is made below it
    std::function<void()> endProgram;
    // Starts a program detached in a folder; the desktop's own when empty.
    std::function<bool(const QString &program, const QString &folder)> startProgram;
};
// The same on any main window; the service lives as long as the window's
// entries and its destroyed() signal need it.
std::shared_ptr<OnlineService> wireOnline(Tmainform &form, AppContext &ctx, OnlineWiring how);
