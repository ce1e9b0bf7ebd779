#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "common/dialogs.h"
#include "store/money.h"
#include "vouchers/voucher.h"

// The grid as stored text and the line commands of the voucher windows.
namespace VoucherGrid {
inline const QChar FieldMark = QChar(0x2191); // ↑
inline const QChar LineMark = QChar(0x2193);  // ↓
inline const QChar IdMark = u'|';

// `d_data`: for every used row "subject↑amount↑remark↓". `d_id`: "id|" each.
QString encodeData(const VoucherLines &lines);
QString encodeIds(const VoucherLines &lines);
// `d_data` of a transfer: "from↑to↑amount↑remark↓" for every complete row.
QString encodeTransfers(const TransferLines &lines);
// Lines packed from row 0; ids by position. Surplus pieces are ignored.
VoucherLines decode(const QString &data, const QString &ids);
TransferLines decodeTransfers(const QString &data);
// Every stored line split into its fields, however many of either.
QList<QStringList> split(const QString &data);

// Nothing is escaped in the stored text: a cell holding a mark would split
// its line when read back. The windows drop the marks from what is typed
// or pasted; posting and draft saving refuse them, whoever the caller.
QString withoutMarks(QString cell);
// Why the voucher's grid cannot be stored: "第n行…" for the first row with
// a cell holding ↑ or ↓, or a subject id holding "|"; empty when it can.
QString markProblem(const Voucher &voucher);

// The grid total of the income, cash expense and partner payment windows.
// A used row whose amount is not a number (empty included) gives its row
// index in badRow and no total: the window shows "金额格式不正确", empties
// that cell and keeps the previous total.
struct TotalResult {
    std::optional<Money> total;
    int badRow = -1;
};
TotalResult total(const VoucherLines &lines);
// The windows' recalculation: on an amount that is not a number it shows
// TotalError, empties that cell and returns false, the total left as it was.
bool recalculate(VoucherLines &lines, Money &total, Dialogs &dialogs);
// The total the windows show: it always matches the cells. An empty amount
// counts as nothing (posting refuses it later); a text that is not a number
// is emptied and its row (the first such) given in badRow, so that the window
// says so once.
TotalResult shownTotal(VoucherLines &lines);
// The transfer total: complete rows with an amount; an empty amount or one
// that is not a number counts as nothing.
Money transferTotal(const TransferLines &lines);
// "合计金额： " + the total with two decimals.
QString totalCaption(Money total);

// An amount cell after editing: a text with "." is cut to two decimals and
// given back as the number's shortest text ("12.50" -> "12.5", "1.239" ->
// "1.23"); another number stays as typed. Nothing when it is not a number:
// the window shows AmountCellError and empties the cell.
std::optional<QString> normalizeAmountCell(const QString &text);
inline const QString AmountCellError = QStringLiteral("单价或金额格式不正确");
inline const QString TotalError = QStringLiteral("金额格式不正确");

// Puts a chosen subject into the selected row when that row is used (its
// line is replaced), otherwise into the first empty row. Writes the name,
// the id, amount "0" and an empty remark. Returns the row, -1 when full.
int placeSubject(VoucherLines &lines, int selectedRow, const QString &name, const QString &id);
// Clears the row and moves every later line (with its id) up one place.
void removeLine(VoucherLines &lines, int row);
void removeTransferLine(TransferLines &lines, int row);
// Number of used rows (the transfer: complete rows).
int usedCount(const VoucherLines &lines);
int completeCount(const TransferLines &lines);
} // namespace VoucherGrid
