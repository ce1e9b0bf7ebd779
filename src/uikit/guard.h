#pragma once

#include <QString>

#include "common/dialogs.h"
#include "store/database.h"

// Runs an action of a window; a database error is shown in the message
// window, as a Chinese sentence, instead of escaping into the event loop (its
// technical text went to the log beside the book). Returns false on error.
template <class F>
bool guarded(Dialogs &dialogs, F &&action)
{
    try {
        action();
        return true;
    } catch (const DbError &e) {
        dialogs.message(e.userText());
        return false;
    }
}
