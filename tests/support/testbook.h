#pragma once

#include <QTemporaryDir>
#include <memory>

#include "store/datamodule.h"

// A fresh delivered book in a temporary data folder, connected.
class TestBook {
public:
    TestBook();
    DataModule &dm() { return *dm_; }
    Database &db() { return dm_->db(); }
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<DataModule> dm_;
};
