#include "store/datevalue.h"

#include <sqlite3.h>

namespace {

const QDate kSerialEpoch(1899, 12, 30);

// Works on the raw bytes so that the SQL function needs no QString per row.
bool parseYmd(const unsigned char *s, int n, int &y, int &m, int &d)
{
    int parts[3] = {0, 0, 0};
    int found = 0;
    int i = 0;
    while (i < n && found < 3) {
        while (i < n && (s[i] < '0' || s[i] > '9'))
            ++i;
        if (i >= n)
            break;
        int v = 0, digits = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            if (++digits > 4)
                return false;
            v = v * 10 + (s[i] - '0');
            ++i;
        }
        parts[found++] = v;
    }
    if (found < 3)
        return false;
    y = parts[0];
    m = parts[1];
    d = parts[2];
    return QDate::isValid(y, m, d);
}

void dateValueFn(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const unsigned char *text = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    int y, m, d;
    if (!text || !parseYmd(text, n, y, m, d)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, kSerialEpoch.daysTo(QDate(y, m, d)));
}

} // namespace

QDate parseStoredDate(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    int y, m, d;
    if (!parseYmd(reinterpret_cast<const unsigned char *>(bytes.constData()),
                  int(bytes.size()), y, m, d))
        return {};
    return QDate(y, m, d);
}

qint64 dateSerial(const QDate &date)
{
    return kSerialEpoch.daysTo(date);
}

bool registerDateValue(sqlite3 *db)
{
    return sqlite3_create_function_v2(db, "datevalue", 1,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      dateValueFn, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}
