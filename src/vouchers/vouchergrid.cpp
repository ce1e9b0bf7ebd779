/*
 * Converts voucher grids to and from the stored mark-separated text and carries out the windows'
 * line edits. The encoders write only used or complete rows, so decoding packs lines from row 0
 * and pairs ids with them by position. markProblem has to pass before encoding, because a cell
 * holding a mark would split on read-back. The total helpers treat bad amounts differently: total
 * stops at the first one, shownTotal empties each one and goes on, and transferTotal ignores them.
 */
#include "vouchers/vouchergrid.h"

QString VoucherGrid::encodeData(const VoucherLines &lines)
{
    QString out;
    for (const auto &l : lines) {
        if (!l.isUsed())
            continue;
        // Example: subject 工资, amount 100 and an empty remark give 工资↑100↑↓.
        out += l.subject + FieldMark + l.amount + FieldMark + l.remark + LineMark;
    }
    return out;
}

QString VoucherGrid::encodeIds(const VoucherLines &lines)
{
    QString out;
    // Ids are written for the same rows as encodeData, which keeps the two texts aligned; an empty
    // id still leaves its | mark.
    for (const auto &l : lines)
        if (l.isUsed())
            out += l.subjectId + IdMark;
    return out;
}

QString VoucherGrid::encodeTransfers(const TransferLines &lines)
{
    QString out;
    for (const auto &l : lines) {
        if (!l.isComplete())
            continue;
        out += l.from + FieldMark + l.to + FieldMark + l.amount + FieldMark + l.remark + LineMark;
    }
    return out;
}

// A trailing mark leaves no extra line.
QList<QStringList> VoucherGrid::split(const QString &data)
{
    QStringList parts = data.split(LineMark);
    // Example: a↑1↓b↑2↓ splits into a↑1, b↑2 and an empty tail; dropping the tail leaves two
    // lines, and an empty text gives none.
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QList<QStringList> lines;
    lines.reserve(parts.size());
    for (const QString &p : std::as_const(parts))
        lines << p.split(FieldMark);
    return lines;
}

QString VoucherGrid::withoutMarks(QString cell)
{
    cell.remove(FieldMark);
    cell.remove(LineMark);
    return cell;
}

QString VoucherGrid::markProblem(const Voucher &v)
{
    auto marked = [](const QString &cell) { return cell.contains(FieldMark) || cell.contains(LineMark); };
    for (int i = 0; i < VoucherRowCount; ++i) {
        bool bad = false;
        if (v.kind == VoucherKind::Transfer) {
            const TransferLine &t = v.transfers[i];
            bad = marked(t.from) || marked(t.to) || marked(t.amount) || marked(t.remark);
        } else {
            const VoucherLine &l = v.lines[i];
            bad = marked(l.subject) || marked(l.subjectId) || marked(l.amount) || marked(l.remark);
            // Ids come from the subject table, never typed.
            if (!bad && l.subjectId.contains(IdMark))
                return QStringLiteral("第%1行的科目编号不正确").arg(i + 1);
        }
        if (bad)
            return QStringLiteral("第%1行含有特殊字符“↑”或“↓”，请删除后再保存").arg(i + 1);
    }
    return {};
}

VoucherLines VoucherGrid::decode(const QString &data, const QString &ids)
{
    VoucherLines lines;
    const QList<QStringList> rows = split(data);
    // Rows beyond the grid's fifteen are dropped; missing fields come back from value() as empty
    // strings.
    for (int i = 0; i < rows.size() && i < VoucherRowCount; ++i) {
        const QStringList &f = rows[i];
        lines[i].subject = f.value(0);
        lines[i].amount = f.value(1);
        lines[i].remark = f.value(2);
    }
    // The trailing | from encodeIds yields one extra empty piece, which only sets an empty id on
    // the row after the last one.
    const QStringList idList = ids.split(IdMark);
    for (int i = 0; i < idList.size() && i < VoucherRowCount; ++i)
        lines[i].subjectId = idList[i];
    return lines;
}

TransferLines VoucherGrid::decodeTransfers(const QString &data)
{
    TransferLines lines;
    const QList<QStringList> rows = split(data);
    for (int i = 0; i < rows.size() && i < VoucherRowCount; ++i) {
        const QStringList &f = rows[i];
        lines[i].from = f.value(0);
        lines[i].to = f.value(1);
        lines[i].amount = f.value(2);
        lines[i].remark = f.value(3);
    }
    return lines;
}

VoucherGrid::TotalResult VoucherGrid::total(const VoucherLines &lines)
{
    Money sum;
    for (int i = 0; i < VoucherRowCount; ++i) {
        if (!lines[i].isUsed())
            continue;
        const auto a = Money::parse(lines[i].amount);
        // Stops at the first used row whose amount does not parse, an empty one included, so no
        // partial sum is returned.
        if (!a)
            return {std::nullopt, i};
        sum += *a;
    }
    return {sum, -1};
}

bool VoucherGrid::recalculate(VoucherLines &lines, Money &total, Dialogs &dialogs)
{
    const TotalResult r = VoucherGrid::total(lines);
    if (!r.total) {
        dialogs.message(TotalError);
        // Only the first bad cell is emptied, and the caller's total is not assigned on this path.
        lines[r.badRow].amount.clear();
        return false;
    }
    total = *r.total;
    return true;
}

VoucherGrid::TotalResult VoucherGrid::shownTotal(VoucherLines &lines)
{
    TotalResult r{Money(), -1};
    for (int i = 0; i < VoucherRowCount; ++i) {
        VoucherLine &l = lines[i];
        // Unlike total, an empty amount is skipped here instead of failing.
        if (!l.isUsed() || l.amount.isEmpty())
            continue;
        const auto a = Money::parse(l.amount);
        if (!a) {
            // Keeps the first bad row for a single message but empties every bad cell, so the sum
            // always equals what the cells show.
            if (r.badRow < 0)
                r.badRow = i;
            l.amount.clear();
            continue;
        }
        *r.total += *a;
    }
    return r;
}

Money VoucherGrid::transferTotal(const TransferLines &lines)
{
    Money sum;
    for (const auto &l : lines)
        if (l.isComplete())
            sum += Money::parse(l.amount).value_or(Money());
    return sum;
}

QString VoucherGrid::totalCaption(Money total)
{
    return QStringLiteral("合计金额： ") + total.toTwoDecimals();
}

std::optional<QString> VoucherGrid::normalizeAmountCell(const QString &text)
{
    const auto value = Money::parse(text);
    if (!value)
        return std::nullopt;
    // A text without a point is returned unchanged once it parses; only a text with a point is
    // rewritten from the parsed value.
    if (text.contains(u'.'))
        return value->toShortText();
    return text;
}

int VoucherGrid::placeSubject(VoucherLines &lines, int selectedRow, const QString &name, const QString &id)
{
    int target = -1;
    // A used selected row is overwritten; an empty or out-of-range selection falls through to the
    // first empty row.
    if (selectedRow >= 0 && selectedRow < VoucherRowCount && lines[selectedRow].isUsed()) {
        target = selectedRow;
    } else {
        for (int i = 0; i < VoucherRowCount; ++i) {
            if (!lines[i].isUsed()) {
                target = i;
                break;
            }
        }
    }
    if (target < 0)
        return -1;
    // The amount starts as 0, so total can parse it before the user types one.
    lines[target] = VoucherLine{name, id, QStringLiteral("0"), QString()};
    return target;
}

void VoucherGrid::removeLine(VoucherLines &lines, int row)
{
    if (row < 0 || row >= VoucherRowCount)
        return;
    // Example: removing row 2 copies rows 3 to 14 onto rows 2 to 13 and resets row 14, so each
    // line keeps its own id.
    for (int i = row; i + 1 < VoucherRowCount; ++i)
        lines[i] = lines[i + 1];
    lines[VoucherRowCount - 1] = VoucherLine{};
}

void VoucherGrid::removeTransferLine(TransferLines &lines, int row)
{
    if (row < 0 || row >= VoucherRowCount)
        return;
    for (int i = row; i + 1 < VoucherRowCount; ++i)
        lines[i] = lines[i + 1];
    lines[VoucherRowCount - 1] = TransferLine{};
}

int VoucherGrid::usedCount(const VoucherLines &lines)
{
    int n = 0;
    for (const auto &l : lines)
        n += l.isUsed() ? 1 : 0;
    return n;
}

int VoucherGrid::completeCount(const TransferLines &lines)
{
    int n = 0;
    for (const auto &l : lines)
        n += l.isComplete() ? 1 : 0;
    return n;
}
