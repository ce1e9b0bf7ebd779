/*
 * Writes every row and balance change of one posting: the voucher row, then the kind's ledger and
 * journal rows and the balance settings they move. write picks one of three writers by kind. Every
 * statement goes through run, insertVoucher or writeBalance, which count statements and call the
 * afterWrite_ hook after each one. Balances come from `setting` rows: the running keys once
 * `createion` is anything but "0", the opening keys before. A missing or unreadable balance throws
 * PostingRefused instead of writing on a guess. The writer opens no transaction; the caller's
 * transaction holds all its statements.
 */
#include "vouchers/postingwriter.h"

#include "vouchers/bankaccounts.h"
#include "store/dates.h"
#include "store/database.h"
#include "store/settings.h"
#include "vouchers/settlement.h"
#include "vouchers/vouchergrid.h"

namespace {

// Every amount bound into a statement takes this stored form, so all tables get amounts in one
// shape.
QVariant num(Money m)
{
    return PostingWriter::stored(m);
}

// Thirteen columns and thirteen placeholders; every value list passed to insertCashOrBank must
// have exactly thirteen entries in this order, with 余额 at index 4.
const QString journalColumns = QStringLiteral(
    "(录入时间,客户名称,收支种类,金额,余额,类别,操作员,备注,单据编号,realje,yfys,摘要,softcraft)"
    " values(?,?,?,?,?,?,?,?,?,?,?,?,?)");
} // namespace

namespace {
// Any key other than the first three, `initbankmoney` included, gets the opening bank deposit's
// name.
QString balanceName(const QString &key)
{
    if (key == u"yecash")
        return QStringLiteral("现金余额");
    if (key == u"bankmoney")
        return QStringLiteral("银行存款余额");
    if (key == u"initcash")
        return QStringLiteral("期初现金");
    return QStringLiteral("期初银行存款");
}

// Thrown both when a balance row cannot be read and when an update of one changes no row.
PostingRefused missingBalance(const QString &key)
{
    return PostingRefused(QStringLiteral("帐套设置中缺少") + balanceName(key) + QStringLiteral("（") + key
                          + QStringLiteral("），单据未过帐。请恢复备份或进行数据维护后再过帐。"));
}
} // namespace

// An id that parses as a whole number binds as an integer, so "12" matches an integer id column.
// Any other text binds unchanged.
QVariant PostingWriter::partnerKey(const QString &id)
{
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(id);
}

// Any trimmed text other than "0" counts as open.
bool PostingWriter::bookIsOpen(Database &db)
{
    return Settings(db).text(QStringLiteral("createion")).trimmed() != QStringLiteral("0");
}

// Three outcomes: no row throws, blank text reads as zero, and unparsable text throws with the
// text quoted so it can be found and repaired.
Money PostingWriter::balanceSetting(Database &db, const QString &key)
{
    const Row row = db.selectOne(QStringLiteral("select restr from setting where setname=?"), {key});
    if (row.isNull())
        throw missingBalance(key);
    const QString text = row.text(QStringLiteral("restr"));
    if (text.trimmed().isEmpty())
        return Money();
    const std::optional<Money> value = Money::parse(text);
    if (!value)
        throw PostingRefused(
            balanceName(key) + QStringLiteral("（") + key + QStringLiteral("）的值“") + text
            + QStringLiteral("”不是有效金额，单据未过帐。请恢复备份或进行数据维护后再过帐。"));
    return *value;
}

// The key is chosen at each call. A call made after `createion` changes in the same transaction
// reads the other key.
Money PostingWriter::cashBalance(Database &db)
{
    return balanceSetting(db, bookIsOpen(db) ? QStringLiteral("yecash") : QStringLiteral("initcash"));
}

Money PostingWriter::bankBalance(Database &db)
{
    return balanceSetting(db, bookIsOpen(db) ? QStringLiteral("bankmoney") : QStringLiteral("initbankmoney"));
}

// The partner row's totals are written in the same transaction as every
// ledger row, so they stand for the ledger without reading its history. A
// partner id with no row falls back to the ledger, summed in whole fen.
std::pair<Money, Money> PostingWriter::partnerSums(Database &db, const QString &partnerId)
{
    // Null totals count as zero. The ledger fallback below is used only when the partner has no
    // row at all.
    const Row totals = db.selectOne(
        QStringLiteral("select coalesce(jsum,0) as j, coalesce(dsum,0) as d from customer_wldw where id=?"),
        {partnerKey(partnerId)});
    if (!totals.isNull())
        return {Money::fromDouble(totals.number(QStringLiteral("j"))),
                Money::fromDouble(totals.number(QStringLiteral("d")))};
    // Each ledger row is rounded to whole fen before summing, so 0.1 and 0.2 add to exactly 30
    // fen, i.e. 0.30. This lookup binds the id text unchanged, not through partnerKey.
    const Row sums = db.selectOne(QStringLiteral("select coalesce(sum(cast(round(j*100) as integer)),0) as j,"
                                                 " coalesce(sum(cast(round(d*100) as integer)),0) as d"
                                                 " from customer_lsz_wlfx where wldwid=?"),
                                  {partnerId});
    return {Money::fromFen(sums.integer(QStringLiteral("j"))),
            Money::fromFen(sums.integer(QStringLiteral("d")))};
}

// A null QString becomes an empty one, so a text column gets '' rather than NULL. An untyped
// QVariant(), such as the 余额 placeholder or an absent showdate, stays NULL.
QVariantList PostingWriter::withEmptyTexts(QVariantList values)
{
    for (QVariant &v : values) {
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            v = QString(QLatin1String(""));
    }
    return values;
}

// The new balance is stored as two-decimal text.
void PostingWriter::writeBalance(const QString &key, Money value)
{
    // A balance row that is gone would take the new balance nowhere.
    const int changed =
        db_.exec(QStringLiteral("update setting set restr=? where setname=?"), {value.toTwoDecimals(), key});
    // If the update touches no row, the key is treated as missing. Throwing here skips the hook
    // and leaves the statement count unchanged.
    if (changed != 1)
        throw missingBalance(key);
    // The hook sees the count before this statement, so statements are numbered in the order they
    // ran.
    if (afterWrite_)
        afterWrite_(statements_);
    ++statements_;
}

// Cash first, then bank, each read from the key bookIsOpen selects at the moment of the call.
std::pair<Money, Money> PostingWriter::startingBalances(Database &db)
{
    return {cashBalance(db), bankBalance(db)};
}

void PostingWriter::run(const QString &sql, const QVariantList &params)
{
    db_.exec(sql, withEmptyTexts(params));
    if (afterWrite_)
        afterWrite_(statements_);
    ++statements_;
}

// The inserted row's id is taken before the hook runs, so a hook that throws after it still sees a
// consistent writer.
void PostingWriter::insertVoucher(const QString &sql, const QVariantList &params)
{
    db_.exec(sql, withEmptyTexts(params));
    voucherKey_ = db_.lastInsertId();
    if (afterWrite_)
        afterWrite_(statements_);
    ++statements_;
}

void PostingWriter::write(const Voucher &v, std::pair<Money, Money> start)
{
    // Reset so that a write which fails before its voucher row reports no key from an earlier
    // write. Only transfers use start; the other kinds read balances themselves.
    voucherKey_ = 0;
    switch (v.kind) {
    case VoucherKind::Income:
    case VoucherKind::PartnerPayment: writeIncomeOrPayment(v); break;
    case VoucherKind::CashExpense: writeCashExpense(v); break;
    case VoucherKind::Transfer: writeTransfer(v, start.first, start.second); break;
    }
}

void PostingWriter::insertCashOrBank(bool bank, const QVariantList &values)
{
    run((bank ? QStringLiteral("insert into customer_lsz_bank")
              : QStringLiteral("insert into customer_lsz_xj"))
            + journalColumns,
        values);
}

void PostingWriter::writeIncomeOrPayment(const Voucher &v)
{
    const bool income = v.kind == VoucherKind::Income;
    const QString date = Dates::toText(v.date);
    const QString summary = v.effectiveSummary(true);
    const Money paid = Money::parse(v.paidAmount).value_or(Money());
    const Money total = v.gridTotal();
    const QVariant partnerId = v.partnerId;

    // 1. The voucher row.
    insertVoucher(
        QStringLiteral("insert into customer_lc(日期,单据编号,单据类型,说明,经手人,d_ghdw,d_sm,d_zy,"
                       "d_data,pro,d_id,d_wldwid,d_je,d_zh) values(?,?,?,?,?,?,?,?,?,'zs',?,?,?,?)"),
        {date, v.number, VoucherKinds::typeText(v.kind), summary, v.handler, v.partnerName, v.remark,
         v.summary, VoucherGrid::encodeData(v.lines), VoucherGrid::encodeIds(v.lines), partnerId, num(paid),
         v.account});

    // 2. and 3. The cash balance S and the partner's sums J and D.
    const Money cash = cashBalance(db_);
    // The combined journal's running balance starts from the cash balance, whatever account the
    // voucher names.
    Money running = cash;
    auto [j, d] = partnerSums(db_, v.partnerId);

    // 4. One partner-ledger row and one combined-journal row per line.
    bool first = true;
    const QString linePrefix = income ? QStringLiteral("收入：") : QStringLiteral("往来支出：");
    for (const VoucherLine &l : v.lines) {
        if (!l.isUsed())
            continue;
        const Money a = Money::parse(l.amount).value_or(Money());
        Money lj, ld;
        if (income) {
            j += a;
            lj = a;
        } else {
            d += a;
            ld = a;
        }
        // Only the voucher's first ledger row carries showdate.
        if (first) {
            run(QStringLiteral("insert into customer_lsz_wlfx(idate,djno,zy,j,d,ye,showdate,wldwid) "
                               "values(?,?,?,?,?,?,?,?)"),
                {date, v.number, linePrefix + l.subject, num(lj), num(ld), num(j - d), date, partnerId});
            first = false;
        } else {
            run(QStringLiteral("insert into customer_lsz_wlfx(idate,djno,zy,j,d,ye,wldwid) "
                               "values(?,?,?,?,?,?,?)"),
                {date, v.number, linePrefix + l.subject, num(lj), num(ld), num(j - d), partnerId});
        }
        running = income ? running + a : running - a;
        // realje carries the whole grid total, negative for a payment, on every line, not the
        // line's own amount.
        run(QStringLiteral("insert into customer_lsz_total(录入时间,客户名称,收支种类,金额,余额,类别,"
                           "操作员,备注,单据编号,realje,yfys,摘要,softcraft,kmid) "
                           "values(?,?,?,?,?,?,?,?,?,?,'ys',?,'no',?)"),
            {date, v.partnerName, l.subject, num(a), num(running), v.account, v.handler, v.remark, v.number,
             num(income ? total : -total), summary, l.subjectId});
    }

    // A settlement has no lines: one combined row carries the money, with
    // no subject, so no income or expense moves.
    if (v.isSettlement()) {
        running = income ? running + paid : running - paid;
        run(QStringLiteral("insert into customer_lsz_total(录入时间,客户名称,收支种类,金额,余额,类别,"
                           "操作员,备注,单据编号,realje,yfys,摘要,softcraft,kmid) "
                           "values(?,?,?,?,?,?,?,?,?,?,'ys',?,'no','')"),
            {date, v.partnerName, Settlement::kindText(v.kind), num(paid), num(running), v.account, v.handler,
             v.remark, v.number, num(income ? paid : -paid), summary});
    }

    // 5. The receipt or the payment.
    if (income)
        d += paid;
    else
        j += paid;
    // A settlement's receipt is its first ledger row and shows its date.
    run(QStringLiteral("insert into customer_lsz_wlfx(idate,djno,zy,j,d,ye,wldwid,showdate) "
                       "values(?,?,?,?,?,?,?,?)"),
        {date, v.number, QString(income ? QStringLiteral("收款：") : QStringLiteral("付款：")) + v.account,
         num(income ? Money() : paid), num(income ? paid : Money()), num(j - d), partnerId,
         first ? QVariant(date) : QVariant()});

    // 6. The partner's totals.
    run(QStringLiteral("update customer_wldw set jsum=?,dsum=? where id=?"),
        {num(j), num(d), partnerKey(v.partnerId)});

    // 7. and 8. The cash or bank journal and its balance.
    // A settlement's money row says so: the cash journal report lists it
    // apart from income and expenses.
    const QString kindText = v.isSettlement() ? Settlement::kindText(v.kind)
                             : income         ? QStringLiteral("其它收入")
                                              : QStringLiteral("往来支出");
    // When the paid amount and the grid total differ, 金额 is the paid amount and realje the total.
    // Example: paid 50, total 60, income gives 金额 50 and realje 60.
    const Money realje = v.isSettlement() ? paid : total;
    const QVariantList values{date,
                              v.partnerName,
                              kindText,
                              num(income ? paid : -paid),
                              QVariant(),
                              v.account,
                              v.handler,
                              v.remark,
                              v.number,
                              num(income ? realje : -realje),
                              income ? QStringLiteral("yf") : QStringLiteral("ys"),
                              summary,
                              QStringLiteral("no")};
    // The new cash balance is computed from the balance read before the lines, not from the
    // combined journal's running value.
    if (v.account == MoneyAccountNames::Cash) {
        const Money after = income ? cash + paid : cash - paid;
        QVariantList row = values;
        row[4] = num(after);
        insertCashOrBank(false, row);
        writeBalance(QStringLiteral("yecash"), after);
        return;
    }
    // An account that is neither cash nor a known bank account writes no money row and moves no
    // balance.
    if (const std::optional<int> bank = BankAccounts::idOf(db_, v.account))
        writeBank(*bank, income ? paid : -paid, values);
}

// A bank row names its account and carries the account's balance beside
// the total; the account's share moves with `bankmoney`.
void PostingWriter::writeBank(int accountId, Money amount, QVariantList values)
{
    // after is the new bank total; own is the account's own balance that BankAccounts::move
    // returns, appended with the account id as zhid and zhye.
    const Money after = bankBalance(db_) + amount;
    const Money own = BankAccounts::move(db_, accountId, amount, after);
    values[4] = num(after);
    values << accountId << num(own);
    run(QStringLiteral(
            "insert into customer_lsz_bank(录入时间,客户名称,收支种类,金额,余额,类别,操作员,备注,单据编号,"
            "realje,yfys,摘要,softcraft,zhid,zhye) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        values);
    writeBalance(QStringLiteral("bankmoney"), after);
}

// Paid from cash unless the voucher names another account (a bank charge
// entered from the bank statement); then the money leaves that account, and
// the voucher row keeps the account and the amount as the other kinds do.
void PostingWriter::writeCashExpense(const Voucher &v)
{
    const QString date = Dates::toText(v.date);
    const QString summary = v.effectiveSummary(true);
    const Money total = v.gridTotal();
    // An empty account counts as cash, and the voucher row then stores the cash name.
    const bool fromCash = v.account.isEmpty() || v.account == MoneyAccountNames::Cash;
    const std::optional<int> bankId = fromCash ? std::nullopt : BankAccounts::idOf(db_, v.account);
    const QString account = fromCash ? MoneyAccountNames::Cash : v.account;

    // A cash-paid voucher row leaves d_zh and d_je unset; the other path fills both.
    if (fromCash)
        insertVoucher(
            QStringLiteral("insert into customer_lc(日期,单据编号,单据类型,说明,经手人,d_ghdw,d_sm,d_zy,"
                           "d_data,pro,d_id) values(?,?,'现金支出',?,?,'',?,?,?,'zs',?)"),
            {date, v.number, summary, v.handler, v.remark, v.summary, VoucherGrid::encodeData(v.lines),
             VoucherGrid::encodeIds(v.lines)});
    else
        insertVoucher(
            QStringLiteral("insert into customer_lc(日期,单据编号,单据类型,说明,经手人,d_ghdw,d_sm,d_zy,"
                           "d_data,pro,d_id,d_zh,d_je) values(?,?,'现金支出',?,?,'',?,?,?,'zs',?,?,?)"),
            {date, v.number, summary, v.handler, v.remark, v.summary, VoucherGrid::encodeData(v.lines),
             VoucherGrid::encodeIds(v.lines), account, num(total)});

    const Money cash = cashBalance(db_);
    // Each line lowers the running balance from the cash balance, even when the money leaves a
    // bank account.
    Money running = cash;
    for (const VoucherLine &l : v.lines) {
        if (!l.isUsed())
            continue;
        const Money a = Money::parse(l.amount).value_or(Money());
        running -= a;
        run(QStringLiteral("insert into customer_lsz_total(录入时间,客户名称,收支种类,金额,余额,类别,"
                           "操作员,备注,单据编号,realje,yfys,摘要,softcraft,kmid) "
                           "values(?,'---',?,?,?,?,?,?,?,?,'ys',?,'yes',?)"),
            {date, l.subject, num(a), num(running), account, v.handler, v.remark, v.number, num(-total),
             summary, l.subjectId});
    }
    // The bank path writes only the bank row and `bankmoney`; the cash journal and `yecash` stay
    // untouched.
    if (bankId) {
        const Money after = bankBalance(db_) - total;
        const Money own = BankAccounts::move(db_, *bankId, -total, after);
        run(QStringLiteral("insert into customer_lsz_bank(录入时间,客户名称,收支种类,金额,余额,类别,操作员,"
                           "备注,单据编号,realje,摘要,softcraft,zhid,zhye) "
                           "values(?,'-','现金支出',?,?,?,?,?,?,?,?,'yes',?,?)"),
            {date, num(-total), num(after), account, v.handler, v.remark, v.number, num(-total), summary,
             *bankId, num(own)});
        writeBalance(QStringLiteral("bankmoney"), after);
        return;
    }
    // A named account that is not a known bank account gets the voucher and combined rows but no
    // money row and no balance change.
    if (!fromCash)
        return;
    const Money after = cash - total;
    run(QStringLiteral("insert into customer_lsz_xj(录入时间,客户名称,收支种类,金额,余额,类别,操作员,"
                       "备注,单据编号,realje,摘要,softcraft) "
                       "values(?,'-','现金支出',?,?,?,?,?,?,?,?,'yes')"),
        {date, num(-total), num(after), account, v.handler, v.remark, v.number, num(-total), summary});
    writeBalance(QStringLiteral("yecash"), after);
}

// cash and bank start from the balances the checks saw. They change line by line, so each row's
// balance follows the row before it.
void PostingWriter::writeTransfer(const Voucher &v, Money cash, Money bank)
{
    const QString date = Dates::toText(v.date);
    const QString summary = v.effectiveSummary(true);

    insertVoucher(
        QStringLiteral("insert into customer_lc(日期,单据编号,单据类型,说明,经手人,d_ghdw,d_sm,d_zy,"
                       "d_data,pro,d_id) values(?,?,'提现转帐',?,?,'',?,?,?,'zs','')"),
        {date, v.number, summary, v.handler, v.remark, v.summary, VoucherGrid::encodeTransfers(v.transfers)});

    // Each side of a line is the cash box, a bank account or an account
    // that keeps no balance; a line moves money only between two of the
    // first kinds.
    auto bankOf = [&](const QString &name) -> std::optional<int> {
        return name == MoneyAccountNames::Cash ? std::nullopt : BankAccounts::idOf(db_, name);
    };
    const QString kind = QStringLiteral("提现转帐");
    for (const TransferLine &t : v.transfers) {
        if (!t.isComplete())
            continue;
        const Money a = Money::parse(t.amount).value_or(Money());
        const std::optional<int> fromBank = bankOf(t.from);
        const std::optional<int> toBank = bankOf(t.to);
        const bool fromCash = t.from == MoneyAccountNames::Cash;
        const bool toCash = t.to == MoneyAccountNames::Cash;
        // Lines with a side that keeps no balance, or with the same account on both sides, write
        // nothing beyond the voucher row.
        if (!(fromCash || fromBank) || !(toCash || toBank) || t.from == t.to)
            continue;
        // 金额 holds the signed move, while realje holds the line's unsigned amount.
        auto cashRow = [&](Money move) {
            cash += move;
            insertCashOrBank(false, {date, QString(), kind, num(move), num(cash), MoneyAccountNames::Cash,
                                     v.handler, v.remark, v.number, num(a), QStringLiteral("yf"), summary,
                                     QStringLiteral("yes")});
        };
        auto bankRow = [&](int id, const QString &name, Money move) {
            bank += move;
            const Money own = BankAccounts::move(db_, id, move, bank);
            run(QStringLiteral(
                    "insert into customer_lsz_bank(录入时间,客户名称,收支种类,金额,余额,类别,操作员,备注,"
                    "单据编号,realje,yfys,摘要,softcraft,zhid,zhye) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {date, QString(), kind, num(move), num(bank), name, v.handler, v.remark, v.number, num(a),
                 QStringLiteral("yf"), summary, QStringLiteral("yes"), id, num(own)});
        };
        // The cash row first, as a transfer between cash and bank always had.
        if (fromCash || toCash) {
            // Cash to bank with a=100, cash 500 and bank total 1000 gives a cash row of 400, then
            // a bank row of 1100.
            cashRow(fromCash ? -a : a);
            if (fromCash)
                bankRow(*toBank, t.to, a);
            else
                bankRow(*fromBank, t.from, -a);
        } else {
            // Between two bank accounts the total dips and comes back, e.g. 1000 to 900 to 1000.
            // Only the two accounts' own balances end changed.
            bankRow(*fromBank, t.from, -a);
            bankRow(*toBank, t.to, a);
        }
        // The balances are written after every line, so a voucher with several lines updates each
        // setting once per line that moves it.
        if (fromCash || toCash)
            writeBalance(QStringLiteral("yecash"), cash);
        if (fromBank || toBank)
            writeBalance(QStringLiteral("bankmoney"), bank);
    }
}
