/*
 * Copies the rows one statement reads into another statement's parameters. On SQLite it steps the
 * database's raw prepared statements directly. On PostgreSQL it reads the rows as Qt values and
 * runs the insert once per row. Source lets a Fill callback read amounts from either kind of row,
 * and Reset returns both raw statements to a reusable state on every exit, including a throw.
 */
#include "store/rowcopy.h"

#include <sqlite3.h>

#include "store/database.h"

namespace {
void bind(sqlite3_stmt *s, int index, const QVariant &v)
{
    if (v.isNull()) {
        sqlite3_bind_null(s, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    // Integers and booleans bind as 64-bit integers, doubles as doubles, and anything else as
    // UTF-8 text. SQLITE_TRANSIENT makes SQLite copy the bytes, so the local buffer can be freed
    // on return.
    case QMetaType::Bool: sqlite3_bind_int64(s, index, v.toLongLong()); return;
    case QMetaType::Double: sqlite3_bind_double(s, index, v.toDouble()); return;
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}

// Leaves a statement ready for its next use whatever happened.
struct Reset {
    sqlite3_stmt *s;
    ~Reset()
    {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};
} // namespace

Money RowCopy::Source::money(int column) const
{
    if (values_) {
        const QVariant v = values_->value(column);
        if (v.isNull())
            return Money();
        // A text amount that does not parse counts as 0. A number goes through fromDouble() and
        // may throw DbError.
        if (v.typeId() == QMetaType::QString)
            return Money::parse(v.toString()).value_or(Money());
        return Money::fromDouble(v.toDouble());
    }
    switch (sqlite3_column_type(s_, column)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return Money::fromDouble(sqlite3_column_double(s_, column));
    case SQLITE_TEXT:
        return Money::parse(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s_, column)),
                                              sqlite3_column_bytes(s_, column)))
            .value_or(Money());
    // NULL and blob columns read as 0.
    default: return Money();
    }
}

int RowCopy::copy(Database &db, const QString &select, const QVariantList &selectParams,
                  const QString &insert, const QList<int> &columns, const Fill &fill)
{
    if (db.isPostgres()) {
        int copied = 0;
        for (const QVariantList &values : db.selectValues(select, selectParams)) {
            const Source row(&values);
            QVariantList params;
            for (int i = 0; i < columns.size(); ++i)
                params << (columns[i] >= 0 ? values.value(columns[i]) : fill(i, row));
            db.exec(insert, params);
            ++copied;
        }
        return copied;
    }
    sqlite3_stmt *from = db.rawStatement(select);
    sqlite3_stmt *to = db.rawStatement(insert);
    const Reset fromDone{from}, toDone{to};
    // SQLite numbers its parameters from 1.
    for (int i = 0; i < selectParams.size(); ++i)
        bind(from, i + 1, selectParams[i]);
    int copied = 0;
    for (;;) {
        const int rc = sqlite3_step(from);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw db.rawFailure(select);
        const Source row(from);
        for (int i = 0; i < columns.size(); ++i) {
            // Binds the column's value in the storage type SQLite holds it in, so a text amount
            // stays text.
            if (columns[i] >= 0)
                sqlite3_bind_value(to, i + 1, sqlite3_column_value(from, columns[i]));
            else
                bind(to, i + 1, fill(i, row));
        }
        if (sqlite3_step(to) != SQLITE_DONE)
            throw db.rawFailure(insert);
        // Resetting after each row lets the insert run again with the next row's bindings.
        sqlite3_reset(to);
        sqlite3_clear_bindings(to);
        ++copied;
    }
    return copied;
}

qint64 RowCopy::lastInsertId(const Database &db)
{
    if (db.isPostgres())
        return db.lastInsertId();
    return sqlite3_last_insert_rowid(db.rawHandle());
}
