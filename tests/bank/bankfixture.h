#pragma once

// A small bank book and three statements shaped as different banks export
// them (header only).

#include <QByteArray>
#include <QDate>
#include <QString>

#include "bank/bankschema.h"
#include "bank/statementfile.h"
#include "bank/statementstore.h"
#include "support/fakedialogs.h"
#include "vouchers/postingengine.h"
#include "vouchers/voucherfixture.h"

namespace BankFixture {

inline BankAccount bank()
{
    return BankAccount{MoneyAccountNames::BankId, MoneyAccountNames::Bank, 0};
}

inline QDate nov(int day)
{
    return QDate(2026, 11, day);
}

// Posts a voucher; fails the test's check when it does not post.
inline bool post(Database &db, const Voucher &v)
{
    FakeDialogs dialogs;
    PostingEngine engine(db, dialogs, v.date);
    return engine.post(v).outcome == OkOutcome::Posted;
}

inline bool income(Database &db, const QString &partnerId, int day, const char *number, const char *amount,
                   const QString &account = MoneyAccountNames::Bank)
{
    using namespace VoucherFixture;
    return post(db, withPartner(VoucherKind::Income, nov(day), QString::fromLatin1(number),
                                QStringLiteral("甲公司"), partnerId, account, QString::fromLatin1(amount),
                                {{"销售收入", 40, amount}}));
}

inline bool payment(Database &db, const QString &partnerId, int day, const char *number, const char *amount,
                    const QString &account = MoneyAccountNames::Bank)
{
    using namespace VoucherFixture;
    return post(db, withPartner(VoucherKind::PartnerPayment, nov(day), QString::fromLatin1(number),
                                QStringLiteral("甲公司"), partnerId, account, QString::fromLatin1(amount),
                                {{"采购支出", 48, amount}}));
}

// A bank charge paid from the account.
inline bool charge(Database &db, int day, const char *number, const char *amount,
                   const QString &account = MoneyAccountNames::Bank)
{
    using namespace VoucherFixture;
    Voucher v =
        lines(VoucherKind::CashExpense, nov(day), QString::fromLatin1(number), {{"银行手续费", 57, amount}});
    v.account = account;
    return post(db, v);
}

// The same month three ways. Shape A: UTF-8 with a byte-order mark, commas,
// one signed amount column, ISO dates, oldest first.
inline QByteArray shapeA()
{
    return QByteArray("\xEF\xBB\xBF")
           + QStringLiteral("交易日期,交易金额,账户余额,对方户名,交易流水号,摘要\r\n"
                            "2026-11-02,5000.00,15000.00,甲公司,T001,货款\r\n"
                            "2026-11-06,-1200.00,13800.00,甲公司,T002,采购付款\r\n"
                            "2026-11-20,12.34,13812.34,,T003,结息\r\n"
                            "2026-11-25,-25.00,13787.34,,T004,手续费\r\n")
                 .toUtf8();
}

// Shape B: GBK, a preamble above the headings, separate debit and credit
// columns, compact dates, thousands separators, newest first.
inline QByteArray shapeB()
{
    return StatementFile::encodeGbk(
        QStringLiteral("账号：6222 0000 1111\n"
                       "币种：人民币\n"
                       "记账日期,摘要,借方发生额,贷方发生额,余额,对方户名,凭证号\n"
                       "20261125,手续费,25.00,,\"13,787.34\",,T004\n"
                       "20261120,结息,,12.34,\"13,812.34\",,T003\n"
                       "20261106,采购付款,\"1,200.00\",,\"13,800.00\",甲公司,T002\n"
                       "20261102,货款,,\"5,000.00\",\"15,000.00\",甲公司,T001\n"));
}

// Shape C: UTF-8 without a mark, semicolons, slashed dates, money in and
// out as 收入/支出, quoted cells holding the delimiter.
inline QByteArray shapeC()
{
    return QStringLiteral("日期;用途;收入;支出;余额;对方;流水号\n"
                          "2026/11/2;\"货款;第一批\";5000;;15000;甲公司;T001\n"
                          "2026/11/6;采购付款;;1200;13800;甲公司;T002\n"
                          "2026/11/20;结息;12.34;;13812.34;;T003\n"
                          "2026/11/25;手续费;;25;13787.34;;T004\n")
        .toUtf8();
}

} // namespace BankFixture
