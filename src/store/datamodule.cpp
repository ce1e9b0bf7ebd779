#include "store/datamodule.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>

namespace {
QString uniqueName(const char *what)
{
    static QAtomicInt counter;
    return QStringLiteral("dm_%1_%2").arg(QLatin1String(what)).arg(counter.fetchAndAddRelaxed(1));
}
} // namespace

DataModule::DataModule(QString dataFolder)
    : folder_(std::move(dataFolder)), main_(uniqueName("main")), server_(uniqueName("server"))
{
}

DataModule::~DataModule()
{
    disconnect();
}

QString DataModule::defaultDataFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
}

QString DataModule::mainPath() const
{
    return QDir(folder_).filePath(QStringLiteral("data.dat"));
}

QString DataModule::serverPath() const
{
    return QDir(folder_).filePath(QStringLiteral("sdata.dat"));
}

bool DataModule::connect(QString *error)
{
    // Both or neither: a half-connected module would pass isConnected().
    if (main_.open(mainPath(), error) && server_.open(serverPath(), error))
        return true;
    disconnect();
    return false;
}

void DataModule::disconnect()
{
    main_.close();
    server_.close();
}
