/*
 * Keeps the partner tree in customer_wldw, where pro 'class' rows are groups and 'det' rows are
 * partners, each linked to its parent by the text in parentid. Each partner also gets a mirror row
 * in Temployee, keyed by selfid, which holds its id as text. Reads build the group tree, list the
 * rows below a parent and fetch details. Writes run in transactions and add an Audit entry.
 * Balances are summed from customer_lsz_wlfx in whole fen. deletable() requires zero balances for
 * a partner, or for a group and everything below it, before idsToDelete() lists what deleteIds()
 * removes.
 */
#include "masterdata/partners.h"

#include "audit/audit.h"
#include "common/randomdigits.h"

#include <QRandomGenerator>
#include <QSet>

#include "store/dates.h"
#include "store/database.h"

namespace {
const QString Det = QStringLiteral("det");
const QString Class = QStringLiteral("class");

PartnerEntry entryOf(const Row &r)
{
    PartnerEntry e;
    e.id = int(r.integer(QStringLiteral("id")));
    e.caption = r.text(QStringLiteral("单位名称"));
    e.isGroup = r.text(QStringLiteral("pro")) == Class;
    if (!e.isGroup)
        e.code = r.text(QStringLiteral("简称"));
    return e;
}
} // namespace

QString PartnerStore::keyOf(int nodeId)
{
    // The root has no row of its own: its children carry PartnerIds::Top as parentid, and every
    // other parent key is the decimal id.
    return nodeId == PartnerIds::Root ? PartnerIds::Top : QString::number(nodeId);
}

TreeNode PartnerStore::loadTree() const
{
    TreeNode root{PartnerIds::Root, QStringLiteral("往来单位"), {}};
    const Rows top = db_.select(
        QStringLiteral("select * from customer_wldw where parentid='mother' and pro='class' order by id"));
    // Inserting each row at the front reverses the id order, so the last top-level group comes
    // first.
    for (const Row &r : top)
        root.children.insert(
            root.children.begin(),
            TreeNode{int(r.integer(QStringLiteral("id"))), r.text(QStringLiteral("单位名称")), {}});
    std::vector<TreeNode> roots{std::move(root)};
    const Rows rows = db_.select(
        QStringLiteral("select * from customer_wldw where parentid<>'mother' and pro='class' order by id"));
    Trees::attachInIdOrder(roots, rows, QStringLiteral("单位名称"));
    return std::move(roots.front());
}

QList<PartnerEntry> PartnerStore::list(const QString &parentKey) const
{
    QList<PartnerEntry> out;
    for (const Row &r :
         db_.select(QStringLiteral("select * from customer_wldw where parentid=? order by id"), {parentKey}))
        out << entryOf(r);
    return out;
}

bool PartnerStore::exists(int id) const
{
    return !db_.selectOne(QStringLiteral("select id from customer_wldw where id=?"), {id}).isNull();
}

bool PartnerStore::isSystem(int id) const
{
    // The value is trimmed before comparing, so "1 " also marks a system row.
    return db_.selectOne(QStringLiteral("select sys from customer_wldw where id=?"), {id})
               .text(QStringLiteral("sys"))
               .trimmed()
           == u"1";
}

bool PartnerStore::isGroup(int id) const
{
    return db_.selectOne(QStringLiteral("select pro from customer_wldw where id=?"), {id})
               .text(QStringLiteral("pro"))
           == Class;
}

PartnerDetails PartnerStore::details(int id) const
{
    const Row r = db_.selectOne(QStringLiteral("select * from customer_wldw where id=?"), {id});
    PartnerDetails d;
    d.name = r.text(QStringLiteral("单位名称"));
    d.code = r.text(QStringLiteral("简称"));
    d.phone = r.text(QStringLiteral("联系电话"));
    d.taxNo = r.text(QStringLiteral("税号"));
    d.contact = r.text(QStringLiteral("联系人"));
    d.bankAccount = r.text(QStringLiteral("银行帐号"));
    d.address = r.text(QStringLiteral("联系地址"));
    d.description = r.text(QStringLiteral("备注"));
    const QString sex =
        db_.selectOne(QStringLiteral("select Fsex from Temployee where selfid=?"), {QString::number(id)})
            .text(QStringLiteral("Fsex"));
    // A missing mirror row, or any value other than the two allowed ones, leaves sex empty.
    d.sex = (sex == u"男" || sex == u"女") ? sex : QString();
    return d;
}

QString PartnerStore::parentOf(int id) const
{
    return db_.selectOne(QStringLiteral("select parentid from customer_wldw where id=?"), {id})
        .text(QStringLiteral("parentid"));
}

bool PartnerStore::nameTaken(const QString &parentKey, const QString &name, int exceptId) const
{
    // Letters compare without case, as the original checks did.
    return !db_.selectOne(QStringLiteral("select id from customer_wldw where parentid=? and ")
                              + Dialect::sameText(db_.engine(), QStringLiteral("单位名称"))
                              + QStringLiteral(" and id<>? limit 1"),
                          {parentKey, name, exceptId})
                .isNull();
}

bool PartnerStore::codeTaken(const QString &code, int exceptId) const
{
    // Unlike nameTaken, this check spans every parent, so codes are unique across the whole table.
    return !db_.selectOne(QStringLiteral("select id from customer_wldw where 简称=? and id<>? "
                                         "limit 1"),
                          {code, exceptId})
                .isNull();
}

QString PartnerStore::generateCode(QRandomGenerator &random) const
{
    // The loop retries with a fresh random code until no row has it; there is no limit on
    // attempts.
    for (;;) {
        const QString code = QStringLiteral("C") + randomDigitsWithoutNine(random, 8);
        if (!codeTaken(code))
            return code;
    }
}

QString PartnerStore::generateCode() const
{
    return generateCode(*QRandomGenerator::global());
}

// Walks parentid links up to the row whose parent is PartnerIds::Top. For example, partner 57
// under group 12 under top-level group 3 gives 3. A top-level partner, a missing row, a
// non-numeric parent or a cycle, which seen detects, all give 0.
int PartnerStore::topLevelGroupOf(int id) const
{
    QSet<int> seen;
    int current = id;
    while (!seen.contains(current)) {
        seen.insert(current);
        const Row r =
            db_.selectOne(QStringLiteral("select parentid from customer_wldw where id=?"), {current});
        if (r.isNull())
            return 0;
        const QString parent = r.text(QStringLiteral("parentid")).trimmed();
        if (parent == PartnerIds::Top)
            return current == id && !isGroup(id) ? 0 : current;
        bool ok = false;
        const int next = parent.toInt(&ok);
        if (!ok)
            return 0;
        current = next;
    }
    return 0; // a loop in the parent chain
}

PartnerClass PartnerStore::classFor(const QString &parentKey) const
{
    bool ok = false;
    const int group = parentKey.toInt(&ok);
    // A parent key that is not a number gets no group lookup and falls to the "other" class.
    const int top = ok ? topLevelGroupOf(group) : 0;
    if (top == PartnerIds::Customers)
        return {QStringLiteral("成交客户"), QStringLiteral("direct")};
    if (top == PartnerIds::Suppliers)
        return {QStringLiteral("潜在客户"), QStringLiteral("excess")};
    return {QStringLiteral("other"), QStringLiteral("excess")};
}

int PartnerStore::addGroup(const QString &parentKey, const QString &name)
{
    int id = 0;
    db_.transaction([&] {
        // A group row gets '-' in every detail column, sys '0' and pro 'class'.
        db_.exec(QStringLiteral("insert into customer_wldw(单位名称,简称,联系电话,税号,联系人,银行帐号,"
                                "联系地址,备注,parentid,sys,pro) "
                                "values(?,'-','-','-','-','-','-','-',?,'0','class')"),
                 {name, parentKey});
        // The id is read right after the insert, before Audit::record runs.
        id = int(db_.lastInsertId());
        Audit::record(db_, Audit::Kind::Partner, QString::number(id), QStringLiteral("新增分类 ") + name);
    });
    return id;
}

int PartnerStore::addPartner(const QString &parentKey, const PartnerDetails &d, const QDate &today)
{
    // The class is worked out before the transaction; it fills FClientClass and khflag of the
    // mirror row.
    const PartnerClass cls = classFor(parentKey);
    const QString date = Dates::toText(today);
    int id = 0;
    db_.transaction([&] {
        db_.exec(QStringLiteral("insert into customer_wldw(单位名称,简称,联系电话,税号,联系人,"
                                "银行帐号,联系地址,备注,parentid,sys,pro) "
                                "values(?,?,?,?,?,?,?,?,?,'0','det')"),
                 {d.name, d.code, d.phone, d.taxNo, d.contact, d.bankAccount, d.address, d.description,
                  parentKey});
        id = int(db_.lastInsertId());
        // The mirror row links by selfid, the new id as text; today's date fills Fcalltime,
        // FCreatetime and FBirthday.
        db_.exec(QStringLiteral("insert into Temployee(FClientName,FSerialNo,FCompanyTel,FtaxNO,FLinkman,"
                                "FBankNO,FCompanyAdd,FBewrite,parentid,selfid,sys,pro,FClientClass,Fsex,FNY,"
                                "FDegree,FFlag,Fint,Fcalltime,FCreatetime,FBirthday,khflag) "
                                "values(?,?,?,?,?,?,?,?,?,?,'0','det',?,?,'否','请选择','Y','2',?,?,?,?)"),
                 {d.name, d.code, d.phone, d.taxNo, d.contact, d.bankAccount, d.address, d.description,
                  parentKey, QString::number(id), cls.clientClass, d.sex, date, date, date, cls.flag});
        Audit::record(db_, Audit::Kind::Partner, d.code.isEmpty() ? QString::number(id) : d.code,
                      QStringLiteral("新增 ") + d.name);
    });
    return id;
}

bool PartnerStore::renameGroup(int id, const QString &name)
{
    bool done = false;
    db_.transaction([&] {
        const QString was =
            db_.selectOne(QStringLiteral("select 单位名称 from customer_wldw where id=?"), {id})
                .text(QStringLiteral("单位名称"));
        // An unknown id changes no row, so done stays false and nothing is audited.
        done = db_.exec(QStringLiteral("update customer_wldw set 单位名称=? where id=?"), {name, id}) > 0;
        if (done)
            Audit::record(db_, Audit::Kind::Partner, QString::number(id), was + QStringLiteral(" → ") + name);
    });
    return done;
}

bool PartnerStore::updatePartner(int id, const PartnerDetails &d)
{
    bool done = false;
    db_.transaction([&] {
        // The old values are read in the same transaction for the audit line "old/…/… → new/…",
        // which covers only five of the fields.
        const Row was = db_.selectOne(
            QStringLiteral("select 单位名称,简称,联系电话,联系人,联系地址 from customer_wldw where id=?"),
            {id});
        done = db_.exec(
                   QStringLiteral("update customer_wldw set 单位名称=?,简称=?,联系电话=?,"
                                  "税号=?,联系人=?,银行帐号=?,联系地址=?,备注=? where id=?"),
                   {d.name, d.code, d.phone, d.taxNo, d.contact, d.bankAccount, d.address, d.description, id})
               > 0;
        if (!done)
            return;
        auto line = [](const QStringList &v) { return v.join(u'/'); };
        Audit::record(db_, Audit::Kind::Partner, d.code.isEmpty() ? QString::number(id) : d.code,
                      line({was.text(QStringLiteral("单位名称")), was.text(QStringLiteral("简称")),
                            was.text(QStringLiteral("联系电话")), was.text(QStringLiteral("联系人")),
                            was.text(QStringLiteral("联系地址"))})
                          + QStringLiteral(" → ") + line({d.name, d.code, d.phone, d.contact, d.address}));
        // The mirror row is updated only after the customer_wldw update changed a row; its own
        // count is not checked.
        db_.exec(QStringLiteral("update Temployee set FClientName=?,FSerialNo=?,FCompanyTel=?,"
                                "FtaxNO=?,FLinkman=?,FBankNO=?,FCompanyAdd=?,FBewrite=?,Fsex=? "
                                "where selfid=?"),
                 {d.name, d.code, d.phone, d.taxNo, d.contact, d.bankAccount, d.address, d.description, d.sex,
                  QString::number(id)});
    });
    return done;
}

Money PartnerStore::sumOf(int id, bool skipReversed) const
{
    // Summed row by row in whole fen, so that amounts that cancel out give
    // exactly 0 whatever the floating-point noise of the stored values.
    const QString sql =
        skipReversed
            ? QStringLiteral("select j,d from customer_lsz_wlfx where wldwid=? and coalesce(hr,0)<>1")
            : QStringLiteral("select j,d from customer_lsz_wlfx where wldwid=?");
    Money b;
    db_.forEach(sql, {QString::number(id)}, [&](const QSqlQuery &q) {
        // Each row adds j minus d. For example, rows (100.10, 0) and (0, 100.10) sum to exactly 0.
        b += Money::fromDouble(q.value(0).toDouble()) - Money::fromDouble(q.value(1).toDouble());
    });
    return b;
}

Money PartnerStore::balance(int id) const
{
    return sumOf(id, false);
}

Money PartnerStore::directBalance(int id) const
{
    return sumOf(id, true);
}

QList<int> PartnerStore::childGroups(int groupId) const
{
    // The tree attaches a group below a deeper group only when the parent has
    // the smaller id; top-level groups are all present before any child.
    const bool topLevel = groupId == PartnerIds::Root || parentOf(groupId).trimmed() == PartnerIds::Top;
    QList<int> out;
    for (const Row &r : db_.select(QStringLiteral("select id from customer_wldw where parentid=? "
                                                  "and pro='class' order by id"),
                                   {keyOf(groupId)})) {
        const int id = int(r.integer(QStringLiteral("id")));
        // Below a deeper group such as 20, a child group with id 15 is left out, to match the
        // tree.
        if (topLevel || id > groupId)
            out << id;
    }
    return out;
}

QList<int> PartnerStore::partnersIn(int groupId) const
{
    QList<int> out;
    for (const Row &r : db_.select(QStringLiteral("select id from customer_wldw where parentid=? "
                                                  "and pro='det' order by id"),
                                   {keyOf(groupId)}))
        out << int(r.integer(QStringLiteral("id")));
    return out;
}

bool PartnerStore::subtreeBalanced(int groupId) const
{
    for (int child : childGroups(groupId)) {
        // Partners in every child group at any depth must have a zero full balance, counting
        // reversed rows too.
        for (int partner : partnersIn(child))
            if (!balance(partner).isZero())
                return false;
        if (!subtreeBalanced(child))
            return false;
    }
    return true;
}

QList<int> PartnerStore::collectSubtree(int groupId) const
{
    QList<int> ids;
    for (int child : childGroups(groupId)) {
        ids << child;
        ids += partnersIn(child);
        ids += collectSubtree(child);
    }
    return ids;
}

bool PartnerStore::deletable(int id, bool group) const
{
    // The row itself and a group's direct partners use directBalance, which leaves out hr = 1
    // rows, while subtreeBalanced uses balance().
    if (!directBalance(id).isZero())
        return false;
    if (!group)
        return true;
    for (int partner : partnersIn(id))
        if (!directBalance(partner).isZero())
            return false;
    return subtreeBalanced(id);
}

QList<int> PartnerStore::idsToDelete(int id, bool group) const
{
    // The list starts with the chosen id and its direct partners. Each child group then comes
    // before its own partners and descendants.
    QList<int> ids{id};
    if (group) {
        ids += partnersIn(id);
        ids += collectSubtree(id);
    }
    return ids;
}

void PartnerStore::deleteIds(const QList<int> &ids, bool withMirror)
{
    // All deletions share one transaction.
    db_.transaction([&] {
        for (int id : ids) {
            const Row was =
                db_.selectOne(QStringLiteral("select 单位名称,简称 from customer_wldw where id=?"), {id});
            // The name is read before the delete for the audit line, which is written only when a
            // row was actually deleted.
            if (db_.exec(QStringLiteral("delete from customer_wldw where id=?"), {id}) > 0)
                Audit::record(db_, Audit::Kind::Partner, QString::number(id),
                              was.text(QStringLiteral("单位名称")) + QStringLiteral(" → 已删除"));
            if (withMirror)
                db_.exec(QStringLiteral("delete from Temployee where selfid=?"), {QString::number(id)});
        }
    });
}
