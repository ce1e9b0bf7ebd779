#include "maintenance/compaction.h"

#include <QAtomicInt>

#include "store/database.h"
#include "store/datamodule.h"

bool Compaction::compact(DataModule &dm, QString *error)
{
    static QAtomicInt uses;
    dm.disconnect();
    bool ok = false;
    {
        // A connection of its own, so that no cached statement of the
        // program's connections holds the file.
        Database work(QStringLiteral("compaction_%1").arg(uses.fetchAndAddRelaxed(1)));
        if (work.open(dm.mainPath(), error)) {
            try {
                work.execScript(QStringLiteral("VACUUM"));
                ok = true;
            } catch (const DbError &e) {
                if (error)
                    *error = e.message();
            }
            work.close();
        }
    }
    QString reconnectError;
    if (!dm.connect(&reconnectError)) {
        if (error)
            *error = reconnectError;
        return false;
    }
    return ok;
}
