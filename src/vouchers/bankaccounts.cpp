/*
 * Keeps per-account bank balances on top of the book's bank totals. Accounts below 银行存款 are found
 * by walking the money-account tree. Their opening amounts and balances are stored in whole fen in
 * customer_yhzh, while 银行存款 itself is never stored there. Its share is derived as the settings
 * total minus the stored shares. The reads compute that difference on each call, and the writes
 * change either a share row or the tree.
 */
#include "vouchers/bankaccounts.h"

#include "common/dialogs.h"
#include "store/database.h"
#include "store/settings.h"
#include "vouchers/moneyaccounts.h"
#include "vouchers/voucher.h"

namespace {
constexpr int NameLimit = 50;

// The book counts as open unless the setting reads "0" after trimming; an empty value also counts
// as open.
bool bookIsOpen(const Database &db)
{
    return Settings(const_cast<Database &>(db)).text(QStringLiteral("createion")).trimmed() != u"0";
}

// Before the book is open, bankmoney is not consulted: both the opening and the balance come from
// initbankmoney.
Money total(const Database &db, bool opening)
{
    Settings s(const_cast<Database &>(db));
    if (opening || !bookIsOpen(db))
        return s.money(QStringLiteral("initbankmoney"));
    return s.money(QStringLiteral("bankmoney"));
}

bool hasTable(const Database &db)
{
    return db.hasTable(QStringLiteral("customer_yhzh"));
}

// Share of the accounts below 银行存款, by id.
struct Shares {
    QMap<int, Money> opening;
    QMap<int, Money> balance;
    Money openingSum;
    Money balanceSum;
};

Shares shares(const Database &db)
{
    Shares s;
    // A book without customer_yhzh has no shares, so 銀行存款 then holds the whole total.
    if (!hasTable(db))
        return s;
    db.forEach(QStringLiteral("select zhid, qcfen, yefen from customer_yhzh"), {}, [&](const QSqlQuery &q) {
        const int id = q.value(0).toInt();
        const Money o = Money::fromFen(q.value(1).toLongLong());
        const Money b = Money::fromFen(q.value(2).toLongLong());
        s.opening[id] = o;
        s.balance[id] = b;
        s.openingSum += o;
        s.balanceSum += b;
    });
    return s;
}

// MoneyAccounts::list puts each depth-0 account before its descendants. The flag set at each
// top-level row therefore keeps 银行存款 and everything after it up to the next top-level row; for
// example, 现金, 零用, 银行存款, 工行 yields 银行存款, 工行.
QList<MoneyAccount> bankEntries(const Database &db)
{
    const QList<MoneyAccount> all = MoneyAccounts::list(db);
    QList<MoneyAccount> out;
    bool bank = false;
    for (const MoneyAccount &a : all) {
        if (a.depth == 0)
            bank = a.id == MoneyAccountNames::BankId;
        if (bank)
            out << a;
    }
    return out;
}

// The checks run in order and the first failure is returned. exceptId lets rename keep its own
// name; add passes 0.
QString checkName(const Database &db, const QString &name, int exceptId)
{
    if (name.isEmpty())
        return QStringLiteral("请输入帐户名称");
    // The limit counts QChar units, so a name of 50 Chinese characters passes and one of 51 is
    // refused.
    if (name.size() > NameLimit)
        return QStringLiteral("帐户名称不能超过%1个字").arg(NameLimit);
    if (Names::hasSpecialChars(name))
        return QStringLiteral("请不要使用特殊的字符");
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("帐户名称不能含有控制字符");
    // Vouchers name their account by its text: two accounts that read alike
    // would be one account to every voucher.
    if (name.compare(MoneyAccountNames::None, Qt::CaseInsensitive) == 0)
        return QStringLiteral("已有名为“") + name + QStringLiteral("”的帐户");
    // The comparison ignores case and covers every money account, cash side included, not just
    // bank accounts.
    for (const MoneyAccount &a : MoneyAccounts::list(db))
        if (a.id != exceptId && a.name.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("已有名为“") + a.name + QStringLiteral("”的帐户");
    return QString();
}

// Only an account below 银行存款 qualifies. 银行存款 itself has depth 0, and ids under 现金 are not in
// bankEntries.
std::optional<MoneyAccount> below(const Database &db, int id)
{
    for (const MoneyAccount &a : bankEntries(db))
        if (a.id == id && a.depth > 0)
            return a;
    return std::nullopt;
}
} // namespace

bool BankAccounts::hasAccountColumns(const Database &db)
{
    // Both the zhid column and the share table must exist; either one alone counts as not
    // migrated.
    return db.columns(QStringLiteral("customer_lsz_bank")).contains(QStringLiteral("zhid")) && hasTable(db);
}

void BankAccounts::ensureSchema(Database &db, const std::function<void(int)> &afterWrite)
{
    // Returns early only when the bank journal is absent or fully migrated, so a book with zhid
    // but no customer_yhzh still gets the index and the table.
    if (!db.hasTable(QStringLiteral("customer_lsz_bank")) || hasAccountColumns(db))
        return;
    int n = 0;
    // n is bumped after afterWrite sees it, so the hook gets 0, 1, 2 and so on in statement order.
    auto run = [&](const QString &sql) {
        db.exec(sql);
        if (afterWrite)
            afterWrite(n);
        ++n;
    };
    db.transaction([&] {
        // The columns are read again inside the transaction. Only a missing zhid triggers the
        // column adds and the backfill.
        const QStringList columns = db.columns(QStringLiteral("customer_lsz_bank"));
        if (!columns.contains(QStringLiteral("zhid"))) {
            run(QStringLiteral("alter table customer_lsz_bank add column zhid INTEGER"));
            // zhye is added only when absent, but the backfill that follows runs whenever zhid was
            // just added.
            if (!columns.contains(QStringLiteral("zhye")))
                run(QStringLiteral("alter table customer_lsz_bank add column zhye REAL"));
            // Before accounts had balances every bank row moved 银行存款 itself.
            run(QStringLiteral("update customer_lsz_bank set zhid=25, zhye=余额"));
        }
        run(QStringLiteral("create index if not exists ix_bank_zh on customer_lsz_bank(zhid, 帐款编号)"));
        // Shares are whole-fen integers with 0 defaults, so a row inserted with only zhid has a
        // zero opening and balance.
        run(QStringLiteral("create table if not exists customer_yhzh (zhid INTEGER PRIMARY KEY,"
                           " qcfen INTEGER NOT NULL DEFAULT 0, yefen INTEGER NOT NULL DEFAULT 0)"));
    });
}

QList<BankAccounts::Account> BankAccounts::list(const Database &db)
{
    const Shares s = shares(db);
    QList<Account> out;
    for (const MoneyAccount &a : bankEntries(db)) {
        Account acc{a.id, a.name, a.depth, {}, {}};
        // 银行存款 takes the remainder. For example, a total of 1000.00 with shares of 300.00 and
        // 200.00 below it gives 银行存款 500.00, so the listed amounts sum to the total.
        if (a.id == MoneyAccountNames::BankId) {
            acc.opening = total(db, true) - s.openingSum;
            acc.balance = total(db, false) - s.balanceSum;
        } else {
            // QMap::value gives a default Money for an account with no customer_yhzh row.
            acc.opening = s.opening.value(a.id);
            acc.balance = s.balance.value(a.id);
        }
        out << acc;
    }
    return out;
}

std::optional<int> BankAccounts::idOf(const Database &db, const QString &name)
{
    // Names are compared exactly here, unlike in checkName. 银行存款 is answered without a lookup, and
    // an empty name or 现金 gets nothing before the tree is walked.
    if (name == MoneyAccountNames::Bank)
        return MoneyAccountNames::BankId;
    if (name.isEmpty() || name == MoneyAccountNames::Cash)
        return std::nullopt;
    for (const MoneyAccount &a : bankEntries(db))
        if (a.name == name)
            return a.id;
    return std::nullopt;
}

Money BankAccounts::balance(const Database &db, int id)
{
    const Shares s = shares(db);
    if (id == MoneyAccountNames::BankId)
        return total(db, false) - s.balanceSum;
    return s.balance.value(id);
}

Money BankAccounts::opening(const Database &db, int id)
{
    const Shares s = shares(db);
    if (id == MoneyAccountNames::BankId)
        return total(db, true) - s.openingSum;
    return s.opening.value(id);
}

Money BankAccounts::move(Database &db, int id, Money delta, Money newTotal)
{
    // For 银行存款 nothing is written. Its balance is the new total minus all stored shares; for
    // example, newTotal 800.00 with shares summing to 300.00 returns 500.00.
    if (id == MoneyAccountNames::BankId) {
        const Row r = db.selectOne(QStringLiteral("select coalesce(sum(yefen),0) as s from customer_yhzh"));
        return newTotal - Money::fromFen(r.integer(QStringLiteral("s")));
    }
    // This is an upsert: an account without a row gets one with a zero opening and delta as its
    // balance, and otherwise delta is added to the stored fen. The balance is then read back so
    // the caller gets the stored result.
    db.exec(QStringLiteral("insert into customer_yhzh(zhid,qcfen,yefen) values(?,0,?)"
                           " on conflict(zhid) do update set yefen=customer_yhzh.yefen+excluded.yefen"),
            {id, qint64(delta.fen())});
    const Row r = db.selectOne(QStringLiteral("select yefen from customer_yhzh where zhid=?"), {id});
    return Money::fromFen(r.integer(QStringLiteral("yefen")));
}

void BankAccounts::applyCopiedRows(Database &db, const QString &number)
{
    // Takes only this voucher's rows whose zhye is still null. A null zhid counts as 银行存款 (25),
    // and the amount is rounded to whole fen.
    QList<QVariantList> rows = db.selectValues(
        QStringLiteral("select 帐款编号, coalesce(zhid,25), cast(round(金额*100) as integer), 余额"
                       " from customer_lsz_bank where 单据编号=? and zhye is null order by 帐款编号"),
        {number});
    // Rows are applied in 帐款编号 order, so each account's balance steps through them in turn. Each
    // row's 余额 serves as newTotal when the row belongs to 银行存款.
    for (const QVariantList &r : rows) {
        const Money own =
            move(db, r[1].toInt(), Money::fromFen(r[2].toLongLong()), Money::fromDouble(r[3].toDouble()));
        db.exec(QStringLiteral("update customer_lsz_bank set zhye=? where 帐款编号=?"),
                {own.toDouble(), r[0]});
    }
}

void BankAccounts::setOpenings(Database &db, const QMap<int, Money> &openings)
{
    // The table is emptied first, so any account missing from openings starts at 0.
    db.transaction([&] {
        Money sum;
        db.exec(QStringLiteral("delete from customer_yhzh"));
        for (auto it = openings.cbegin(); it != openings.cend(); ++it) {
            // Every value adds to the total, including 银行存款's and zero ones. For example, {25:
            // 500.00, 31: 300.00} writes 800.00 to both settings, while only account 31 gets a
            // row.
            sum += it.value();
            // A missing row reads as zero, so 银行存款 and zero shares need no row.
            if (it.key() == MoneyAccountNames::BankId || it.value().isZero())
                continue;
            db.exec(QStringLiteral("insert into customer_yhzh(zhid,qcfen,yefen) values(?,?,?)"),
                    {it.key(), qint64(it.value().fen()), qint64(it.value().fen())});
        }
        Settings s(db);
        s.setMoney(QStringLiteral("initbankmoney"), sum);
        s.setMoney(QStringLiteral("bankmoney"), sum);
    });
}

QString BankAccounts::add(Database &db, const QString &given, int *newId)
{
    // The name is trimmed before both the check and the insert, so surrounding spaces never reach
    // the tree.
    const QString name = given.trimmed();
    const QString refusal = checkName(db, name, 0);
    if (!refusal.isEmpty())
        return refusal;
    db.transaction([&] {
        // The account goes directly under 银行存款, with its parent stored as the text '25' that
        // list() parses. It then gets a zero share row in the same transaction.
        db.exec(
            QStringLiteral(
                "insert into customer_kjkm(科目全名,parentid,pro,sys,备注) values(?,'25','class','0','')"),
            {name});
        // newId is written only when the body gets past both inserts.
        const qint64 id = db.lastInsertId();
        db.exec(QStringLiteral("insert into customer_yhzh(zhid,qcfen,yefen) values(?,0,0)"
                               " on conflict(zhid) do nothing"),
                {id});
        if (newId)
            *newId = static_cast<int>(id);
    });
    return QString();
}

QString BankAccounts::rename(Database &db, int id, const QString &given)
{
    if (id == MoneyAccountNames::BankId)
        return QStringLiteral("银行存款是系统帐户，不能修改");
    // Only accounts below 银行存款 can be renamed; ids under 现金 or unknown ids are refused here.
    if (!below(db, id))
        return QStringLiteral("请选择一个银行帐户");
    const QString name = given.trimmed();
    const QString refusal = checkName(db, name, id);
    if (!refusal.isEmpty())
        return refusal;
    // Movements keep the account's id, so its history stays with it.
    db.exec(QStringLiteral("update customer_kjkm set 科目全名=? where id=?"), {name, id});
    return QString();
}

QString BankAccounts::remove(Database &db, int id)
{
    if (id == MoneyAccountNames::BankId)
        return QStringLiteral("银行存款是系统帐户，不能删除");
    const std::optional<MoneyAccount> account = below(db, id);
    if (!account)
        return QStringLiteral("请选择一个银行帐户");
    const QString named = QStringLiteral("帐户“") + account->name + QStringLiteral("”");
    // An account that has children of its own cannot be deleted, whatever their balances. parentid
    // is matched as text, the way the tree stores it.
    if (!db.selectOne(QStringLiteral("select id from customer_kjkm where parentid=? limit 1"),
                      {QString::number(id)})
             .isNull())
        return named + QStringLiteral("下还有其他帐户，不能删除。");
    // Both the opening and the balance must be zero. The refusal shows the balance first, then the
    // opening, each with two decimals.
    if (!opening(db, id).isZero() || !balance(db, id).isZero())
        return named + QStringLiteral("还有余额") + balance(db, id).toTwoDecimals()
               + QStringLiteral("元（期初") + opening(db, id).toTwoDecimals()
               + QStringLiteral("元），不能删除。");
    // Any use blocks deletion: bank rows matched by id, the customer_lc and customer_lsz_total
    // rows matched by the account's name, and customer_yhdzd rows matched by the id as text when
    // that table exists.
    const bool moved =
        !db.selectOne(QStringLiteral("select 1 from customer_lsz_bank where zhid=? limit 1"), {id}).isNull()
        || !db.selectOne(QStringLiteral("select 1 from customer_lc where d_zh=? limit 1"), {account->name})
                .isNull()
        || !db.selectOne(QStringLiteral("select 1 from customer_lsz_total where 类别=? limit 1"),
                         {account->name})
                .isNull()
        || (db.hasTable(QStringLiteral("customer_yhdzd"))
            && !db.selectOne(QStringLiteral("select 1 from customer_yhdzd where zhid=? limit 1"),
                             {QString::number(id)})
                    .isNull());
    if (moved)
        return named + QStringLiteral("已有收支或对帐记录，不能删除；这些记录要靠它查看。");
    // The share row, any customer_yhdz_gs rows and the tree entry are removed in one transaction,
    // so a failure leaves the account as it was.
    db.transaction([&] {
        db.exec(QStringLiteral("delete from customer_yhzh where zhid=?"), {id});
        if (db.hasTable(QStringLiteral("customer_yhdz_gs")))
            db.exec(QStringLiteral("delete from customer_yhdz_gs where zhid=?"), {QString::number(id)});
        db.exec(QStringLiteral("delete from customer_kjkm where id=?"), {id});
    });
    return QString();
}
