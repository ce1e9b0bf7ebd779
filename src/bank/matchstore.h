#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "bank/bankjournal.h"
#include "bank/matchengine.h"
#include "bank/statementstore.h"

class Database;

// A stored match: one statement row with the journal rows it stands for.
struct BankMatch {
    qint64 statementId = 0;
    QList<JournalKey> journal;
    QString kind; // "auto", "manual", "voucher"
};

// The matches of an account. Made by the automatic run or by the user, and
// undone only by the user.
class MatchStore {
public:
    explicit MatchStore(Database &db) : db_(db) {}

    QList<BankMatch> matches(const BankAccount &account) const;

    // A refusal text, or empty when the match was stored. The journal rows'
    // amounts must add up to the statement row's.
    QString add(const BankAccount &account, qint64 statementId, const QList<JournalKey> &journal,
                const QString &kind, const QString &user);
    // Matches the rows a voucher just posted from a statement row wrote, on
    // whatever day it had to be dated.
    QString addVoucher(const BankAccount &account, qint64 statementId, const QString &voucherNumber,
                       const QString &user);
    // Undoes the match of a statement row; false when it had none.
    bool undo(qint64 statementId);

    struct AutoResult {
        int ticked = 0;
        // Offers: a statement row id with the journal rows it could be.
        QList<QPair<qint64, QList<JournalKey>>> offers;
    };
    // Runs the engine on the unmatched rows and stores its pairs in one go.
    AutoResult autoMatch(const BankAccount &account, int toleranceDays, const QString &user);

    inline static const QString NotEqual = QStringLiteral("对帐单金额与所选帐目金额合计不相等，不能勾对");
    inline static const QString Taken = QStringLiteral("所选的记录已经勾对过了");
    inline static const QString NothingChosen = QStringLiteral("请选择一条对帐单记录和至少一条帐目记录");

private:
    Database &db_;
};
