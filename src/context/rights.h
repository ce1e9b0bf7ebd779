#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The rights flags of one user (stored in `customer_qx`, see RightsStore). A
// user without a row has every right off.
class Rights {
public:
    // The 33 flags of the delivered rights table, in column order.
    static const QStringList &allFlags();
    // Flags added to the table since, each gating a function of its own.
    static const QStringList &addedFlags();
    // What the staff window's rights table calls an added flag.
    static QString labelOf(const QString &flag);
    static Rights all();

    bool has(const QString &flag) const { return set_.contains(flag); }
    void grant(const QString &flag) { set_.insert(flag); }
    void revoke(const QString &flag) { set_.remove(flag); }

private:
    QSet<QString> set_;
};
