#include "bank/matchstore.h"

#include <QDateTime>

#include "store/database.h"
#include "store/datevalue.h"

namespace {
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
}

QList<BankMatch> MatchStore::matches(const BankAccount &account) const
{
    QList<BankMatch> out;
    QHash<qint64, int> at;
    db_.forEach(QStringLiteral("select p.dzdid,p.jb,p.jid,p.lx from customer_yhdz_pp p "
                               "join customer_yhdzd s on s.id=p.dzdid where s.zhid=? order by p.dzdid,p.id"),
                {account.key()}, [&](const QSqlQuery &q) {
                    const qint64 sid = q.value(0).toLongLong();
                    auto it = at.find(sid);
                    if (it == at.end()) {
                        it = at.insert(sid, int(out.size()));
                        out << BankMatch{sid, {}, q.value(3).toString()};
                    }
                    out[*it].journal << JournalKey{q.value(1).toString(), q.value(2).toLongLong()};
                });
    return out;
}

QString MatchStore::add(const BankAccount &account, qint64 statementId, const QList<JournalKey> &journal,
                        const QString &kind, const QString &user)
{
    if (statementId <= 0 || journal.isEmpty())
        return NothingChosen;
    QString refusal;
    db_.transaction([&] {
        const Row s = db_.selectOne(QStringLiteral("select jefen from customer_yhdzd where id=? and zhid=?"),
                                    {statementId, account.key()});
        if (s.isNull()) {
            refusal = NothingChosen;
            return;
        }
        if (!db_.selectOne(QStringLiteral("select id from customer_yhdz_pp where dzdid=?"), {statementId}).isNull()) {
            refusal = Taken;
            return;
        }
        QHash<JournalKey, Money> amounts;
        for (const JournalEntry &e : BankJournal::entries(db_, account))
            amounts.insert(e.key, e.amount);
        Money sum;
        for (const JournalKey &k : journal) {
            if (!amounts.contains(k)) {
                refusal = NothingChosen;
                return;
            }
            if (!db_.selectOne(QStringLiteral("select id from customer_yhdz_pp where jb=? and jid=?"),
                               {k.table, k.id}).isNull()) {
                refusal = Taken;
                return;
            }
            sum += amounts.value(k);
        }
        if (sum.fen() != s.integer(QStringLiteral("jefen"))) {
            refusal = NotEqual;
            return;
        }
        const QString t = now();
        for (const JournalKey &k : journal)
            db_.exec(QStringLiteral("insert into customer_yhdz_pp(dzdid,jb,jid,lx,sj,czy) values(?,?,?,?,?,?)"),
                     {statementId, k.table, k.id, kind, t, user});
    });
    return refusal;
}

QString MatchStore::addVoucher(const BankAccount &account, qint64 statementId, const QString &voucherNumber,
                              const QString &user)
{
    QList<JournalKey> keys;
    for (const JournalEntry &e : BankJournal::entries(db_, account))
        if (e.number == voucherNumber)
            keys << e.key;
    return add(account, statementId, keys, QStringLiteral("voucher"), user);
}

bool MatchStore::undo(qint64 statementId)
{
    return db_.exec(QStringLiteral("delete from customer_yhdz_pp where dzdid=?"), {statementId}) > 0;
}

MatchStore::AutoResult MatchStore::autoMatch(const BankAccount &account, int toleranceDays, const QString &user)
{
    AutoResult result;
    db_.transaction([&] {
        QSet<qint64> takenStatement;
        QSet<JournalKey> takenJournal;
        for (const BankMatch &m : matches(account)) {
            takenStatement.insert(m.statementId);
            for (const JournalKey &k : m.journal)
                takenJournal.insert(k);
        }
        QList<qint64> sIds;
        QList<MatchEngine::Item> sItems;
        for (const StoredLine &l : StatementStore(db_).lines(account)) {
            if (takenStatement.contains(l.id))
                continue;
            sIds << l.id;
            sItems << MatchEngine::Item{dateSerial(l.line.date), l.line.amount.fen()};
        }
        QList<JournalKey> jKeys;
        QList<MatchEngine::Item> jItems;
        for (const JournalEntry &e : BankJournal::entries(db_, account)) {
            if (takenJournal.contains(e.key) || !e.date.isValid())
                continue;
            jKeys << e.key;
            jItems << MatchEngine::Item{dateSerial(e.date), e.amount.fen()};
        }
        const MatchEngine::Result r = MatchEngine::run(sItems, jItems, toleranceDays);
        const QString t = now();
        for (const MatchEngine::Pair &p : r.pairs) {
            for (int j : p.journal)
                db_.exec(QStringLiteral("insert into customer_yhdz_pp(dzdid,jb,jid,lx,sj,czy) values(?,?,?,?,?,?)"),
                         {sIds[p.statement], jKeys[j].table, jKeys[j].id, QStringLiteral("auto"), t, user});
            ++result.ticked;
        }
        for (const MatchEngine::Offer &o : r.offers) {
            QList<JournalKey> c;
            for (int j : o.candidates)
                c << jKeys[j];
            result.offers << qMakePair(sIds[o.statement], c);
        }
    });
    return result;
}
