/*
 * Searches the partner rows of customer_wldw, either by exact code or by matching text anywhere in
 * up to five contact columns, and turns each result row into a PartnerHit. It also checks and
 * saves edits of a partner's details. Both searches share one select, and read() depends on the
 * order of its columns. update() does the write and its audit entry in one transaction, so an
 * audit entry is written only when a row was actually changed.
 */
#include "masterdata/partnersearch.h"

#include <QSqlQuery>

#include "audit/audit.h"
#include "store/database.h"

namespace {
// Reads the columns by position, so the order here must match the column list in Select.
QList<PartnerHit> read(const Database &db, const QString &sql, const QVariantList &params)
{
    QList<PartnerHit> hits;
    db.forEach(sql, params, [&](const QSqlQuery &q) {
        PartnerHit h;
        h.id = q.value(0).toInt();
        h.parentId = q.value(1).toString();
        PartnerDetails &d = h.details;
        d.name = q.value(2).toString();
        d.code = q.value(3).toString();
        d.phone = q.value(4).toString();
        d.taxNo = q.value(5).toString();
        d.contact = q.value(6).toString();
        d.bankAccount = q.value(7).toString();
        d.address = q.value(8).toString();
        d.description = q.value(9).toString();
        hits.append(h);
    });
    return hits;
}

// The trailing space lets a where clause be appended directly.
const QString Select = QStringLiteral("select id, parentid, 单位名称, 简称, 联系电话, 税号, 联系人, "
                                      "银行帐号, 联系地址, 备注 from customer_wldw ");
} // namespace

QList<PartnerHit> PartnerSearch::exact(const Database &db, const QString &code)
{
    return read(db, Select + QStringLiteral("where 简称 = ?"), {code});
}

QString PartnerSearch::containsPattern(const QString &text)
{
    // Backslashes are doubled first so that the backslashes added before % and _ are not doubled
    // again; for example "a%b" becomes "%a\%b%".
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    return u'%' + escaped + u'%';
}

QList<PartnerHit> PartnerSearch::fuzzy(const Database &db, const PartnerFuzzy &f)
{
    const QList<std::pair<QString, QString>> fields{{QStringLiteral("联系电话"), f.phone},
                                                    {QStringLiteral("联系人"), f.contact},
                                                    {QStringLiteral("单位名称"), f.name},
                                                    {QStringLiteral("银行帐号"), f.bankAccount},
                                                    {QStringLiteral("联系地址"), f.address}};
    QStringList conditions;
    QVariantList params;
    // Each filled field adds one condition and one parameter in the same order; with only phone
    // "138" filled, the query ends with "and (联系电话 like ? escape '\')" and the parameter is
    // "%138%".
    for (const auto &[column, text] : fields) {
        if (text.isEmpty())
            continue;
        conditions << column + QStringLiteral(" like ? escape '\\'");
        params << containsPattern(text);
    }
    // Only rows marked 'det' are searched, which leaves the group rows out; with no conditions
    // this lists all of them.
    QString sql = Select + QStringLiteral("where pro = 'det'");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" and (") + conditions.join(QStringLiteral(" and ")) + u')';
    return read(db, sql + QStringLiteral(" order by id"), params);
}

QString PartnerSearch::refusal(const Database &db, int id, const PartnerDetails &d)
{
    // The checks run in order and the first failure is returned.
    if (d.name.isEmpty())
        return QStringLiteral("单位名称不能为空");
    if (d.code.isEmpty())
        return QStringLiteral("编号不能为空");
    if (d.name == QStringLiteral("合计"))
        return QStringLiteral("单位名称不允许使用此类关键单词");
    // The row's own id is excluded, so saving a partner with its unchanged code passes.
    if (!db.selectOne(QStringLiteral("select id from customer_wldw where 简称 = ? and id <> ?"), {d.code, id})
             .isNull())
        return QStringLiteral("编号不允许重复");
    return {};
}

bool PartnerSearch::update(Database &db, int id, const PartnerDetails &d)
{
    bool changed = false;
    db.transaction([&] {
        // The old name and code are read in the same transaction before the update, so the audit
        // text reads before → after, for example "甲/C1 → 乙/C2".
        const Row was =
            db.selectOne(QStringLiteral("select 单位名称,简称 from customer_wldw where id=?"), {id});
        changed =
            db.exec(
                QStringLiteral("update customer_wldw set 单位名称=?,简称=?,联系电话=?,税号=?,联系人=?,"
                               "银行帐号=?,联系地址=?,备注=? where id=?"),
                {d.name, d.code, d.phone, d.taxNo, d.contact, d.bankAccount, d.address, d.description, id})
            > 0;
        // A row that has vanished updates nothing, which gives false and no audit entry; the entry
        // is keyed by the new code.
        if (changed)
            Audit::record(db, Audit::Kind::Partner, d.code,
                          was.text(QStringLiteral("单位名称")) + u'/' + was.text(QStringLiteral("简称"))
                              + QStringLiteral(" → ") + d.name + u'/' + d.code);
    });
    return changed;
}
