#pragma once

#include <QString>

struct AppContext;
class Program;

// Work that runs alone on the book: false, after saying who is still
// working, while other desks are on it.
bool aloneOnTheBook(AppContext &ctx, const QString &work);

// Holds postings off at the other desks while a close runs; says why and
// holds nothing when another desk holds the book already.
class PostingHold {
public:
    PostingHold(AppContext &ctx, const QString &work);
    ~PostingHold();
    PostingHold(const PostingHold &) = delete;
    PostingHold &operator=(const PostingHold &) = delete;
    bool taken() const { return taken_; }

private:
    AppContext &ctx_;
    bool taken_ = false;
};

// The desk registers once the book is open and leaves at logout and exit.
void wireDesk(Program &program);
