#pragma once

#include <QDate>
#include <QRandomGenerator>
#include <QString>

#include "store/database.h"
#include "store/settings.h"
#include "vouchers/voucher.h"

// What a desk posts in the concurrency test and benchmark: an income from
// the partner into cash or a cash expense, of a random amount. The number is
// left to the caller.
inline Voucher deskVoucher(QRandomGenerator &rng, const QDate &day, bool income, const QString &partner)
{
    Voucher v;
    v.kind = income ? VoucherKind::Income : VoucherKind::CashExpense;
    v.date = day;
    v.handler = QStringLiteral("qorvu-超级管理员");
    const QString amount = QString::number(rng.bounded(1, 100000) / 100.0, 'f', 2);
    if (income) {
        v.partnerId = partner;
        v.partnerName = QStringLiteral("甲公司");
        v.account = QStringLiteral("现金");
        v.paidAmount = amount;
        v.lines[0] = VoucherLine{QStringLiteral("销售收入"), QStringLiteral("40"), amount, {}};
    } else {
        v.lines[0] = VoucherLine{QStringLiteral("房租"), QStringLiteral("50"), amount, {}};
    }
    return v;
}

// A book the desks can post on at once: the partner 甲公司 (its id returned)
// and a cash balance large enough that no payment is refused for want of it.
inline QString prepareDeskBook(Database &db, const QString &cash = QStringLiteral("10000000"))
{
    db.exec(QStringLiteral("insert into customer_wldw(单位名称,简称,parentid,sys,pro) "
                           "values('甲公司','JGS','22','0','customer')"));
    const QString partner = QString::number(db.lastInsertId());
    Settings s(db);
    s.set(QStringLiteral("createion"), QStringLiteral("1"));
    s.set(QStringLiteral("initcash"), cash);
    s.set(QStringLiteral("yecash"), cash);
    return partner;
}
