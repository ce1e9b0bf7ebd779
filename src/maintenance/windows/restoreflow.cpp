/*
 * Restores the data folder from a backup archive through steps that can each end the restore: pick
 * an archive, stage and check it, confirm its summary, verify a password, then replace the data
 * folder. The data module is disconnected around the replacement. Afterwards it reconnects only to
 * log the restore, or to return to the open book when the replacement fails. RestoreServices
 * supplies the archive dialog, the password check and the restart, so each can be answered without
 * windows.
 */
#include "maintenance/windows/restoreflow.h"

#include <QDebug>
#include "audit/audit.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>

#include "store/dates.h"
#include "common/dialogs.h"
#include "maintenance/backup.h"
#include "maintenance/restore.h"
#include "context/appcontext.h"
#include "uikit/guard.h"
#include "store/datamodule.h"
#include "users/windows/tfmlogin.h"
#include "users/windows/tfmpwver.h"

namespace {
// The confirmation text. A missing last-voucher date shows as the no-data word rather than as an
// invalid date.
QStringList summaryLines(const QString &archive, const Restore::Summary &s)
{
    return {QStringLiteral("确定要用以下备份恢复数据吗？"),
            QStringLiteral("备份文件：") + QDir::toNativeSeparators(archive),
            QStringLiteral("备份时间：") + s.archived.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            QStringLiteral("公司名称：") + s.companyName,
            QStringLiteral("单据数量：") + QString::number(s.vouchers),
            QStringLiteral("最后单据日期：")
                + (s.lastVoucher.isValid() ? Dates::toText(s.lastVoucher) : QStringLiteral("无")),
            QStringLiteral("现在的数据将另外保存，恢复后程序会重新启动。")};
}

// Starts the archive dialog in the configured backup folder when a book is connected and that
// folder exists. Otherwise, or when reading the plan yields nothing, it starts in the home folder.
QString startFolder(AppContext &ctx)
{
    if (ctx.dm && ctx.dm->isConnected()) {
        QString folder;
        guarded(*ctx.dialogs, [&] { folder = Backup::plan(ctx.db()).folder; });
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}
} // namespace

std::function<QString(const QString &)> archiveDialog(QWidget *parent)
{
    // Held as a QPointer, so a parent destroyed before the dialog opens leaves a null owner rather
    // than a dangling one.
    QPointer<QWidget> owner(parent);
    return [owner](const QString &start) {
        return QFileDialog::getOpenFileName(owner, QStringLiteral("选择备份文件"), start,
                                            QStringLiteral("备份文件 (*.bak);;所有文件 (*)"));
    };
}

bool verifyForRestore(const Database &book, const CurrentUser *user, Dialogs &dialogs, QWidget *parent)
{
    if (user)
        return verifyPassword(book, dialogs, *user, parent);
    // No one is logged in: whoever restores must be a user of those books.
    Tfmlogin login(&book, dialogs, parent);
    return login.run() && login.user().has_value();
}

bool runRestore(AppContext &ctx, const RestoreServices &services, QWidget *parent)
{
    Dialogs &dialogs = *ctx.dialogs;
    const QString archive = services.pickArchive ? services.pickArchive(startFolder(ctx)) : QString();
    if (archive.isEmpty())
        return false;

    QProgressDialog progress(QStringLiteral("正在检查备份文件，请稍侯..."), QString(), 0, 100, parent);
    progress.setWindowTitle(QStringLiteral("数据恢复"));
    // A check that finishes within 300 ms never shows the progress dialog.
    progress.setMinimumDuration(300);
    progress.setWindowModality(Qt::WindowModal);
    Restore::Staged staged(archive, ctx.dm->dataFolder(), [&](int p) { progress.setValue(p); });
    // The staging is finished by the time its constructor returns, so the progress dialog is
    // closed before any message appears.
    progress.reset();
    if (!staged.ok()) {
        dialogs.message(staged.error());
        return false;
    }
    if (!dialogs.confirm(summaryLines(archive, staged.summary())))
        return false;

    const bool connected = ctx.dm->isConnected();
    // A user counts as logged in only when a book is connected and the program is not in no-data
    // mode. Otherwise the password is checked against the staged archive's own main book.
    const bool hasUser = connected && ctx.state && !ctx.state->noDataMode;
    if (hasUser) {
        if (!services.verify || !services.verify(ctx.db(), &ctx.state->user))
            return false;
    } else {
        static QAtomicInt n;
        // A counter gives each attempt its own connection name (restore_login_0, restore_login_1
        // and so on), so a later restore never reuses an earlier name.
        Database book(QStringLiteral("restore_login_%1").arg(n.fetchAndAddRelaxed(1)));
        if (!book.open(staged.mainBook()))
            return false;
        const bool ok = services.verify && services.verify(book, nullptr);
        book.close();
        if (!ok)
            return false;
    }

    // The current book is released before its folder is set aside.
    ctx.dm->disconnect();
    QString error;
    const QString aside = staged.apply(&error);
    // Failure means an empty aside together with an error. An empty aside without an error counts
    // as success with nothing set aside.
    if (aside.isEmpty() && !error.isEmpty()) {
        if (connected)
            ctx.dm->connect();
        dialogs.message(QStringLiteral("数据恢复失败：") + error);
        return false;
    }
    // The restored book gets the entry: its own log is the one that goes on.
    try {
        // A failed log entry only produces a warning: the data is already replaced, so the restore
        // still reports success and restarts.
        if (ctx.dm->connect())
            Audit::record(ctx.db(), Audit::Kind::Restore, archive,
                          aside.isEmpty() ? QStringLiteral("恢复完成")
                                          : QStringLiteral("恢复完成，原数据保存在 ") + aside);
        ctx.dm->disconnect();
    } catch (const DbError &e) {
        qWarning() << "operation log:" << e.message();
    }
    QStringList done{QStringLiteral("数据恢复完成，程序将重新启动。")};
    if (!aside.isEmpty())
        done << QStringLiteral("原来的数据保存在：") + QDir::toNativeSeparators(aside);
    dialogs.message(done.join(u'\n'));
    if (services.restart)
        services.restart();
    return true;
}
