/*
 * Gives the backup window a folder and a backup: folder() starts from the stored setting and,
 * while Backup::checkFolder rejects it, explains why and asks the chooser for another; make() runs
 * Backup::run on the open book and turns a DbError into a failed result.
 */
#include "maintenance/windows/backupflow.h"

#include "common/dialogs.h"
#include "context/appcontext.h"
#include "store/database.h"
#include "store/datamodule.h"

BackupFlow::BackupFlow(AppContext &ctx, FolderChooser chooser) : ctx_(ctx), chooser_(std::move(chooser)) {}

std::optional<QString> BackupFlow::folder()
{
    QString folder = Backup::plan(ctx_.db()).folder;
    const QString data = ctx_.dm->dataFolder();
    // Repeats until a folder passes; an empty choice or no chooser cancels with nullopt, and the
    // chosen folder is not saved to the setting here.
    for (;;) {
        const Backup::FolderState state = Backup::checkFolder(folder, data);
        if (state == Backup::FolderState::Ok)
            return Backup::withSeparator(folder);
        // An empty setting is no folder at all, not the root.
        ctx_.dialogs->message(state == Backup::FolderState::InsideData ? InsideData : InvalidFolder);
        const QString chosen = chooser_ ? chooser_(folder) : QString();
        if (chosen.isEmpty())
            return std::nullopt;
        folder = Backup::withSeparator(chosen);
    }
}

Backup::Result BackupFlow::make(const QString &folder, const std::function<void(int)> &progress)
{
    Backup::Result r;
    try {
        r = Backup::run(ctx_.db(), ctx_.dm->dataFolder(), folder, progress, now());
    } catch (const DbError &e) {
        // The technical text is in the log already.
        r.ok = false;
        r.error = e.userText();
    }
    return r;
}
