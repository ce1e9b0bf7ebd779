// The stored voucher grid: decoding any text, and encoding what was decoded,
// must be safe and stable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vouchers/vouchergrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = text.indexOf(QChar(0));
    const QString grid = cut < 0 ? text : text.left(cut);
    const QString ids = cut < 0 ? QString() : text.mid(cut + 1);

    const VoucherLines lines = VoucherGrid::decode(grid, ids);
    const QString encoded = VoucherGrid::encodeData(lines);
    const QString encodedIds = VoucherGrid::encodeIds(lines);
    // What was encoded once comes back the same.
    const VoucherLines again = VoucherGrid::decode(encoded, encodedIds);
    if (VoucherGrid::encodeData(again) != encoded || VoucherGrid::encodeIds(again) != encodedIds)
        std::abort();
    VoucherGrid::total(lines);

    const TransferLines moves = VoucherGrid::decodeTransfers(grid);
    const QString encodedMoves = VoucherGrid::encodeTransfers(moves);
    if (VoucherGrid::encodeTransfers(VoucherGrid::decodeTransfers(encodedMoves)) != encodedMoves)
        std::abort();
    VoucherGrid::transferTotal(moves);
    return 0;
}
