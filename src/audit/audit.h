#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <functional>
#include <QString>
#include <QStringList>

class Database;

// The operation log (操作日志): an append-only table `customer_czrz` in which
// every change to the book leaves one entry in the same transaction as the
// change. Each entry's `hash` is SHA-256 over its own fields and the previous
// entry's hash, so an entry edited or deleted outside the program breaks the
// chain at that place.
namespace Audit {

// Kinds of action, as the log shows them.
namespace Kind {
inline const QString Posting = QStringLiteral("单据过帐");
inline const QString DraftSave = QStringLiteral("保存草稿");
inline const QString DraftDelete = QStringLiteral("删除草稿");
inline const QString Reversal = QStringLiteral("红字冲销");
inline const QString Subject = QStringLiteral("收支科目");
inline const QString Account = QStringLiteral("资金帐户");
inline const QString Partner = QStringLiteral("往来单位");
inline const QString Staff = QStringLiteral("职员");
inline const QString RightsChange = QStringLiteral("权限");
inline const QString Setting = QStringLiteral("系统设置");
inline const QString Backup = QStringLiteral("数据备份");
inline const QString Restore = QStringLiteral("数据恢复");
inline const QString Login = QStringLiteral("登录");
inline const QString LoginFailed = QStringLiteral("登录失败");
inline const QString MonthClose = QStringLiteral("月结");
inline const QString YearClose = QStringLiteral("年结");
inline const QString Rebuild = QStringLiteral("系统重建");
inline const QString Compaction = QStringLiteral("数据压缩");
inline const QString BankReconciliation = QStringLiteral("银行对帐");
QStringList all();
} // namespace Kind

// Creates the table and its guards on a book made before the log, and puts
// back guards that were dropped.
void ensureTable(Database &db);

// Appends one entry inside the caller's transaction (or its own when there
// is none). beforeAfter: a short "before → after" of the values changed.
void record(Database &db, const QString &user, const QString &kind, const QString &object,
            const QString &beforeAfter);

// The user the session runs as ("number-name"), set by the login; changes
// made below the windows are recorded under it.
void setCurrentUser(const QString &user);
QString currentUser();
// record() under the current user.
void record(Database &db, const QString &kind, const QString &object, const QString &beforeAfter);

// The hash of an entry from its fields and the previous entry's hash.
QString hashOf(const QString &previousHash, const QString &time, const QString &user, const QString &kind,
               const QString &object, const QString &detail);

struct ChainCheck {
    qint64 entries = 0;
    qint64 firstBroken = 0;     // `编号` of the first entry whose link fails; 0 when whole
    bool newestMissing = false; // the entries from firstBroken on were deleted
    bool whole() const { return firstBroken == 0; }
};
ChainCheck check(const Database &db);
// The same on a connection of the caller's, read-only ones included.
ChainCheck check(QSqlDatabase db);

// The clock entries are stamped with; tests replace it.
void setClock(std::function<QDateTime()> now);
} // namespace Audit
