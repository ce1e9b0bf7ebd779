#include "users/rights.h"

#include "store/database.h"

const QStringList &Rights::allFlags()
{
    static const QStringList flags = {
        QStringLiteral("ckkxxx"), QStringLiteral("wdkh"), QStringLiteral("khgltjbb"),
        QStringLiteral("jhd"), QStringLiteral("jhth"), QStringLiteral("fkd"),
        QStringLiteral("xsd"), QStringLiteral("xsth"), QStringLiteral("skd"),
        QStringLiteral("byd"), QStringLiteral("xjfy"), QStringLiteral("ybfy"),
        QStringLiteral("qtsr"), QStringLiteral("gztzcl"), QStringLiteral("yjs"),
        QStringLiteral("njs"), QStringLiteral("kjkm"), QStringLiteral("syb"),
        QStringLiteral("zczj"), QStringLiteral("sjbf"), QStringLiteral("sjhf"),
        QStringLiteral("xtsz"), QStringLiteral("sjwh"), QStringLiteral("bsd"),
        QStringLiteral("sczz"), QStringLiteral("sptj"), QStringLiteral("txzz"),
        QStringLiteral("gdzc"), QStringLiteral("zmgztjbb"), QStringLiteral("mjsr"),
        QStringLiteral("ksdhjl"), QStringLiteral("qcjz"), QStringLiteral("cgcz"),
        // Red reversal and the audit trail window; a book made before them
        // has no column, so the right reads as off.
        QStringLiteral("hczx"), QStringLiteral("czrz")};
    return flags;
}

Rights Rights::load(const Database &db, const QString &staffNo)
{
    Rights r;
    const Row row = db.selectOne(QStringLiteral("select * from customer_qx where xh=?"), {staffNo});
    if (row.isNull())
        return r;
    for (const QString &f : allFlags())
        if (row.flag(f))
            r.set_.insert(f);
    return r;
}

Rights Rights::all()
{
    Rights r;
    for (const QString &f : allFlags())
        r.set_.insert(f);
    return r;
}
