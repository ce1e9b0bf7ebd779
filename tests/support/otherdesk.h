#pragma once

#include <QDate>

#include "store/database.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "vouchers/postingengine.h"
#include "vouchers/reversalengine.h"

// Vouchers ready to post, of the super user (the delivered book's handler).
namespace TestVouchers {
// Cash paid for the rent (房租), amount in yuan as typed.
inline Voucher rentPaid(QDate date, const QString &number, const QString &amount)
{
    Voucher v;
    v.kind = VoucherKind::CashExpense;
    v.date = date;
    v.number = number;
    v.handler = QStringLiteral("qorvu-超级管理员");
    v.lines[0] = VoucherLine{QStringLiteral("房租"), QStringLiteral("50"), amount, {}};
    return v;
}
// A sale (销售收入) to the partner, paid in cash as far as `paid` says.
inline Voucher saleTo(QDate date, const QString &number, const QString &partner, int partnerId,
                      const QString &amount, const QString &paid = QStringLiteral("0"))
{
    Voucher v;
    v.kind = VoucherKind::Income;
    v.date = date;
    v.number = number;
    v.handler = QStringLiteral("qorvu-超级管理员");
    v.partnerName = partner;
    v.partnerId = QString::number(partnerId);
    v.account = QStringLiteral("现金");
    v.paidAmount = paid;
    v.lines[0] = VoucherLine{QStringLiteral("销售收入"), QStringLiteral("40"), amount, {}};
    return v;
}
} // namespace TestVouchers

// Another desk on a test book: a connection of its own, as another copy of
// the program (or the command line) has, posting and reversing there.
class OtherDesk {
public:
    OtherDesk(const QString &folder, QDate today) : db_(connectionName()), today_(today)
    {
        opened_ = TestBook::openAgain(db_, folder);
    }
    ~OtherDesk() { db_.close(); }
    bool isOpen() const { return opened_; }
    Database &db() { return db_; }

    OkOutcome post(const Voucher &v) { return PostingEngine(db_, dialogs, today_).post(v).outcome; }
    qint64 reverse(qint64 key) { return ReversalEngine(db_, dialogs, today_).reverse(key); }

    FakeDialogs dialogs;

private:
    static QString connectionName()
    {
        static int n = 0;
        return QStringLiteral("other_desk_%1").arg(++n);
    }
    Database db_;
    QDate today_;
    bool opened_ = false;
};
