/*
 * Header-only builders that the voucher tests share. They insert partners and sub-accounts into
 * the book's tables, write the opening and running cash and bank settings, and assemble Voucher
 * values from line, partner or transfer-move lists. They also read query results back as text so
 * tests can compare them. The voucher builders fill their arrays from index 0 in the order given,
 * and withPartner starts from lines and adds the partner fields on top. dump and setting only
 * read, so a test usually writes through the builders or the windows first and checks with these
 * afterwards.
 */
#pragma once

// Small builders shared by the voucher tests (header only).

#include <QStringList>
#include <initializer_list>

#include "store/database.h"
#include "store/settings.h"
#include "vouchers/voucher.h"

namespace VoucherFixture {

// Handler text stamped on every voucher built by lines and transfer, and through lines on every
// withPartner voucher.
inline const QString Handler = QStringLiteral("qorvu-超级管理员");

// One entry line given as C strings in UTF-8. The id is an int that lines() turns into text.
// remark defaults to empty, so braced initialisers may leave it out.
struct Line {
    const char *subject;
    int id;
    const char *amount;
    const char *remark = "";
};

// One transfer move from one account to another, turned into a TransferLine by transfer().
struct Move {
    const char *from;
    const char *to;
    const char *amount;
    const char *remark = "";
};

// A partner below the customer group; returns its id as text.
inline QString addPartner(Database &db, const QString &name)
{
    // The partner always goes under parentid '22' with sys '0' and pro 'customer', and the same
    // name is bound to both name columns.
    db.exec(QStringLiteral("insert into customer_wldw(单位名称,简称,parentid,sys,pro) "
                           "values(?,?,'22','0','customer')"),
            {name, name});
    // lastInsertId is read straight after the insert, so no other insert may run on db in between.
    // The id is returned as text because Voucher::partnerId is text.
    return QString::number(db.lastInsertId());
}

// A sub-account below 现金 (24) or 银行存款 (25); returns its id.
inline int addAccount(Database &db, const QString &name, int parent)
{
    // The parent id is bound as text, so 24 is passed as "24".
    db.exec(QStringLiteral("insert into customer_kjkm(科目全名,parentid,pro,sys) values(?,?,'class','0')"),
            {name, QString::number(parent)});
    return static_cast<int>(db.lastInsertId());
}

// Opening and running balances; open=true marks the book as in use.
inline void setBalances(Database &db, const QString &cash, const QString &bank, bool open = true)
{
    // Each value goes to two keys: cash to initcash and yecash, and bank to initbankmoney and
    // bankmoney. A test therefore starts with running balances equal to the opening ones.
    Settings s(db);
    s.set(QStringLiteral("initcash"), cash);
    s.set(QStringLiteral("yecash"), cash);
    s.set(QStringLiteral("initbankmoney"), bank);
    s.set(QStringLiteral("bankmoney"), bank);
    // createion is stored as the text "1" or "0", not as a bool.
    s.set(QStringLiteral("createion"), open ? QStringLiteral("1") : QStringLiteral("0"));
}

inline Voucher lines(VoucherKind kind, const QDate &date, const QString &number,
                     std::initializer_list<Line> ls)
{
    Voucher v;
    v.kind = kind;
    v.date = date;
    v.number = number;
    v.handler = Handler;
    int i = 0;
    for (const Line &l : ls)
        v.lines[i++] = VoucherLine{QString::fromUtf8(l.subject), QString::number(l.id),
                                   QString::fromUtf8(l.amount), QString::fromUtf8(l.remark)};
    return v;
}

// Same as lines() plus partner name and id, the account text and the paid amount. paid is kept as
// given and is not compared with the line total here.
inline Voucher withPartner(VoucherKind kind, const QDate &date, const QString &number,
                           const QString &partnerName, const QString &partnerId, const QString &account,
                           const QString &paid, std::initializer_list<Line> ls)
{
    Voucher v = lines(kind, date, number, ls);
    v.partnerName = partnerName;
    v.partnerId = partnerId;
    v.account = account;
    v.paidAmount = paid;
    return v;
}

// Transfer vouchers fill transfers instead of lines, and the same size precondition applies to ms.
inline Voucher transfer(const QDate &date, const QString &number, std::initializer_list<Move> ms)
{
    Voucher v;
    v.kind = VoucherKind::Transfer;
    v.date = date;
    v.number = number;
    v.handler = Handler;
    int i = 0;
    for (const Move &m : ms)
        v.transfers[i++] = TransferLine{QString::fromUtf8(m.from), QString::fromUtf8(m.to),
                                        QString::fromUtf8(m.amount), QString::fromUtf8(m.remark)};
    return v;
}

// Every row of a query as "a|b|c"; numbers as the engine returns them.
inline QStringList dump(Database &db, const QString &sql, const QVariantList &params = {})
{
    QStringList out;
    // forEach calls the lambda once per result row. The cells of a row are collected and then
    // joined with '|', so a row of 1, null and "x" becomes "1||x".
    db.forEach(sql, params, [&](const QSqlQuery &q) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) {
            // isNull is tested before the type, so a null double still becomes an empty cell
            // rather than a Money text.
            const QVariant v = q.value(i);
            // A null reads as 0 from PostgreSQL's driver and as "" from SQLite's.
            if (q.isNull(i))
                cells << QString();
            else if (v.typeId() == QMetaType::Double)
                cells << Money::fromDouble(v.toDouble()).toShortText();
            else
                cells << v.toString();
        }
        out << cells.join(u'|');
    });
    return out;
}

// Reads one key through a fresh Settings on db, so it sees whatever setBalances or posting code
// last wrote.
inline QString setting(Database &db, const QString &key)
{
    return Settings(db).text(key);
}

} // namespace VoucherFixture
