#include "masterdata/opening.h"

#include "audit/audit.h"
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
    return d;
}

void OpeningBalances::finish(const OpeningData &company, const QString &cashText,
                             const QString &bankText)
{
    const QString cash = storedText(cashText);
    const QString bank = storedText(bankText);
    db_.transaction([&] {
        Settings settings(db_);
        Audit::record(db_, Audit::Kind::Setting, QStringLiteral("期初余额"),
                      QStringLiteral("现金 ") + settings.text(QStringLiteral("initcash")) + QStringLiteral("，银行存款 ")
                          + settings.text(QStringLiteral("initbankmoney")) + QStringLiteral(" → 现金 ") + cash
                          + QStringLiteral("，银行存款 ") + bank);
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
    return amount.abs().toTwoDecimals();
}
