/*
 * Stores unposted vouchers as rows of customer_cg and reads them back for the drafts window. Each
 * method first makes sure the author column exists, then filters or guards by mine(), so a desk
 * sees only its own drafts and those with no author. save turns a Voucher into column values,
 * either updates the keyed row or inserts a new one, and records the change in the audit log
 * within the same transaction. remove deletes a draft and logs it the same way.
 */
#include "vouchers/draftstore.h"

#include "audit/audit.h"
#include "vouchers/vouchergrid.h"

#include "store/dates.h"
#include "store/database.h"
#include "vouchers/postingwriter.h"
#include "vouchers/vouchergrid.h"

namespace {
// Transfer vouchers keep their transfer rows in d_data and store no line ids; other kinds keep
// their grid lines and ids.
QString dataOf(const Voucher &v)
{
    return v.kind == VoucherKind::Transfer ? VoucherGrid::encodeTransfers(v.transfers)
                                           : VoucherGrid::encodeData(v.lines);
}

QString idsOf(const Voucher &v)
{
    return v.kind == VoucherKind::Transfer ? QString() : VoucherGrid::encodeIds(v.lines);
}

double paidOf(const Voucher &v)
{
    // A paid amount that is empty or cannot be parsed is stored as 0.
    return Money::parse(v.paidAmount).value_or(Money()).toDouble();
}

// A cash expense paid from the bank (entered from a statement row) keeps
// its account, so that the draft posts from where it was meant to.
QString paidFrom(const Voucher &v)
{
    // For example, a cash expense from 现金 stores an empty d_zh, while one from a bank account
    // stores that account's name; every other kind stores an empty text here.
    return v.kind == VoucherKind::CashExpense && v.account != MoneyAccountNames::Cash ? v.account : QString();
}

DraftEntry entryOf(const Row &r)
{
    return DraftEntry{r.integer(QStringLiteral("编号")), r.text(QStringLiteral("日期")),
                      r.text(QStringLiteral("单据类型")), r.text(QStringLiteral("说明"))};
}

// The same nine types as listedTypes(), written as an SQL clause for list and countListed.
const QString listedWhere =
    QStringLiteral(" where 单据类型 in ('固定资产折旧','固定资产变卖','固定资产购置','提现转帐','往来支出',"
                   "'现金支出','收入单','付款单','收款单')");
} // namespace

// The author is taken from Audit::currentUser().
DraftStore::DraftStore(Database &db) : DraftStore(db, Audit::currentUser()) {}

void DraftStore::ensureSchema(Database &db)
{
    // Reads the column list on each call, so the check runs once before the transaction and once
    // inside it.
    const auto missing = [&] {
        return !db.columns(QStringLiteral("customer_cg")).contains(QStringLiteral("author"));
    };
    // In the common case the column exists and no write transaction is opened.
    if (!missing())
        return;
    // Looked at again under the write lock: another desk may be adding it.
    db.transaction([&] {
        if (missing())
            db.exec(QStringLiteral("alter table customer_cg add column author TEXT"));
    });
}

QString DraftStore::mine() const
{
    // Drafts with a null or empty author match for every user. The placeholder binds author_, so
    // each query using it passes author_ as its last parameter.
    return QStringLiteral("coalesce(author,'') in ('', ?)");
}

QVariantList DraftStore::mineParams() const
{
    return {author_};
}

QStringList DraftStore::listedTypes()
{
    return {QStringLiteral("固定资产折旧"), QStringLiteral("固定资产变卖"), QStringLiteral("固定资产购置"),
            QStringLiteral("提现转帐"),     QStringLiteral("往来支出"),     QStringLiteral("现金支出"),
            QStringLiteral("收入单"),       QStringLiteral("付款单"),       QStringLiteral("收款单")};
}

qint64 DraftStore::save(const Voucher &v, std::optional<qint64> draftKey)
{
    const QString date = Dates::toText(v.date);
    const QString type = VoucherKinds::typeText(v.kind);
    const QString summary = v.effectiveSummary(false);
    const QString data = dataOf(v);
    const QString ids = idsOf(v);
    // Kinds with a partner also store the partner id and name, the account and the paid amount.
    // The other kinds clear d_ghdw and store only paidFrom in d_zh.
    const bool partner = VoucherKinds::hasPartner(v.kind);
    qint64 key = 0;
    // Every write in save has its parameters passed through PostingWriter::withEmptyTexts.
    auto exec = [this](const QString &sql, const QVariantList &params) {
        return db_.exec(sql, PostingWriter::withEmptyTexts(params));
    };
    ensureSchema(db_);
    db_.transaction([&] {
        if (draftKey) {
            // The update's changed-row count tells whether the key still names a draft this author
            // may change.
            int changed = 0;
            if (partner) {
                changed =
                    exec(QStringLiteral("update customer_cg set d_wldwid=?,日期=?,单据编号=?,单据类型=?,"
                                        "说明=?,经手人=?,d_ghdw=?,d_sm=?,d_zy=?,d_data=?,d_id=?,pro='cg',"
                                        "d_zh=?,d_je=? where 编号=? and ")
                             + mine(),
                         {v.partnerId, date, v.number, type, summary, v.handler, v.partnerName, v.remark,
                          v.summary, data, ids, v.account, paidOf(v), *draftKey, author_});
            } else {
                changed =
                    exec(QStringLiteral("update customer_cg set d_id=?,日期=?,单据编号=?,单据类型=?,"
                                        "说明=?,经手人=?,d_ghdw='',d_sm=?,d_zy=?,d_data=?,pro='cg',d_zh=? "
                                        "where 编号=? and ")
                             + mine(),
                         {ids, date, v.number, type, summary, v.handler, v.remark, v.summary, data,
                          paidFrom(v), *draftKey, author_});
            }
            // When zero rows changed, control falls through to the insert below in the same
            // transaction, so the voucher is still stored.
            if (changed > 0) {
                key = *draftKey;
                Audit::record(db_, Audit::Kind::DraftSave, v.number,
                              type + QStringLiteral(" 草稿") + QString::number(key)
                                  + QStringLiteral(" 修改"));
                return;
            }
            // The draft was deleted meanwhile (or is another's): keep the
            // voucher as a new one.
        }
        if (partner) {
            exec(QStringLiteral("insert into customer_cg(日期,单据编号,单据类型,说明,经手人,d_ghdw,d_sm,d_zy,"
                                "d_data,pro,d_zh,d_je,d_id,d_wldwid,author) "
                                "values(?,?,?,?,?,?,?,?,?,'cg',?,?,?,?,?)"),
                 {date, v.number, type, summary, v.handler, v.partnerName, v.remark, v.summary, data,
                  v.account, paidOf(v), ids, v.partnerId, author_});
        } else {
            exec(QStringLiteral("insert into customer_cg(日期,单据编号,单据类型,说明,经手人,d_ghdw,d_sm,d_zy,"
                                "d_data,pro,d_id,d_zh,author) values(?,?,?,?,?,'',?,?,?,'cg',?,?,?)"),
                 {date, v.number, type, summary, v.handler, v.remark, v.summary, data, ids, paidFrom(v),
                  author_});
        }
        // The new key is read right after the insert. The audit note then records the voucher's
        // total, taken from the transfer rows for transfers and from the grid otherwise.
        key = db_.lastInsertId();
        Audit::record(
            db_, Audit::Kind::DraftSave, v.number,
            type + QStringLiteral(" 草稿") + QString::number(key) + QStringLiteral(" 金额")
                + (v.kind == VoucherKind::Transfer ? VoucherGrid::transferTotal(v.transfers) : v.gridTotal())
                      .toTwoDecimals());
    });
    return key;
}

void DraftStore::remove(qint64 key)
{
    ensureSchema(db_);
    db_.transaction([&] {
        // The row is read before deleting so its number, type and summary can go into the audit
        // note. The note is written only when the delete matched a row this author can see.
        const Row was = db_.selectOne(
            QStringLiteral("select 单据编号,单据类型,说明 from customer_cg where 编号=?"), {key});
        if (db_.exec(QStringLiteral("delete from customer_cg where 编号=? and ") + mine(), {key, author_})
            > 0)
            Audit::record(db_, Audit::Kind::DraftDelete, was.text(QStringLiteral("单据编号")),
                          was.text(QStringLiteral("单据类型")) + QStringLiteral(" 草稿")
                              + QString::number(key) + QStringLiteral(" ") + was.text(QStringLiteral("说明"))
                              + QStringLiteral(" → 已删除"));
    });
}

QList<DraftEntry> DraftStore::list() const
{
    ensureSchema(db_);
    QList<DraftEntry> out;
    // Ordered by key, so drafts appear in the order they were first saved. The listed-types clause
    // comes first, and mine() is joined to it with "and".
    for (const Row &r :
         db_.select(QStringLiteral("select 编号,日期,单据类型,说明 from customer_cg") + listedWhere
                        + QStringLiteral(" and ") + mine() + QStringLiteral(" order by 编号"),
                    mineParams()))
        out << entryOf(r);
    return out;
}

// Returns nothing both for a missing key and for another author's draft.
std::optional<DraftEntry> DraftStore::entry(qint64 key) const
{
    ensureSchema(db_);
    const Row r = db_.selectOne(
        QStringLiteral("select 编号,日期,单据类型,说明 from customer_cg where 编号=? and ") + mine(),
        {key, author_});
    if (r.isNull())
        return std::nullopt;
    return entryOf(r);
}

// Counts every kind this author can see, listed or not; countListed limits the count to the
// window's nine types.
int DraftStore::countAll() const
{
    ensureSchema(db_);
    return static_cast<int>(
        db_.selectOne(QStringLiteral("select count(*) as n from customer_cg where ") + mine(), mineParams())
            .integer(QStringLiteral("n")));
}

int DraftStore::countListed() const
{
    ensureSchema(db_);
    return static_cast<int>(db_.selectOne(QStringLiteral("select count(*) as n from customer_cg")
                                              + listedWhere + QStringLiteral(" and ") + mine(),
                                          mineParams())
                                .integer(QStringLiteral("n")));
}

// Counts by the stored type text of kind, still limited to this author's visible drafts.
int DraftStore::count(VoucherKind kind) const
{
    ensureSchema(db_);
    return static_cast<int>(
        db_.selectOne(QStringLiteral("select count(*) as n from customer_cg where 单据类型=? and ") + mine(),
                      {VoucherKinds::typeText(kind), author_})
            .integer(QStringLiteral("n")));
}

QString DraftStore::countCaption(int listed, int all)
{
    return QStringLiteral("当前草稿总数：") + QString::number(listed)
           + QStringLiteral("         全部草稿总数：") + QString::number(all);
}
