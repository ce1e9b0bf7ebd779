// Stored date texts: the one reader, on bytes and on text, and its round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "store/dates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    int y = 0, m = 0, d = 0;
    const bool ok = Dates::readStored(bytes, qsizetype(size), y, m, d);
    const QString text = QString::fromUtf8(bytes, qsizetype(size));
    Dates::separatorOf(text);
    const QDate date = Dates::readStored(text);
    if (ok && QString::fromUtf8(bytes, qsizetype(size)).toUtf8() == QByteArray(bytes, qsizetype(size))) {
        // Valid UTF-8: both forms of the reader agree.
        if (date != QDate(y, m, d))
            std::abort();
    }
    if (date.isValid()) {
        if (date.year() < 1 || Dates::readStored(Dates::toText(date)) != date)
            std::abort();
        Dates::titleText(date);
    }
    return 0;
}
