/*
 * Provides the SQL function datevalue() and the matching C++ day number, both counted from
 * 1899-12-30 and both reading through Dates::readStored.
 */
#include "store/datevalue.h"

#include <sqlite3.h>

#include "store/dates.h"

namespace {

const QDate kSerialEpoch(1899, 12, 30);

void dateValueFn(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Example: datevalue('1900-1-1') gives 2; a NULL argument or unreadable text gives NULL.
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // A number is read as its text, so 20070305 has no separator and yields NULL.
    const unsigned char *text = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    int y, m, d;
    if (!text || !Dates::readStored(reinterpret_cast<const char *>(text), n, y, m, d)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, kSerialEpoch.daysTo(QDate(y, m, d)));
}

} // namespace

QDate parseStoredDate(const QString &text)
{
    return Dates::readStored(text);
}

qint64 dateSerial(const QDate &date)
{
    return kSerialEpoch.daysTo(date);
}

bool registerDateValue(sqlite3 *db)
{
    // Marked deterministic, so SQLite may reuse results for equal arguments and allow the function
    // in index expressions.
    return sqlite3_create_function_v2(db, "datevalue", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      dateValueFn, nullptr, nullptr, nullptr)
           == SQLITE_OK;
}
