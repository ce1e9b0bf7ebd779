/*
 * Reads and writes a book's opening balances and its company details. load() combines CompanyInfo
 * fields, the initcash and initbankmoney settings, and the bank account rows. finish() stores
 * normalized amounts, the per-account rows and the company details in one transaction.
 * storedText() and displayText() convert between typed and shown amounts.
 */
#include "masterdata/opening.h"

#include "audit/audit.h"
#include "vouchers/bankaccounts.h"
#include "store/database.h"
#include "store/settings.h"

OpeningData OpeningBalances::load() const
{
    CompanyInfo info(db_);
    Settings settings(db_);
    OpeningData d;
    d.companyName = info.value(CompanyInfo::Name);
    d.phone = info.value(CompanyInfo::Phone);
    d.address = info.value(CompanyInfo::Address);
    d.cash = settings.money(QStringLiteral("initcash"));
    d.bank = settings.money(QStringLiteral("initbankmoney"));
    for (const BankAccounts::Account &a : BankAccounts::list(db_)) {
        // A depth-0 account's opening amount replaces the initbankmoney setting as 银行存款's own
        // amount; if several accounts have depth 0, the last one listed wins.
        if (a.depth == 0)
            d.bank = a.opening;
        else
            d.accounts << OpeningData::Account{a.id, a.name, a.opening};
    }
    return d;
}

void OpeningBalances::finish(const OpeningData &company, const QString &cashText, const QString &bankText,
                             const QMap<int, QString> &accountTexts)
{
    const QString cash = storedText(cashText);
    // The total is 银行存款's own amount plus every account's. For example, bank "1000" with accounts
    // "200" and "300.5" gives bank "1500.5"; an unreadable text counts as 0.
    Money total = Money::parse(storedText(bankText)).value_or(Money());
    QMap<int, Money> accounts;
    for (auto it = accountTexts.cbegin(); it != accountTexts.cend(); ++it) {
        const Money m = Money::parse(storedText(it.value())).value_or(Money());
        accounts.insert(it.key(), m);
        total += m;
    }
    const QString bank = total.toShortText();
    db_.transaction([&] {
        // Each account starts from its own amount; 银行存款 keeps the rest.
        if (db_.hasTable(QStringLiteral("customer_yhzh"))) {
            // All rows are deleted and rewritten, so an account missing from accountTexts loses
            // its row; qcfen and yefen both start at the same fen amount.
            db_.exec(QStringLiteral("delete from customer_yhzh"));
            for (auto it = accounts.cbegin(); it != accounts.cend(); ++it)
                db_.exec(QStringLiteral("insert into customer_yhzh(zhid,qcfen,yefen) values(?,?,?)"),
                         {it.key(), qint64(it.value().fen()), qint64(it.value().fen())});
        }
        Settings settings(db_);
        // The audit line reads the old setting texts, so it must run before the settings below are
        // overwritten.
        Audit::record(db_, Audit::Kind::Setting, QStringLiteral("期初余额"),
                      QStringLiteral("现金 ") + settings.text(QStringLiteral("initcash"))
                          + QStringLiteral("，银行存款 ") + settings.text(QStringLiteral("initbankmoney"))
                          + QStringLiteral(" → 现金 ") + cash + QStringLiteral("，银行存款 ") + bank);
        // Each opening value and its current value (yecash, bankmoney) get the same text.
        settings.set(QStringLiteral("initcash"), cash);
        settings.set(QStringLiteral("yecash"), cash);
        settings.set(QStringLiteral("initbankmoney"), bank);
        settings.set(QStringLiteral("bankmoney"), bank);
        writeCompany(company);
    });
}

void OpeningBalances::storeCompany(const OpeningData &company)
{
    db_.transaction([&] { writeCompany(company); });
}

void OpeningBalances::writeCompany(const OpeningData &company)
{
    CompanyInfo info(db_);
    info.setValue(CompanyInfo::Name, company.companyName);
    info.setValue(CompanyInfo::Phone, company.phone);
    info.setValue(CompanyInfo::Address, company.address);
}

QString OpeningBalances::storedText(const QString &typed)
{
    return Money::parse(typed).value_or(Money()).toShortText();
}

QString OpeningBalances::displayText(Money amount)
{
    // abs() drops the sign: -20 shows as "20.00".
    return amount.abs().toTwoDecimals();
}
