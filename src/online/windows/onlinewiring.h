#pragma once

class Program;

// The update check 3 s after the main window shows, the update offer, the
// news window (also from 帮助 "最新消息<&E>") and the updater started when the
// main window is destroyed after an update was downloaded.
void wireOnlineEntries(Program &program);
