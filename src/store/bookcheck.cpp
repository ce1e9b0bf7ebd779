#include "store/bookcheck.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include "store/bookprobe.h"

namespace {
using BookCheck::Result;
using BookCheck::State;

Result fail(State state, QString detail)
{
    Result r;
    r.state = state;
    r.detail = std::move(detail);
    return r;
}

// An engine error: a damaged file, or a disk that cannot serve it now.
State stateOf(int code)
{
    // Masking off the extended bits maps, for example, SQLITE_CORRUPT_VTAB (267, which is 11 plus
    // 1<<8) to SQLITE_CORRUPT (11). Every other code, including I/O and full-disk errors, counts
    // as Unreadable.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? State::Damaged : State::Unreadable;
}

// The first column of every row of sql, or an error text and its state.
bool column(sqlite3 *db, const char *sql, QStringList &out, QString &error, State &state)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            // A NULL value becomes an empty string rather than being skipped, so out keeps one
            // entry per row.
            out << QString::fromUtf8(text ? text : "");
        }
    }
    // rc holds either the prepare error or the last step result, and only SQLITE_DONE means every
    // row was read. sqlite3_finalize accepts a null statement, so a failed prepare is finalized
    // without harm.
    if (rc != SQLITE_DONE) {
        state = stateOf(sqlite3_extended_errcode(db));
        error = QStringLiteral("%1 (%2): %3")
                    .arg(QString::fromUtf8(sql))
                    .arg(sqlite3_extended_errcode(db))
                    .arg(QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_finalize(stmt);
        return false;
    }
    sqlite3_finalize(stmt);
    return true;
}
} // namespace

QStringList BookCheck::coreTables()
{
    return {QStringLiteral("setting"),
            QStringLiteral("customer_coinfo"),
            QStringLiteral("customer_members"),
            QStringLiteral("customer_qx"),
            QStringLiteral("customer_kjkm"),
            QStringLiteral("customer_wldw"),
            QStringLiteral("customer_lc"),
            QStringLiteral("customer_cg"),
            QStringLiteral("customer_lsz_total"),
            QStringLiteral("customer_lsz_xj"),
            QStringLiteral("customer_lsz_bank"),
            QStringLiteral("customer_lsz_wlfx"),
            QStringLiteral("customer_yjlist")};
}

BookCheck::Result BookCheck::inspect(const QString &path)
{
    const QFileInfo info(path);
    // The header through SQLite too: the book may be open in this process.
    const BookProbe::Result probe = BookProbe::probe(path);
    switch (probe.kind) {
    case BookProbe::Kind::Missing: return fail(State::Missing, QStringLiteral("no file"));
    case BookProbe::Kind::Empty: return fail(State::NotABook, probe.detail);
    case BookProbe::Kind::Unreadable:
        return fail(State::ReadOnly, QStringLiteral("cannot read: ") + probe.detail);
    case BookProbe::Kind::Foreign:
        // A foreign file shorter than 100 bytes cannot hold a SQLite header, so it is reported as
        // not a book. A longer one is reported as damaged.
        return fail(probe.size < 100 ? State::NotABook : State::Damaged, probe.detail);
    case BookProbe::Kind::Database: break;
    }

    sqlite3 *db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // The open is read-only, so nothing is written. SQLite can hand back a handle even when the
    // open fails, so the error text is read from that handle before it is closed.
    if (const int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        rc != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return fail(stateOf(rc), QStringLiteral("open: ") + error);
    }
    Result result;
    QString error;
    State state = State::Damaged;
    QStringList values;
    if (!column(db, "pragma application_id", values, error, state)) {
        result = fail(state, error);
    } else if (const int id = values.value(0).toInt(); id != 0 && id != ApplicationId) {
        result = fail(State::NotABook, QStringLiteral("application_id %1").arg(id));
    } else {
        result.marked = id == ApplicationId;
        QStringList tables;
        if (!column(db, "select name from sqlite_master where type='table'", tables, error, state)) {
            result = fail(state, error);
        } else {
            QStringList missing;
            for (const QString &t : coreTables())
                if (!tables.contains(t, Qt::CaseInsensitive))
                    missing << t;
            // An unmarked file that has none of the 13 core tables is someone else's database. A
            // marked book that lacks all of them, or any book that lacks only some, is Damaged.
            if (missing.size() == coreTables().size() && !result.marked)
                result = fail(State::NotABook, QStringLiteral("none of the book's tables"));
            else if (!missing.isEmpty())
                result = fail(State::Damaged, QStringLiteral("missing tables: ") + missing.join(u','));
            else {
                QStringList check;
                // A passing quick_check returns exactly one row, "ok". Any other rows describe
                // problems, and the first ten of them go into detail.
                if (!column(db, "pragma quick_check", check, error, state))
                    result = fail(state, error);
                else if (check != QStringList{QStringLiteral("ok")})
                    result = fail(State::Damaged, QStringLiteral("quick_check: ")
                                                      + check.mid(0, 10).join(QStringLiteral("; ")));
            }
        }
    }
    // Every branch above sets result instead of returning, so the handle is closed on every path.
    sqlite3_close(db);
    if (result.state != State::Ok)
        return result;

    // Intact: can it be written? The folder too, for the write-ahead log.
    const QFileInfo folder(info.absolutePath());
    // For example, a writable data.dat inside a read-only folder gives ReadOnly with the detail
    // "folder not writable".
    if (!info.isWritable() || !folder.isWritable())
        return fail(State::ReadOnly, info.isWritable() ? QStringLiteral("folder not writable")
                                                       : QStringLiteral("file not writable"));
    return result;
}

QString BookCheck::message(const Result &result, const QString &file)
{
    switch (result.state) {
    case State::Ok: return {};
    case State::Missing:
        return QStringLiteral("数据文件%1丢失，程序无法正常运行。"
                              "请在程序启动后恢复备份数据或者请求技术支持协助。")
            .arg(file);
    case State::NotABook:
        return QStringLiteral("数据文件%1不是Dunvell流水帐的帐本，程序没有打开也没有改动它。"
                              "请在程序启动后恢复备份数据或者请求技术支持协助。")
            .arg(file);
    case State::Damaged:
        return QStringLiteral("数据文件%1已经损坏，为保护其中的数据，程序没有打开也没有改动它。"
                              "请在程序启动后恢复备份数据或者请求技术支持协助。")
            .arg(file);
    case State::Unreadable:
        return QStringLiteral("无法读取数据文件%1（磁盘已满或者读写出错），程序无法正常启动。"
                              "请检查磁盘空间后重新启动程序，数据文件没有被改动。")
            .arg(file);
    case State::ReadOnly:
        return QStringLiteral("数据文件%1或者它所在的文件夹不能写入（只读或者没有权限），"
                              "程序无法保存数据。请检查文件和文件夹的权限后重新启动程序。")
            .arg(file);
    }
    // This is reached only by a value outside the enum's listed states.
    return {};
}
