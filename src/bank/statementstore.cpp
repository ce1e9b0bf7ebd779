/*
 * Keeps bank statement rows per account in customer_yhdzd, the imports that wrote them in
 * customer_yhdz_dr, and named column-mapping profiles in customer_yhdz_gs. import turns
 * newest-first input around and marks duplicates against the stored fingerprints. It then writes
 * the rest under one import id inside a single transaction. lines reads the rows back in date and
 * insertion order for the reconciliation.
 */
#include "bank/statementstore.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>

#include "audit/audit.h"
#include "store/dates.h"
#include "store/database.h"
#include "store/datevalue.h"
#include "vouchers/moneyaccounts.h"
#include "vouchers/voucher.h"

QList<BankAccount> StatementStore::accounts(const Database &db)
{
    QList<BankAccount> out;
    // Entries are taken in list order: a depth-0 entry switches collecting on only when it is the
    // bank account, so the result is that entry plus every deeper entry after it up to the next
    // depth-0 entry.
    bool inBank = false;
    for (const MoneyAccount &a : MoneyAccounts::list(db)) {
        if (a.depth == 0)
            inBank = a.id == MoneyAccountNames::BankId;
        if (inBank)
            out << BankAccount{a.id, a.name, a.depth};
    }
    return out;
}

QStringList StatementStore::profileNames(const BankAccount &account) const
{
    QStringList names;
    for (const Row &r : db_.select(QStringLiteral("select mc from customer_yhdz_gs where zhid=? order by id"),
                                   {account.key()}))
        names << r.text(QStringLiteral("mc"));
    return names;
}

std::optional<ColumnMapping> StatementStore::profile(const BankAccount &account, const QString &name) const
{
    const Row r = db_.selectOne(QStringLiteral("select gs from customer_yhdz_gs where zhid=? and mc=?"),
                                {account.key(), name});
    if (r.isNull())
        return std::nullopt;
    return ColumnMapping::fromText(r.text(QStringLiteral("gs")));
}

void StatementStore::saveProfile(const BankAccount &account, const QString &name, const ColumnMapping &m)
{
    // Delete then insert, in one transaction with the audit entry, replaces this account's profile
    // of the same name.
    db_.transaction([&] {
        db_.exec(QStringLiteral("delete from customer_yhdz_gs where zhid=? and mc=?"), {account.key(), name});
        db_.exec(QStringLiteral("insert into customer_yhdz_gs(zhid,mc,gs) values(?,?,?)"),
                 {account.key(), name, m.toText()});
        Audit::record(db_, Audit::Kind::Setting, account.name, QStringLiteral("对帐单格式“") + name + u'”');
    });
}

QList<bool> StatementStore::duplicates(const BankAccount &account, const QList<StatementLine> &lines) const
{
    // Counts the stored fingerprints (the zw column import writes). Example: with two held copies
    // of f and three in the file, the first two are marked true and the third false.
    QHash<QString, int> held;
    db_.forEach(QStringLiteral("select zw from customer_yhdzd where zhid=?"), {account.key()},
                [&](const QSqlQuery &q) { ++held[q.value(0).toString()]; });
    QHash<QString, int> seen;
    QList<bool> out;
    out.reserve(lines.size());
    for (const StatementLine &l : lines) {
        const QString f = l.fingerprint();
        const int n = ++seen[f];
        out << (n <= held.value(f));
    }
    return out;
}

StatementStore::ImportResult StatementStore::import(const BankAccount &account,
                                                    const QList<StatementLine> &given,
                                                    const QString &fileName, const QString &encoding,
                                                    const QString &user)
{
    ImportResult result;
    // Many banks list the newest line first; stored oldest first, the rows
    // of one day keep the order their balances follow.
    QList<StatementLine> lines = given;
    // Only the first and last dates are compared; a file whose ends share a day is kept as given.
    if (!lines.isEmpty() && lines.first().date > lines.last().date)
        std::reverse(lines.begin(), lines.end());
    db_.transaction([&] {
        // Marked on the reordered list, so the copies skipped are the first ones in stored order.
        const QList<bool> dup = duplicates(account, lines);
        // The import row starts with zero counts and is updated after the loop; its id becomes
        // drid of every written row.
        db_.exec(
            QStringLiteral("insert into customer_yhdz_dr(zhid,wjm,bm,drsj,czy,hs,tg) values(?,?,?,?,?,0,0)"),
            {account.key(), fileName, encoding,
             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), user});
        result.importId = db_.lastInsertId();
        for (int i = 0; i < lines.size(); ++i) {
            if (dup[i]) {
                ++result.skipped;
                continue;
            }
            const StatementLine &l = lines[i];
            // rq holds the date serial used for ordering and range tests, idate the text form; a
            // missing balance stays NULL, which statementBalanceAt skips.
            db_.exec(
                QStringLiteral("insert into customer_yhdzd(zhid,idate,rq,jefen,yefen,dfmc,lsh,zy,zw,drid) "
                               "values(?,?,?,?,?,?,?,?,?,?)"),
                {account.key(), Dates::toText(l.date), dateSerial(l.date), qint64(l.amount.fen()),
                 l.balance ? QVariant(qint64(l.balance->fen())) : QVariant(), l.counterparty, l.reference,
                 l.summary, l.fingerprint(), result.importId});
            ++result.imported;
            // Called with the running count of written rows.
            if (afterWrite)
                afterWrite(result.imported);
        }
        db_.exec(QStringLiteral("update customer_yhdz_dr set hs=?,tg=? where id=?"),
                 {result.imported, result.skipped, result.importId});
        Audit::record(db_, Audit::Kind::BankReconciliation, account.name,
                      QStringLiteral("导入对帐单 %1：%2 行，跳过重复 %3 行")
                          .arg(fileName)
                          .arg(result.imported)
                          .arg(result.skipped));
    });
    return result;
}

QList<StoredLine> StatementStore::lines(const BankAccount &account) const
{
    QList<StoredLine> out;
    // Ordering by rq then id keeps the rows of one day in the order import wrote them.
    db_.forEach(QStringLiteral("select id,idate,jefen,yefen,dfmc,lsh,zy from customer_yhdzd where zhid=? "
                               "order by rq,id"),
                {account.key()}, [&](const QSqlQuery &q) {
                    StoredLine s;
                    s.id = q.value(0).toLongLong();
                    s.line.date = parseStoredDate(q.value(1).toString());
                    s.line.amount = Money::fromFen(q.value(2).toLongLong());
                    // A NULL balance leaves line.balance unset.
                    if (!q.value(3).isNull())
                        s.line.balance = Money::fromFen(q.value(3).toLongLong());
                    s.line.counterparty = q.value(4).toString();
                    s.line.reference = q.value(5).toString();
                    s.line.summary = q.value(6).toString();
                    out << s;
                });
    return out;
}
