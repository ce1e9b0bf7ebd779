#pragma once

#include <QString>

// The lock that lets only one program at a time open a book for writing. It
// lives beside the book (dunvell.lock in the data folder), so it holds for
// other system users and for other computers on a shared folder too. The
// operating system holds it for the process: a program that dies leaves no
// lock behind.
class BookLock {
public:
    static inline const QString FileName = QStringLiteral("dunvell.lock");

    enum class State { Free, Held, HeldElsewhere, Failed };

    explicit BookLock(QString dataFolder);
    ~BookLock();
    BookLock(const BookLock &) = delete;
    BookLock &operator=(const BookLock &) = delete;

    // Takes the lock; Held when this object has it. On HeldElsewhere holder()
    // names who has it ("user@computer, process 123").
    State acquire();
    void release();
    bool isHeld() const { return fd_ >= 0; }
    QString holder() const { return holder_; }
    QString path() const;
    QString error() const { return error_; }

private:
    QString folder_;
    QString holder_;
    QString error_;
    int fd_ = -1;
};
