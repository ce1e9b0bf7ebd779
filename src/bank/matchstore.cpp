/*
 * Keeps the ticks between statement rows (customer_yhdzd) and journal rows in customer_yhdz_pp,
 * with one row per journal key (table, id). matches reads ticks back grouped by statement row. add
 * checks and stores a manual tick, and addVoucher turns a voucher number into keys and then calls
 * add. undo removes every tick of one statement row. autoMatch loads the unticked rows as day
 * numbers and fen, runs MatchEngine, stores its pairs in batches and returns its offers. add, undo
 * and autoMatch each write their audit record inside the same transaction as their changes.
 */
#include "bank/matchstore.h"

#include <QDateTime>

#include "audit/audit.h"
#include "store/database.h"
#include "store/datevalue.h"
#include "vouchers/voucher.h"

namespace {
QString now()
{
    // All the rows written in one call share this local time string as sj.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
} // namespace

QList<BankMatch> MatchStore::matches(const BankAccount &account) const
{
    QList<BankMatch> out;
    QHash<qint64, int> at;
    // The hash on dzdid groups rows whatever their order. The kind comes from the first row of
    // each statement row, and statement rows with no ticks are absent.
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
    // A non-positive id or an empty list is refused before any query runs.
    if (statementId <= 0 || journal.isEmpty())
        return NothingChosen;
    QString refusal;
    // refusal stays empty on success. Each return inside the lambda leaves refusal set and skips
    // the inserts and the audit record.
    db_.transaction([&] {
        // The statement row must belong to this account; a row of another account reads as nothing
        // chosen.
        const Row s = db_.selectOne(QStringLiteral("select jefen from customer_yhdzd where id=? and zhid=?"),
                                    {statementId, account.key()});
        if (s.isNull()) {
            refusal = NothingChosen;
            return;
        }
        // A statement row that is already ticked must be undone before it can be ticked again.
        if (!db_.selectOne(QStringLiteral("select id from customer_yhdz_pp where dzdid=?"), {statementId})
                 .isNull()) {
            refusal = Taken;
            return;
        }
        // The amounts come from BankJournal::entries, so a key for an hr/hrfix row or another
        // account's row is missing there and refused.
        QHash<JournalKey, Money> amounts;
        for (const JournalEntry &e : BankJournal::entries(db_, account))
            amounts.insert(e.key, e.amount);
        Money sum;
        for (const JournalKey &k : journal) {
            if (!amounts.contains(k)) {
                refusal = NothingChosen;
                return;
            }
            // A journal row already in another match makes the whole tick Taken, in line with
            // UNIQUE(jb, jid).
            if (!db_.selectOne(QStringLiteral("select id from customer_yhdz_pp where jb=? and jid=?"),
                               {k.table, k.id})
                     .isNull()) {
                refusal = Taken;
                return;
            }
            sum += amounts.value(k);
        }
        // Example: a statement row of -120.00 (jefen -12000) matches journal rows of -70.00 and
        // -50.00, but not -70.00 alone.
        if (sum.fen() != s.integer(QStringLiteral("jefen"))) {
            refusal = NotEqual;
            return;
        }
        const QString t = now();
        // Every row of one tick shares the same kind, time and user.
        for (const JournalKey &k : journal)
            db_.exec(
                QStringLiteral("insert into customer_yhdz_pp(dzdid,jb,jid,lx,sj,czy) values(?,?,?,?,?,?)"),
                {statementId, k.table, k.id, kind, t, user});
        Audit::record(db_, Audit::Kind::BankReconciliation, account.name,
                      QStringLiteral("对帐单第 %1 行勾对 %2 笔").arg(statementId).arg(journal.size()));
    });
    return refusal;
}

QString MatchStore::addVoucher(const BankAccount &account, qint64 statementId, const QString &voucherNumber,
                               const QString &user)
{
    // Every journal entry with that number becomes part of the tick. A number with no entries
    // gives an empty list, which add refuses as NothingChosen.
    QList<JournalKey> keys;
    for (const JournalEntry &e : BankJournal::entries(db_, account))
        if (e.number == voucherNumber)
            keys << e.key;
    return add(account, statementId, keys, QStringLiteral("voucher"), user);
}

bool MatchStore::undo(qint64 statementId)
{
    bool undone = false;
    db_.transaction([&] {
        // exec's result is used as a count; only a delete that removed rows counts as undone and
        // gets an audit record. statementId is not checked against any account.
        undone = db_.exec(QStringLiteral("delete from customer_yhdz_pp where dzdid=?"), {statementId}) > 0;
        if (undone)
            Audit::record(db_, Audit::Kind::BankReconciliation, QString::number(statementId),
                          QStringLiteral("取消勾对"));
    });
    return undone;
}

namespace {
// Only what matching needs, read straight into day numbers and fen.
void unmatchedStatement(Database &db, const BankAccount &account, QList<qint64> &ids,
                        QList<MatchEngine::Item> &items)
{
    // The id list and the item list are filled in step, so an engine index maps straight back to a
    // database id.
    db.forEach(QStringLiteral("select s.id,s.rq,s.jefen from customer_yhdzd s where s.zhid=? and not exists "
                              "(select 1 from customer_yhdz_pp p where p.dzdid=s.id) order by s.rq,s.id"),
               {account.key()}, [&](const QSqlQuery &q) {
                   ids << q.value(0).toLongLong();
                   items << MatchEngine::Item{q.value(1).toLongLong(), q.value(2).toLongLong()};
               });
}

// The filters match BankJournal's LcWhere and BankWhere. Rows that are already ticked, or whose
// date does not give a day number, are also excluded.
void unmatchedJournal(Database &db, const BankAccount &account, QList<JournalKey> &keys,
                      QList<MatchEngine::Item> &items)
{
    // A statement belongs to one account and matches only that account's
    // bank rows (and, below 银行存款, vouchers from before those had any).
    auto add = [&](const QString &table) {
        return [&keys, &items, table](const QSqlQuery &q) {
            keys << JournalKey{table, q.value(0).toLongLong()};
            items << MatchEngine::Item{q.value(1).toLongLong(), q.value(2).toLongLong()};
        };
    };
    if (account.id != MoneyAccountNames::BankId)
        db.forEach(
            QStringLiteral("select c.编号,datevalue(c.日期),case when c.单据类型='收入单' then 1 else -1 end"
                           "*cast(round(coalesce(c.d_je,0)*100) as integer) from customer_lc c "
                           "where c.d_zh=? and c.单据类型 in ('收入单','往来支出','现金支出') "
                           "and coalesce(c.hr,0)=0 and coalesce(c.hrfix,0)=0 "
                           "and datevalue(c.日期) is not null and not exists "
                           "(select 1 from customer_lsz_bank b where b.单据编号=c.单据编号) and not exists "
                           "(select 1 from customer_yhdz_pp p where p.jb='lc' and p.jid=c.编号)"),
            {account.name}, add(QStringLiteral("lc")));
    db.forEach(
        QStringLiteral("select b.帐款编号,datevalue(b.录入时间),cast(round(b.金额*100) as integer) "
                       "from customer_lsz_bank b where coalesce(b.zhid,25)=? and coalesce(b.hr,0)=0 "
                       "and coalesce(b.hrfix,0)=0 and datevalue(b.录入时间) is not null and not exists "
                       "(select 1 from customer_yhdz_pp p where p.jb='bank' and p.jid=b.帐款编号)"),
        {account.id}, add(QStringLiteral("bank")));
}
} // namespace

MatchStore::AutoResult MatchStore::autoMatch(const BankAccount &account, int toleranceDays,
                                             const QString &user)
{
    AutoResult result;
    // The reads and the inserts run in one transaction, so the ticks stored are based on the same
    // rows the engine saw.
    db_.transaction([&] {
        QList<qint64> sIds;
        QList<MatchEngine::Item> sItems;
        unmatchedStatement(db_, account, sIds, sItems);
        QList<JournalKey> jKeys;
        QList<MatchEngine::Item> jItems;
        unmatchedJournal(db_, account, jKeys, jItems);
        const MatchEngine::Result r = MatchEngine::run(sItems, jItems, toleranceDays);

        // Many rows per statement: a year's ticks are stored in a blink.
        const QString t = now();
        // Each row binds 5 parameters, so a batch is one insert with 320 placeholders. Example:
        // 150 journal rows go in as inserts of 64, 64 and 22.
        constexpr int Batch = 64;
        QVariantList params;
        int pending = 0;
        auto flush = [&] {
            if (pending == 0)
                return;
            QString sql = QStringLiteral("insert into customer_yhdz_pp(dzdid,jb,jid,lx,sj,czy) values");
            for (int i = 0; i < pending; ++i)
                sql += i ? QStringLiteral(",(?,?,?,'auto',?,?)") : QStringLiteral("(?,?,?,'auto',?,?)");
            db_.exec(sql, params);
            params.clear();
            pending = 0;
        };
        for (const MatchEngine::Pair &p : r.pairs) {
            for (int j : p.journal) {
                params << sIds[p.statement] << jKeys[j].table << jKeys[j].id << t << user;
                if (++pending == Batch)
                    flush();
            }
            // ticked counts statement rows, not journal rows; a set of three journal rows counts
            // once.
            ++result.ticked;
        }
        flush();
        if (result.ticked > 0)
            Audit::record(db_, Audit::Kind::BankReconciliation, account.name,
                          QStringLiteral("自动勾对 %1 笔").arg(result.ticked));
        // Offers are turned into database ids and journal keys, and they are returned without
        // being stored.
        for (const MatchEngine::Offer &o : r.offers) {
            QList<JournalKey> c;
            for (int j : o.candidates)
                c << jKeys[j];
            result.offers << qMakePair(sIds[o.statement], c);
        }
    });
    return result;
}
