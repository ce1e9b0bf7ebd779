#pragma once

#include <QString>

#include "store/database.h"

// The data module: owns the connections to data.dat and sdata.dat in the data
// folder. Created once after login; closes and reopens around file work.
class DataModule {
public:
    explicit DataModule(QString dataFolder);
    ~DataModule();

    QString dataFolder() const { return folder_; }
    QString mainPath() const;   // data.dat
    QString serverPath() const; // sdata.dat

    // Connects both databases; false with error filled when one cannot open.
    bool connect(QString *error = nullptr);
    // Checkpoints and closes both, so that the files can be copied or replaced.
    void disconnect();
    bool isConnected() const { return main_.isOpen(); }

    Database &db() { return main_; }
    const Database &db() const { return main_; }
    Database &serverDb() { return server_; }

private:
    void markBook();

    QString folder_;
    Database main_;
    Database server_;
};
