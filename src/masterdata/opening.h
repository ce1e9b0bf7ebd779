#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "store/money.h"

class Database;

// Company details and opening cash and bank money of a new book.
struct OpeningData {
    QString companyName;
    QString address;
    QString phone;
    Money cash; // initcash
    Money bank; // 银行存款 itself: initbankmoney less the accounts below it
    // The accounts below 银行存款 with their opening amounts.
    struct Account {
        int id = 0;
        QString name;
        Money opening;
    };
    QList<Account> accounts;
};

class OpeningBalances {
public:
    explicit OpeningBalances(Database &db) : db_(db) {}

    // The stored values; a missing or non-numeric amount reads as 0.
    OpeningData load() const;

    // "完成": the opening amounts become the current balances too, and the
    // company details are stored, all in one transaction.
    // bankText is 银行存款's own amount; accountTexts the amounts of the
    // accounts below it by id. `initbankmoney` is their sum.
    void finish(const OpeningData &company, const QString &cashText, const QString &bankText,
                const QMap<int, QString> &accountTexts = {});
    // Every close stores the company details.
    void storeCompany(const OpeningData &company);

    // The text kept in `restr` for a typed amount: "1500", "20000.5", "-20";
    // an empty (or unreadable) field stores "0".
    static QString storedText(const QString &typed);
    // What an amount field shows while it is not focused: two decimals, no
    // thousands separators and no minus sign ("20.00" for -20).
    static QString displayText(Money amount);

private:
    void writeCompany(const OpeningData &company);
    Database &db_;
};
