/*
 * Returns a book to its unopened state inside one Database transaction. The steps, in order, empty
 * the product, partner, staff and ledger tables, refill some tables from their template copies,
 * and seed fixed rows: one super user holding every right, the company info keys, and the roots of
 * the fixed-asset and stock trees. Settings go back to their starting values, tables named with
 * two fixed prefixes are dropped, and the rebuild is written to the operation log. Keep spares
 * partners, staff or subjects, and afterStep is called with 3 to 12 as each group completes.
 */
#include "maintenance/rebuild.h"

#include "audit/audit.h"
#include "context/rights.h"

#include <QStringList>

#include "store/database.h"
#include "store/dialect.h"
#include "store/settings.h"
#include "users/password.h"

namespace {
// The customer_qx columns the super user gets set to 1; the number of values inserted is derived
// from its commas.
const char *const RightsColumns =
    "ckkxxx,wdkh,khgltjbb,jhd,jhth,fkd,xsd,xsth,skd,byd,xjfy,ybfy,qtsr,gztzcl,yjs,njs,kjkm,syb,"
    "zczj,sjbf,sjhf,xtsz,sjwh,bsd,sczz,sptj,txzz,gdzc,zmgztjbb,mjsr,ksdhjl,qcjz,cgcz";

// Each name is pasted into the SQL, so only the fixed literals below pass through here.
void empty(Database &db, std::initializer_list<const char *> tables)
{
    for (const char *t : tables)
        db.execScript(QStringLiteral("delete from ") + QLatin1String(t));
}

// Refills a table from its template, keeping the table's own definition
// (its auto key above all).
void restoreFrom(Database &db, const char *table, const char *templ)
{
    // insert … select * needs the template to have the same columns in the same order as the
    // table.
    db.execScript(QStringLiteral("delete from %1; insert into %1 select * from %2")
                      .arg(QLatin1String(table), QLatin1String(templ)));
}
} // namespace

void Rebuild::run(Database &db, const Keep &keep, const std::function<void(int)> &afterStep)
{
    auto done = [&](int step) {
        if (afterStep)
            afterStep(step);
    };
    // Every step and every afterStep call runs inside this transaction, so the header's
    // all-or-nothing rule covers the hook as well.
    db.transaction([&] {
        empty(db, {"customer_products", "customer_prod_class"});
        done(3);
        if (!keep.partners) {
            db.exec(QStringLiteral("delete from Temployee"));
            // The two fixed groups survive, so the program still finds them by id.
            db.exec(QStringLiteral("delete from customer_wldw where id<>? and id<>?"),
                    {FixedGroups[0], FixedGroups[1]});
            empty(db, {"TCalendar", "TFollow", "TMessage", "TQuestion", "tsvmix", "TVendition"});
        }
        done(4);
        if (!keep.staff) {
            db.exec(QStringLiteral("delete from customer_members"));
            // The one user left is stored with a password digest from Password::digest, not the
            // plain text.
            db.exec(QStringLiteral("insert into customer_members(职员姓名,职员编号,pro,pw) values(?,?,?,?)"),
                    {QStringLiteral("超级管理员"), QStringLiteral("qorvu"), QStringLiteral("sys"),
                     Password::digest(QStringLiteral("qorvu"))});
            db.exec(QStringLiteral("delete from customer_qx"));
            // n names have n−1 commas, so the count is commas + 1; with three names the insert
            // reads values(?,1,1,1), the ? being the user number bound below.
            const int flags = QString::fromLatin1(RightsColumns).count(u',') + 1;
            QStringList ones;
            for (int i = 0; i < flags; ++i)
                ones << QStringLiteral("1");
            db.exec(QStringLiteral("insert into customer_qx(xh,%1) values(?,%2)")
                        .arg(QLatin1String(RightsColumns), ones.join(u',')),
                    {QStringLiteral("qorvu")});
            // Rights added since delivery: the super user has them too.
            for (const QString &c : db.columns(QStringLiteral("customer_qx")))
                if (Rights::addedFlags().contains(c))
                    db.exec(QStringLiteral("update customer_qx set %1=1").arg(c));
            db.exec(QStringLiteral("delete from customer_bm"));
        }
        done(5);
        // The subjects are reset by copying the template table over them, not simply emptied.
        if (!keep.subjects)
            restoreFrom(db, "customer_kjkm", "customer_kjkmbackup");
        done(6);
        empty(db, {"customer_backupyearlist", "customer_backyear_sybzc", "customer_cg"});
        // The template's rows keep their keys, which is why PostgreSQL's sequences are resynced
        // right after.
        restoreFrom(db, "customer_ck", "customer_ckbackup");
        // Rows copied with their keys leave PostgreSQL's sequences behind.
        if (db.isPostgres())
            db.execScript(Dialect::resyncKeys());
        db.exec(QStringLiteral("delete from customer_coinfo"));
        // Three company info keys with empty values, so lookups by name still find a row.
        for (const char *item : {"电话", "地址", "公司名称"})
            db.exec(QStringLiteral("insert into customer_coinfo(cname,cval) values(?,'')"),
                    {QString::fromUtf8(item)});
        empty(db, {"customer_crm_monthplannertitle", "customer_crm_planner", "customer_crm_qtel",
                   "customer_crm_qtelresult", "customer_currentyear_khxs", "customer_currentyear_spxsindex",
                   "customer_currentyear_yglrindex", "customer_fav"});
        done(7);
        empty(db, {"customer_gdzc", "customer_lsz_gdzc"});
        // The fixed-asset tree gets back its single root row.
        db.exec(
            QStringLiteral("insert into customer_gdzc(classname,parentid,selfid) values('固定资产',1,23)"));
        done(8);
        db.exec(QStringLiteral("delete from customer_kctree"));
        // The stock tree is refilled with one root; the delete below keeps only this selfid.
        db.exec(QStringLiteral("insert into customer_kctree(classname,parentid,pro,cs,selfid) "
                               "values('生产组装商品','mother','customer','customer','159205206')"));
        db.exec(QStringLiteral("delete from customer_kucun"));
        done(9);
        empty(db,
              {"customer_lc", "customer_lsz_bs", "customer_lsz_by", "customer_lsz_combo", "customer_lsz_jh",
               "customer_lsz_jhth", "customer_lsz_total", "customer_lsz_wlfx", "customer_lsz_xj",
               "customer_lsz_xjrj", "customer_lsz_bank", "customer_lsz_xs", "customer_lsz_xsth",
               "customer_thchexec", "customer_wlz", "customer_yjbackup", "customer_yjlist"});
        db.exec(QStringLiteral("delete from customer_kctree where selfid<>'159205206'"));
        done(10);
        Settings s(db);
        // Starting values for settings, keys spelled as the program reads them.
        const std::pair<const char *, const char *> values[] = {
            {"createion", "0"}, {"opendate", ""}, {"lastjc", ""},         {"wizzard", "1"},
            {"initcash", "0"},  {"yecash", "0"},  {"initbankmoney", "0"}, {"bankmoney", "0"}};
        for (const auto &[key, value] : values)
            s.set(QLatin1String(key), QLatin1String(value));
        // The bank accounts' shares of the balances just set to 0.
        if (db.hasTable(QStringLiteral("customer_yhzh")))
            db.exec(QStringLiteral("delete from customer_yhzh"));
        done(11);
        // Every table whose name starts with one of the two prefixes is dropped; double quotes
        // inside the name are doubled so it stays a single identifier.
        for (const QString &table : db.tables()) {
            if (table.startsWith(QStringLiteral("backup"))
                || table.startsWith(QStringLiteral("customer_yjxsybb"))) {
                QString quoted = table;
                quoted.replace(u'"', QStringLiteral("\"\""));
                db.execScript(QStringLiteral("drop table \"") + quoted + u'"');
            }
        }
        // The operation log is kept: a rebuild is one of the things it records.
        Audit::record(db, Audit::Kind::Rebuild, QStringLiteral("系统重建"),
                      QStringLiteral("保留：") + (keep.partners ? QStringLiteral("客户资料 ") : QString())
                          + (keep.staff ? QStringLiteral("内部职员信息 ") : QString())
                          + (keep.subjects ? QStringLiteral("自定义收支科目") : QString()));
        // Reached only when every statement above has run without throwing.
        done(12);
    });
}
