#pragma once

#include <QString>

class Database;

// The main window's two search boxes. Each returns what the window should do
// next; opening the voucher or the partner window is the caller's job.
namespace QuickSearch {

enum class Outcome {
    EmptyField, // take the focus and show `hint` as a balloon at the field
    NotFound,   // show `message`
    Found,
};

struct VoucherResult {
    Outcome outcome = Outcome::NotFound;
    QString hint;
    QString message;
    QString kind; // 单据类型 of the first row: 收入单, 现金支出, 往来支出, 提现转帐
    qint64 voucherId = 0; // 编号 of that row in customer_lc
};

struct PartnerResult {
    Outcome outcome = Outcome::NotFound;
    QString hint;
    QString message;
    QString parentId;    // the row's parentid as stored ("mother" at the top)
    int groupNodeId = 0; // tree node to select: the parent group, or the root marker
    int partnerId = 0;
};

inline constexpr int RootNodeId = 9999999;

inline const QString VoucherEmptyHint = QStringLiteral("  单据编号不能为空  ");
inline const QString VoucherNotFound = QStringLiteral("没有找到对应的单据");
inline const QString PartnerEmptyHint = QStringLiteral("  编号不能为空  ");
inline const QString PartnerNotFound = QStringLiteral("没有找到相应的往来单位");

// Both fields show typed letters as capitals; the search uses the same text.
QString fieldText(const QString &typed);

VoucherResult findVoucher(const Database &db, const QString &typedNumber);
PartnerResult findPartner(const Database &db, const QString &typedCode);

} // namespace QuickSearch
