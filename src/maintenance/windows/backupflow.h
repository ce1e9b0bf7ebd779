#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "maintenance/backup.h"
#include "maintenance/windows/tfmseldir.h"

struct AppContext;

// The questions around a backup: a folder that is missing asks for another.
class BackupFlow {
public:
    BackupFlow(AppContext &ctx, FolderChooser chooser);

    // backuppath when it names a usable folder; otherwise "备份数据路径无效，
    // 请重新指定一个有效目录。" and the folder chooser, until a usable folder
    // is chosen. Nothing when the chooser is cancelled.
    std::optional<QString> folder();
    // Makes the archive there and stores the folder in backuppath.
    Backup::Result make(const QString &folder, const std::function<void(int)> &progress);

    static inline const QString InvalidFolder = QStringLiteral("备份数据路径无效，请重新指定一个有效目录。");
    static inline const QString InsideData =
        QStringLiteral("备份目录不能在数据目录之内，请重新指定一个目录。");
    static inline const QString Succeeded = QStringLiteral("数据备份成功");
    static QString failed(const Backup::Result &r) { return QStringLiteral("备份失败：") + r.error; }

    // The time stamped on the archive; tests replace it.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

private:
    AppContext &ctx_;
    FolderChooser chooser_;
};
