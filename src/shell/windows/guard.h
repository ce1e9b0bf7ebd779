#pragma once

#include <QString>

#include "common/dialogs.h"
#include "store/database.h"

// Runs an action of a window; a database error is shown in the message
// window instead of escaping into the event loop. Returns false on error.
template <class F>
bool guarded(Dialogs &dialogs, F &&action)
{
    try {
        action();
        return true;
    } catch (const DbError &e) {
        dialogs.message(QStringLiteral("数据库错误：") + e.message());
        return false;
    }
}
