/*
 * Runs the backup and restore commands and records each finished one in the book's audit log.
 * Backup reads its plan from the book on a short-lived connection, checks the target folder, then
 * writes the archive with Backup::make. Restore takes the book lock, refuses a server book while
 * other desks work, stages and checks the archive, shows its summary, asks for confirmation unless
 * --yes, and only then applies it. logEntry runs last in both, after the work is done, so its
 * failure is reported but never changes the exit code.
 */
#include <QAtomicInt>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

#include "audit/audit.h"
#include "cli/cli.h"
#include "cli/clibook.h"
#include "desks/desks.h"
#include "store/dates.h"
#include "maintenance/backup.h"
#include "maintenance/restore.h"
#include "store/booklocation.h"
#include "store/booklock.h"
#include "store/database.h"
#include "store/dblog.h"
#include "store/files.h"

namespace {
// A counter makes each call's connection name unique in the process, e.g. cli_backup_0 then
// cli_backup_1, so the plan read and the later log entry never reuse one name.
QString connectionName()
{
    static QAtomicInt n;
    return QStringLiteral("cli_backup_%1").arg(n.fetchAndAddRelaxed(1));
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The log entry a backup or a restore leaves in the book. The work is done
// by then; a book that cannot take the entry (busy, read-only) is said so.
void logEntry(const QString &data, const QString &kind, const QString &object, const QString &detail)
{
    // A fresh connection, so the entry goes into whatever book the folder holds at this moment.
    Database db(connectionName());
    QString why;
    try {
        if (Cli::openBook(db, data, &why)) {
            Audit::record(db, kind, object, detail);
            return;
        }
        // The full reason goes to the folder's DbLog file while the user sees a short message; a
        // DbError from opening or recording shows its user text instead.
        DbLog::write(data, QStringLiteral("operation log: ") + why);
        why = QStringLiteral("无法打开帐本。");
    } catch (const DbError &e) {
        why = e.userText();
    }
    // Any failure ends here, and the callers still return Ok because the work itself succeeded.
    Cli::err(QStringLiteral("操作日志未能记录：") + why);
}
} // namespace

int Cli::backup(const QStringList &args)
{
    QCommandLineParser p;
    p.addOption({QStringLiteral("to"),
                 QStringLiteral("备份文件夹（默认为系统设置中的备份路径 backuppath）。"),
                 QStringLiteral("文件夹")});
    if (auto r = parse(p, args,
                       QStringLiteral("备份数据文件夹到 backup.bak（与程序中的“数据备份”相同的格式、"
                                      "校验和安全替换，并保留按日期命名的备份）。不提问，适合系统计划任务；"
                                      "程序窗口开着时也可以备份。结果写一行到标准输出。"),
                       {Ok, Problems, Usage, CannotOpen}))
        return *r;
    const QString data = dataFolder(p);
    Backup::Plan plan;
    {
        // This block ends the Database's scope before the archive is made; only the plan is
        // carried out of it.
        Database db(connectionName());
        QString why;
        if (!Cli::openBook(db, data, &why)) {
            DbLog::write(data, QStringLiteral("backup: open: ") + why);
            err(QStringLiteral("备份失败：无法打开帐本：") + why);
            return CannotOpen;
        }
        try {
            plan = Backup::plan(db);
        } catch (const DbError &e) {
            err(QStringLiteral("备份失败：无法读取设置。") + e.userText());
            return CannotOpen;
        }
    }
    // --to overrides the planned folder and is made absolute against the current directory.
    const QString folder = p.isSet(QStringLiteral("to"))
                               ? Backup::withSeparator(QDir(p.value(QStringLiteral("to"))).absolutePath())
                               : plan.folder;
    // An unset folder is Usage because --to is the remedy; a missing folder or one inside the data
    // folder is Problems.
    switch (Backup::checkFolder(folder, data)) {
    case Backup::FolderState::Ok: break;
    case Backup::FolderState::Empty:
        err(QStringLiteral("备份失败：没有设置备份文件夹，请用 --to 指定。"));
        return Usage;
    case Backup::FolderState::Missing:
        err(QStringLiteral("备份失败：备份数据路径无效，请重新指定一个有效目录。（%1）").arg(native(folder)));
        return Problems;
    case Backup::FolderState::InsideData:
        err(QStringLiteral("备份失败：备份文件夹不能在数据文件夹之内。（%1）").arg(native(folder)));
        return Problems;
    }
    Backup::Options o;
    o.dataFolder = data;
    o.folder = folder;
    o.compressChoice = plan.compressChoice;
    o.kept = plan.kept;
    // done() clears the bar before any result is printed, so the message starts on a clean line.
    Progress bar(QStringLiteral("备份"));
    o.progress = bar.callback();
    const Backup::Result result = Backup::make(o);
    bar.done();
    if (!result.ok) {
        err(QStringLiteral("备份失败：") + result.error);
        return Problems;
    }
    logEntry(data, Audit::Kind::Backup, result.archive,
             result.dated.isEmpty() ? QStringLiteral("备份完成")
                                    : QStringLiteral("备份完成，另存 ") + result.dated);
    out(QStringLiteral("备份完成：%1").arg(native(result.archive)));
    return Ok;
}

// apply is reached only after the lock, the desk check, staging and confirmation have all passed;
// each earlier stop returns its own exit code.
int Cli::restore(const QStringList &args)
{
    QCommandLineParser p;
    p.addOption({QStringLiteral("yes"), QStringLiteral("不提问，直接恢复。")});
    p.addPositionalArgument(QStringLiteral("备份文件"),
                            QStringLiteral("本程序做的备份（backup.bak 或按日期命名的备份）。"));
    if (auto r = parse(
            p, args,
            QStringLiteral("用备份文件恢复数据文件夹（与程序中的“数据恢复”相同的检查）：先检查备份的密码、"
                           "内容和数据库，再把现在的数据文件夹移到旁边保存，放入恢复的数据。"
                           "程序窗口开着时拒绝恢复。没有 --yes 时在终端上提问，不在终端上则不恢复。"),
            {Ok, Problems, Usage, InUse, NotConfirmed}))
        return *r;
    if (p.positionalArguments().size() != 1) {
        err(QStringLiteral("请给出一个备份文件。用 --help 查看用法。"));
        return Usage;
    }
    const QString archive = QFileInfo(p.positionalArguments().first()).absoluteFilePath();
    const QString data = dataFolder(p);

    // Only an existing data folder is locked; the lock object stays in scope to the end of the
    // function, across staging and apply.
    BookLock lock(data);
    if (QFileInfo(data).isDir()) {
        switch (lock.acquire()) {
        case BookLock::State::Held:
        case BookLock::State::Free: break;
        case BookLock::State::HeldElsewhere:
            err(QStringLiteral("恢复失败：帐本 %1 正被 Dunvell流水帐 使用%2，请先关闭程序。")
                    .arg(native(QDir(data).filePath(Files::MainBook)),
                         lock.holder().isEmpty() ? QString() : QStringLiteral("（%1）").arg(lock.holder())));
            return InUse;
        case BookLock::State::Failed:
            DbLog::write(data, QStringLiteral("restore: lock: ") + lock.error());
            err(QStringLiteral("恢复失败：无法在 %1 建立锁文件。").arg(native(data)));
            return Problems;
        }
    }

    // A book on a server may have desks at work elsewhere; a restore runs alone.
    if (BookLocation::of(data) == BookLocation::Kind::Postgres) {
        // This command begins no desk, so desk id 0 is passed, the same value CliDesk keeps when
        // it holds no entry.
        Database db(connectionName());
        QString why;
        if (!Cli::openBook(db, data, &why)) {
            DbLog::write(data, QStringLiteral("restore: open: ") + why);
            err(QStringLiteral("恢复失败：无法打开帐本：") + why);
            return Problems;
        }
        try {
            Desks::ensureSchema(db);
            if (const auto refusal =
                    Desks::refuseWhileOthersWork(db, 0, Desks::bookTime(db), QStringLiteral("数据恢复"))) {
                err(QStringLiteral("恢复失败：") + *refusal);
                return InUse;
            }
        } catch (const DbError &e) {
            err(QStringLiteral("恢复失败：") + e.userText());
            return Problems;
        }
    }

    Progress bar(QStringLiteral("检查备份"));
    Restore::Staged staged(archive, data, bar.callback());
    bar.done();
    if (!staged.ok()) {
        err(QStringLiteral("恢复失败：") + staged.error());
        return Problems;
    }
    const Restore::Summary &s = staged.summary();
    // The summary and the question go to standard error, leaving standard output for the single
    // result line.
    err(QStringLiteral("备份文件：%1").arg(native(archive)));
    err(QStringLiteral("备份时间：%1").arg(s.archived.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    err(QStringLiteral("公司名称：%1").arg(s.companyName));
    err(QStringLiteral("单据数量：%1").arg(s.vouchers));
    err(QStringLiteral("最后单据日期：%1")
            .arg(s.lastVoucher.isValid() ? Dates::toText(s.lastVoucher) : QStringLiteral("无")));
    if (!p.isSet(QStringLiteral("yes"))) {
        // Without --yes and with no terminal on standard input nothing can confirm, so the command
        // stops with NotConfirmed instead of reading.
        if (isatty(STDIN_FILENO) != 1) {
            err(QStringLiteral("没有恢复：需要确认，请加 --yes。"));
            return NotConfirmed;
        }
        err(QStringLiteral("确定要用这个备份恢复数据吗？现在的数据将另外保存。[y/N] "));
        QTextStream in(stdin);
        // Only y or yes, in any case and trimmed, confirms; an empty line or end of input
        // declines, as the [y/N] prompt shows.
        const QString answer = in.readLine().trimmed().toLower();
        if (answer != u"y" && answer != u"yes") {
            err(QStringLiteral("没有恢复。"));
            return NotConfirmed;
        }
    }
    QString why;
    const QString aside = staged.apply(&why);
    // apply returns the folder the old data was moved to; an empty result with a reason is a
    // failure, while an empty result without one is still success, reported with no saved folder.
    if (aside.isEmpty() && !why.isEmpty()) {
        err(QStringLiteral("恢复失败：") + why);
        return Problems;
    }
    // The restored book gets the entry: its own log is the one that goes on.
    logEntry(data, Audit::Kind::Restore, archive,
             aside.isEmpty() ? QStringLiteral("恢复完成")
                             : QStringLiteral("恢复完成，原数据保存在 ") + aside);
    out(aside.isEmpty()
            ? QStringLiteral("恢复完成：%1").arg(native(archive))
            : QStringLiteral("恢复完成：%1；原来的数据保存在 %2").arg(native(archive), native(aside)));
    return Ok;
}
