#pragma once

#include <QTemporaryDir>
#include <memory>

#include "store/datamodule.h"

// A fresh delivered book in a temporary data folder, connected. With
// DUNVELL_TEST_ENGINE=postgres the folder names a fresh database on the
// server libpq's PG* variables point at, dropped again with the book.
class TestBook {
public:
    TestBook();
    ~TestBook();
    DataModule &dm() { return *dm_; }
    Database &db() { return dm_->db(); }
    QString folder() const { return dir_.path(); }

    // Whether test books live on PostgreSQL in this run.
    static bool onPostgres();
    // On a PostgreSQL run: the name of a new empty database on the server,
    // dropped when the test process ends.
    static QString emptyDatabase();
    // Opens db as one more connection to the book of a data folder (another
    // desk, the command line): its data.dat, or the database it names.
    static bool openAgain(Database &db, const QString &folder);

private:
    QTemporaryDir dir_;
    std::unique_ptr<DataModule> dm_;
    QString database_;
};

// Skips the test on a PostgreSQL run; for what only a book file has.
#define SKIP_ON_POSTGRES(why)                                                                                \
    do {                                                                                                     \
        if (TestBook::onPostgres())                                                                          \
            QSKIP("SQLite only: " why);                                                                      \
    } while (false)
