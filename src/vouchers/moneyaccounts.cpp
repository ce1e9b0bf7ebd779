/*
 * Builds the ordered list of money accounts from customer_kjkm. 现金 and 银行存款 are the roots, and
 * their descendants follow depth-first in id order, each tagged with its depth for indented
 * display. transferList adds the none entry for transfer choices, and indexOf finds an entry by
 * exact name.
 */
#include "vouchers/moneyaccounts.h"

#include <QHash>
#include <QSet>
#include <functional>

#include "store/database.h"
#include "vouchers/voucher.h"

QString MoneyAccount::displayText() const
{
    // Two spaces per level: depth 2 shows as four spaces, then the name.
    return QString(depth * 2, u' ') + name;
}

bool MoneyAccount::movesBalance() const
{
    // Only the two roots move a balance, matched by name; accounts below them return false.
    return name == MoneyAccountNames::Cash || name == MoneyAccountNames::Bank;
}

QList<MoneyAccount> MoneyAccounts::list(const Database &db)
{
    // Children by parent id, in id order; a row joins only when its parent
    // has already joined the tree below 现金 or 银行存款.
    QHash<int, QList<MoneyAccount>> children;
    QSet<int> inTree{MoneyAccountNames::CashId, MoneyAccountNames::BankId};
    db.forEach(QStringLiteral("select id, 科目全名, parentid from customer_kjkm "
                              "where parentid<>'mother' order by id"),
               {}, [&](const QSqlQuery &q) {
                   bool ok = false;
                   // A row is dropped when its parentid is not an integer or its parent has not
                   // joined yet, for instance a parent with a higher id. An id already in the tree
                   // is skipped, so each account appears once.
                   const int parent = q.value(2).toString().toInt(&ok);
                   const int id = q.value(0).toInt();
                   if (!ok || !inTree.contains(parent) || inTree.contains(id))
                       return;
                   inTree.insert(id);
                   children[parent].append(MoneyAccount{q.value(1).toString(), id, 0});
               });
    QList<MoneyAccount> out;
    // Depth-first: each account is followed at once by its own children, before its next sibling.
    std::function<void(int, int)> addChildren = [&](int parent, int depth) {
        for (MoneyAccount a : children.value(parent)) {
            a.depth = depth;
            out.append(a);
            addChildren(a.id, depth + 1);
        }
    };
    out.append(MoneyAccount{MoneyAccountNames::Cash, MoneyAccountNames::CashId, 0});
    addChildren(MoneyAccountNames::CashId, 1);
    out.append(MoneyAccount{MoneyAccountNames::Bank, MoneyAccountNames::BankId, 0});
    addChildren(MoneyAccountNames::BankId, 1);
    return out;
}

QList<MoneyAccount> MoneyAccounts::transferList(const Database &db)
{
    QList<MoneyAccount> out = list(db);
    // The none entry has id 0 and goes last.
    out.append(MoneyAccount{MoneyAccountNames::None, 0, 0});
    return out;
}

int MoneyAccounts::indexOf(const QList<MoneyAccount> &accounts, const QString &name)
{
    for (int i = 0; i < accounts.size(); ++i)
        if (accounts[i].name == name)
            return i;
    // Returns -1 when no entry has that name.
    return -1;
}
