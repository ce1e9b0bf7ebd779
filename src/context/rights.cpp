/*
 * Lists the flag names a rights set can hold, gives labels to the added ones, and builds the set
 * that holds every flag. Each list is built once on first use and shared by reference after that.
 */
#include "context/rights.h"

const QStringList &Rights::allFlags()
{
    static const QStringList flags = {
        QStringLiteral("ckkxxx"), QStringLiteral("wdkh"),     QStringLiteral("khgltjbb"),
        QStringLiteral("jhd"),    QStringLiteral("jhth"),     QStringLiteral("fkd"),
        QStringLiteral("xsd"),    QStringLiteral("xsth"),     QStringLiteral("skd"),
        QStringLiteral("byd"),    QStringLiteral("xjfy"),     QStringLiteral("ybfy"),
        QStringLiteral("qtsr"),   QStringLiteral("gztzcl"),   QStringLiteral("yjs"),
        QStringLiteral("njs"),    QStringLiteral("kjkm"),     QStringLiteral("syb"),
        QStringLiteral("zczj"),   QStringLiteral("sjbf"),     QStringLiteral("sjhf"),
        QStringLiteral("xtsz"),   QStringLiteral("sjwh"),     QStringLiteral("bsd"),
        QStringLiteral("sczz"),   QStringLiteral("sptj"),     QStringLiteral("txzz"),
        QStringLiteral("gdzc"),   QStringLiteral("zmgztjbb"), QStringLiteral("mjsr"),
        QStringLiteral("ksdhjl"), QStringLiteral("qcjz"),     QStringLiteral("cgcz")};
    return flags;
}

const QStringList &Rights::addedFlags()
{
    static const QStringList flags = {
        QStringLiteral("yhdz"), // 银行对帐
        QStringLiteral("hczx"), // 红字冲销
        QStringLiteral("czrz"), // 操作日志
    };
    return flags;
}

// Only the three added flags have labels; any other flag is shown as its own name.
QString Rights::labelOf(const QString &flag)
{
    if (flag == u"yhdz")
        return QStringLiteral("银行对帐");
    if (flag == u"hczx")
        return QStringLiteral("红字冲销");
    if (flag == u"czrz")
        return QStringLiteral("操作日志");
    return flag;
}

Rights Rights::all()
{
    Rights r;
    // Grants the delivered and the added flags together, so a flag counts as a right here only if
    // it sits in one of the two lists.
    for (const QString &f : allFlags() + addedFlags())
        r.set_.insert(f);
    return r;
}
