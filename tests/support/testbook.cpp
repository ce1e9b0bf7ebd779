#include "support/testbook.h"

#include <QFile>
#include <QStandardPaths>
#include <stdexcept>

#include "store/bookfactory.h"
#include "vouchers/bankaccounts.h"

namespace {
// The delivered book is built once per test process and copied for each test.
QString templateFolder()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        QString error;
        if (!BookFactory::createDataFolder(dir.path(), &error))
            throw std::runtime_error(error.toStdString());
        made = true;
    }
    return dir.path();
}
} // namespace

TestBook::TestBook()
{
    const QString from = templateFolder();
    for (const char *f : {"data.dat", "sdata.dat"})
        QFile::copy(from + u'/' + QLatin1String(f), dir_.path() + u'/' + QLatin1String(f));
    dm_ = std::make_unique<DataModule>(dir_.path());
    dm_->setUpgrade([](Database &db) { BankAccounts::ensureSchema(db); });
    QString error;
    if (!dm_->connect(&error))
        throw std::runtime_error(error.toStdString());
}
