#pragma once

#include "context/appcontext.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"

// A fresh book with scripted dialogs and an empty state, wired into the
// context that windows are handed.
struct BookContext {
    TestBook book;
    FakeDialogs dialogs;
    AppState state;
    AppContext ctx;
    BookContext()
    {
        ctx.dm = &book.dm();
        ctx.dialogs = &dialogs;
        ctx.state = &state;
    }
    BookContext(const BookContext &) = delete;
    BookContext &operator=(const BookContext &) = delete;
};
