#pragma once

#include <QString>
#include <functional>

#include "store/database.h"

// The data module: owns the connections to data.dat and sdata.dat in the data
// folder, or to the PostgreSQL database the folder names (pgbook.conf), which
// holds the tables of both. Created once after login; closes and reopens
// around file work.
class DataModule {
public:
    explicit DataModule(QString dataFolder);
    ~DataModule();

    QString dataFolder() const { return folder_; }
    QString mainPath() const;   // data.dat
    QString serverPath() const; // sdata.dat

    // Brings a book made by an older program up to date at every connect;
    // the storeys above the store know what that takes.
    using Upgrade = std::function<void(Database &)>;
    void setUpgrade(Upgrade upgrade) { upgrade_ = std::move(upgrade); }

    // Connects both databases; false with error filled when one cannot open
    // or cannot be brought up to date.
    bool connect(QString *error = nullptr);
    // Checkpoints and closes both, so that the files can be copied or replaced.
    void disconnect();
    bool isConnected() const { return main_.isOpen(); }

    Database &db() { return main_; }
    const Database &db() const { return main_; }
    Database &serverDb() { return main_.isPostgres() ? main_ : server_; }
    bool isPostgres() const { return main_.isPostgres(); }

private:
    void markBook();

    QString folder_;
    Database main_;
    Database server_;
    Upgrade upgrade_;
};
