#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "bank/columnmapping.h"

class Database;

// A bank account the reconciliation works on: "银行存款" or one below it.
struct BankAccount {
    int id = 0;
    QString name;
    int depth = 0;
    QString key() const { return QString::number(id); }
};

// A statement row as stored.
struct StoredLine {
    qint64 id = 0;
    StatementLine line;
};

// Statement rows per account, their imports and the column-mapping profiles.
class StatementStore {
public:
    explicit StatementStore(Database &db) : db_(db) {}

    // "银行存款" followed by the accounts below it, each under its parent.
    static QList<BankAccount> accounts(const Database &db);

    // Profiles remembered for an account, by name.
    QStringList profileNames(const BankAccount &account) const;
    std::optional<ColumnMapping> profile(const BankAccount &account, const QString &name) const;
    void saveProfile(const BankAccount &account, const QString &name, const ColumnMapping &m);

    // Marks which lines the account holds already: the n-th copy of a line
    // in the file is a duplicate when the account holds n copies or more,
    // so an overlapping statement adds only its new lines while two equal
    // charges on one day both stay.
    QList<bool> duplicates(const BankAccount &account, const QList<StatementLine> &lines) const;

    struct ImportResult {
        int imported = 0;
        int skipped = 0;
        qint64 importId = 0;
    };
    // Writes the lines that are not duplicates, all or nothing.
    ImportResult import(const BankAccount &account, const QList<StatementLine> &lines,
                        const QString &fileName, const QString &encoding, const QString &user);

    QList<StoredLine> lines(const BankAccount &account) const;
    // Test hook: runs after every row written; throwing rolls the import back.
    std::function<void(int)> afterWrite;

private:
    Database &db_;
};
