/*
 * Fills a combo box with the bank accounts when there is more than one; the first-level account is
 * shown as 银行存款（本户）.
 */
#include "reports/windows/accountchoices.h"

#include <QComboBox>

#include "vouchers/bankaccounts.h"

void addBankAccountChoices(QComboBox *box, const Database &db)
{
    const QList<BankAccounts::Account> accounts = BankAccounts::list(db);
    // With one account or none, nothing is added. Otherwise the indent is two spaces per level
    // plus two, so depth 0 gets 2 spaces and depth 1 gets 4.
    if (accounts.size() <= 1)
        return;
    for (const BankAccounts::Account &a : accounts)
        box->addItem(QString(2 * (a.depth + 1), u' ')
                         + (a.depth == 0 ? QStringLiteral("银行存款（本户）") : a.name),
                     a.id);
}
