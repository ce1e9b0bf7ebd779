// Lays out the delivered data folder: data.dat and sdata.dat when missing (an
// existing book is never touched), interface.rez from the skin folder and
// misc.rez from the calendar folder.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "accessories/accessories.h"
#include "store/bookfactory.h"
#include "store/files.h"
#include "store/ziparchive.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("skin"), QStringLiteral("Skin folder"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Data folder"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("misc"), QStringLiteral("Calendar page folder"), QStringLiteral("dir")});
    parser.addHelpOption();
    parser.process(app);
    const QString out = parser.value(QStringLiteral("out"));
    // --out is the only option that must be given. Leaving it out gives exit code 2; any later
    // failure gives 1.
    if (out.isEmpty()) {
        std::fprintf(stderr, "mkbook: --out is required\n");
        return 2;
    }
    QString error;
    // Runs first; the archives below are written into the folder it lays out.
    if (!BookFactory::createDataFolder(out, &error)) {
        std::fprintf(stderr, "mkbook: %s\n", qPrintable(error));
        return 1;
    }
    const QString skin = parser.value(QStringLiteral("skin"));
    // Each archive is made only when its folder option is given; without --skin or --misc, that
    // archive is not written.
    if (!skin.isEmpty()) {
        const QString rez = QDir(out).filePath(Files::InterfaceArchive);
        // Packs the whole skin folder into the interface archive, protected with the password
        // Files supplies.
        if (!ZipArchive::createFromFolder(rez, Files::InterfacePassword, skin, &error)) {
            std::fprintf(stderr, "mkbook: %s\n", qPrintable(error));
            return 1;
        }
    }
    const QString misc = parser.value(QStringLiteral("misc"));
    if (!misc.isEmpty()) {
        const QString rez = QDir(out).filePath(Accessories::CalendarArchive);
        // The same packing for the calendar pages, using the name and password from Accessories.
        if (!ZipArchive::createFromFolder(rez, Accessories::CalendarPassword, misc, &error)) {
            std::fprintf(stderr, "mkbook: %s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}
