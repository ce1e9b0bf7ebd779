#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class Database;

// The rights flags of one user, from `customer_qx`. A user without a row has
// every right off.
class Rights {
public:
    static const QStringList &allFlags();
    static Rights load(const Database &db, const QString &staffNo);
    static Rights all();

    bool has(const QString &flag) const { return set_.contains(flag); }
    void grant(const QString &flag) { set_.insert(flag); }
    void revoke(const QString &flag) { set_.remove(flag); }

private:
    QSet<QString> set_;
};
