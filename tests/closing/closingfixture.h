#pragma once

// The small book of the closing tests: subjects four levels deep, partners
// with a receivable, a payable and a zero balance, vouchers of every kind,
// carried amounts, stock, fixed-asset movements and sales lines.

#include <QStringList>

#include "store/database.h"
#include "store/settings.h"
#include "support/fakedialogs.h"
#include "vouchers/postingengine.h"
#include "vouchers/voucherfixture.h"

namespace ClosingFixture {

using namespace VoucherFixture;

inline const QString StoreName = QStringLiteral("门店\"甲'");
inline const QString PartnerA = QStringLiteral("客户\"甲'");
inline const QString PartnerB = QStringLiteral("供应商乙");
inline const QString PartnerC = QStringLiteral("客户丙");

struct Golden {
    QString a, b, c; // partner ids
};

inline int addSubject(Database &db, const QString &name, int parent)
{
    db.exec(QStringLiteral("insert into customer_kjkm(科目全名,parentid,pro,sys) values(?,?,'class','0')"),
            {name, QString::number(parent)});
    return int(db.lastInsertId());
}

// A partner below the customer group, as the partner window writes one.
inline QString addCustomer(Database &db, const QString &name, const QString &code)
{
    db.exec(
        QStringLiteral("insert into customer_wldw(单位名称,简称,联系电话,税号,联系人,银行帐号,联系地址,备注,"
                       "parentid,sys,pro) values(?,?,'','','','','','','22','0','det')"),
        {name, code});
    return QString::number(db.lastInsertId());
}

inline void post(Database &db, const Voucher &v)
{
    FakeDialogs dialogs;
    PostingEngine engine(db, dialogs, v.date);
    const OkResult r = engine.post(v);
    if (r.outcome != OkOutcome::Posted)
        qFatal("posting refused: %s", qPrintable(dialogs.lastMessage()));
}

// Subjects 61 零售 (below 销售收入), 62 门店"甲' (below 零售), 63 设备 (below
// 固定资产), 64 工行 (below 银行存款); balances cash 1000, bank 5000.
inline Golden makeBook(Database &db)
{
    Golden g;
    addSubject(db, QStringLiteral("零售"), 40);
    addSubject(db, StoreName, 61);
    addSubject(db, QStringLiteral("设备"), 23);
    addSubject(db, QStringLiteral("工行"), 25);
    g.a = addCustomer(db, PartnerA, QStringLiteral("A1"));
    g.b = addCustomer(db, PartnerB, QStringLiteral("B1"));
    g.c = addCustomer(db, PartnerC, QStringLiteral("C1"));
    setBalances(db, QStringLiteral("1000"), QStringLiteral("5000"));
    Settings s(db);
    s.set(QStringLiteral("opendate"), QStringLiteral("2007-1-1"));
    db.exec(QStringLiteral("update customer_sybsum set je=1000 where selfid='maxsr'"));
    db.exec(QStringLiteral("insert into customer_sybsum(selfid,je) values('41',50.5),('39',120)"));
    db.exec(QStringLiteral(
        "insert into customer_kucun(期初总价,ckid,delsy) values(1500,'30','+'),(700,'30','-')"));
    db.exec(QStringLiteral("insert into customer_lsz_gdzc(gdzc_id,idate,j,d) values('63','2007-1-3',3000,0),"
                           "('63','2007-1-28',0,500)"));
    db.exec(QStringLiteral(
        "insert into customer_lsz_xs(selfid,spname,parentid,cs,idate,icount,dj,zj,lrsum,hr) values"
        "('P1','甲商品','C1','server','2007-1-8',3,10,30,9,0),"
        "('P1','甲商品新名','C1','server','2007-1-9',1,10,10,3,0),"
        "('P2','乙服务','C2','customer','2007-1-12',2,12.5,25,5,0),"
        "('P2','乙服务','C2','customer','2007-1-13',9,1,9,1,1)"));

    const QDate jan5(2007, 1, 5);
    post(db, withPartner(VoucherKind::Income, jan5, QStringLiteral("QT20070105001"), PartnerA, g.a,
                         QStringLiteral("现金"), QStringLiteral("400"),
                         {{"门店\"甲'", 62, "300"}, {"服务收入", 41, "200"}}));
    post(db, lines(VoucherKind::CashExpense, QDate(2007, 1, 7), QStringLiteral("XF20070107001"),
                   {{"工资薪金", 49, "150"}, {"银行手续费", 57, "5.5"}}));
    post(db, withPartner(VoucherKind::PartnerPayment, QDate(2007, 1, 9), QStringLiteral("YF20070109001"),
                         PartnerB, g.b, QStringLiteral("银行存款"), QStringLiteral("500"),
                         {{"采购支出", 48, "800"}}));
    post(db, withPartner(VoucherKind::Income, QDate(2007, 1, 11), QStringLiteral("QT20070111001"), PartnerC,
                         g.c, QStringLiteral("银行存款"), QStringLiteral("100"), {{"租金收入", 42, "100"}}));
    post(db, transfer(QDate(2007, 1, 13), QStringLiteral("TX20070113001"), {{"现金", "银行存款", "200"}}));
    return g;
}

// The second month: A pays its 100 and buys 50 more; a refund of bank
// charges comes back as a negative expense line.
inline void secondMonth(Database &db, const Golden &g)
{
    post(db, withPartner(VoucherKind::Income, QDate(2007, 2, 3), QStringLiteral("QT20070203001"), PartnerA,
                         g.a, QStringLiteral("现金"), QStringLiteral("150"), {{"服务收入", 41, "50"}}));
    db.exec(QStringLiteral(
        "insert into customer_lsz_total(录入时间,客户名称,收支种类,金额,余额,类别,单据编号,kmid) "
        "values('2007-2-10','---','银行手续费',-2,0,'现金','XF20070210001','57')"));
}

// Every table but SQLite's own, row by row in the order written, as text;
// the columns of the book (a PostgreSQL book's hidden rowid is not one).
inline QStringList dumpBook(Database &db, const QStringList &skip = {})
{
    QStringList out;
    QStringList tables = db.tables();
    tables.sort();
    for (const QString &t : tables) {
        if (t.startsWith(QStringLiteral("sqlite_")) || skip.contains(t))
            continue;
        out << u'#' + t;
        QStringList columns;
        for (const QString &c : db.columns(t))
            columns << u'"' + c + u'"';
        const QString order = db.rowOrder(t);
        out << dump(db, QStringLiteral("select %1 from \"%2\"%3")
                            .arg(columns.join(u','), t,
                                 order.isEmpty() ? QString() : QStringLiteral(" order by ") + order));
    }
    return out;
}

// A statement text from its rows, each row's cells followed by TABs.
inline QString text(std::initializer_list<const char *> rows)
{
    QString t;
    for (const char *r : rows)
        t += QString::fromUtf8(r) + QStringLiteral("\r\n");
    return t;
}

} // namespace ClosingFixture
