// Amount texts: parsing, the two-decimal cut, texts and capitals.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/amounts.h"
#include "store/dberror.h"
#include "store/money.h"
#include "vouchers/vouchergrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto m = Money::parse(text)) {
        if (!Money::inRange(m->fen()))
            std::abort();
        // Every text the program writes reads back to the same amount.
        if (Money::parse(m->toShortText()) != m || Money::parse(m->toTwoDecimals()) != m)
            std::abort();
        // And a double keeps it exactly: that is what the book stores.
        if (Money::fromDouble(m->toDouble()) != *m)
            std::abort();
        if (Amounts::capitals(m->abs()).isEmpty())
            std::abort();
    }
    Money::isOutOfRangeText(text);
    Amounts::twoDecimalCutText(text);
    VoucherGrid::normalizeAmountCell(text);
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (ok) {
        Amounts::twoDecimalCut(d);
        Amounts::shortText(d);
        try {
            Amounts::capitals(Money::fromDouble(d).abs());
        } catch (const DbError &) {
            // Beyond what a book holds: an error, never a wrong amount.
        }
    }
    if (size >= 8) {
        // Capitals and texts of any fen value whatever its origin.
        qint64 fen;
        std::memcpy(&fen, data, sizeof fen);
        const Money m = Money::fromFen(fen);
        Amounts::capitals(m);
        m.toShortText();
        m.toTwoDecimals();
    }
    return 0;
}
