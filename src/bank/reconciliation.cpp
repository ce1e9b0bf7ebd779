/*
 * Builds an account's bank balance reconciliation statement at a day and keeps copies of it. make
 * takes the book balance from BankJournal and the bank balance from the caller or
 * statementBalanceAt. It then sorts each statement row and journal entry dated up to the day into
 * the four outstanding groups, unless it belongs to a match agreed by then. table lays the
 * statement out for printing. toText and fromText turn it into the compact JSON that keep stores
 * in customer_yhdz_tjb and keptStatement reads back; kept lists those saved rows newest first.
 */
#include "bank/reconciliation.h"

#include "vouchers/bankaccounts.h"
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "bank/bankjournal.h"
#include "bank/matchstore.h"
#include "audit/audit.h"
#include "store/dates.h"
#include "store/database.h"
#include "store/datevalue.h"
#include "store/settings.h"
#include "vouchers/voucher.h"

// Adds the item amounts, which make stores as absolute values; an empty list gives a
// default-constructed Money.
Money ReconStatement::sum(const QList<ReconItem> &items)
{
    Money s;
    for (const ReconItem &i : items)
        s += i.amount;
    return s;
}

namespace {

// Writes the group's heading row with the group total in the amount column, then one row per item
// with an empty first column, so a group of two items takes three rows.
void addGroup(ReportTable &t, const QString &heading, const QList<ReconItem> &items)
{
    t.rows << QStringList{heading, QString(), QString(), QString(),
                          ReconStatement::sum(items).toTwoDecimals()};
    for (const ReconItem &i : items)
        t.rows << QStringList{QString(), Dates::toText(i.date), i.number, i.text, i.amount.toTwoDecimals()};
}

// Short keys keep the stored text compact; the amount goes in as its fen count written as a
// decimal string, the date as ISO text.
QJsonArray itemsToJson(const QList<ReconItem> &items)
{
    QJsonArray a;
    for (const ReconItem &i : items)
        a << QJsonObject{{QStringLiteral("d"), i.date.toString(Qt::ISODate)},
                         {QStringLiteral("f"), QString::number(i.amount.fen())},
                         {QStringLiteral("t"), i.text},
                         {QStringLiteral("n"), i.number}};
    return a;
}

// Reverses itemsToJson without failing on bad input: a missing field gives an invalid date, 0 fen
// through toLongLong or an empty text, and a value that is not an array gives no items.
QList<ReconItem> itemsFromJson(const QJsonValue &v)
{
    QList<ReconItem> out;
    for (const QJsonValue &e : v.toArray()) {
        const QJsonObject o = e.toObject();
        out << ReconItem{QDate::fromString(o.value(QStringLiteral("d")).toString(), Qt::ISODate),
                         Money::fromFen(o.value(QStringLiteral("f")).toString().toLongLong()),
                         o.value(QStringLiteral("t")).toString(), o.value(QStringLiteral("n")).toString()};
    }
    return out;
}

// Joins the trimmed summary and counterparty with one space, skipping any that is blank, so a
// summary " fee " with no counterparty gives "fee".
QString statementText(const StatementLine &l)
{
    QStringList parts;
    for (const QString &p : {l.summary, l.counterparty})
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    return parts.join(QStringLiteral(" "));
}

} // namespace

ReportTable ReconStatement::table(const QString &companyName) const
{
    ReportTable t;
    t.title = QStringLiteral("银行存款余额调节表");
    if (!companyName.isEmpty())
        t.subtitle << QStringLiteral("单位：") + companyName;
    t.subtitle << QStringLiteral("帐户：") + account.name
               << QStringLiteral("截止日期：") + Dates::toText(date);
    t.headings = {QStringLiteral("项目"), QStringLiteral("日期"), QStringLiteral("凭证号/流水号"),
                  QStringLiteral("摘要"), QStringLiteral("金额")};
    t.rows << QStringList{QStringLiteral("企业银行存款日记帐余额"), QString(), QString(), QString(),
                          journalBalance.toTwoDecimals()};
    addGroup(t, QStringLiteral("加：银行已收，企业未收"), bankInOnly);
    addGroup(t, QStringLiteral("减：银行已付，企业未付"), bankOutOnly);
    t.rows << QStringList{QStringLiteral("调节后的存款余额"), QString(), QString(), QString(),
                          adjustedJournal().toTwoDecimals()};
    t.rows << QStringList{QStringLiteral("银行对帐单余额"), QString(), QString(), QString(),
                          statementBalance.toTwoDecimals()};
    addGroup(t, QStringLiteral("加：企业已收，银行未收"), bookInOnly);
    addGroup(t, QStringLiteral("减：企业已付，银行未付"), bookOutOnly);
    t.rows << QStringList{QStringLiteral("调节后的存款余额"), QString(), QString(), QString(),
                          adjustedStatement().toTwoDecimals()};
    t.totals << QStringList{agrees() ? QStringLiteral("调节后余额相符") : QStringLiteral("调节后余额不相符"),
                            QString(), QString(), QStringLiteral("差额"),
                            (adjustedJournal() - adjustedStatement()).toTwoDecimals()};
    return t;
}

// The keys are the ones fromText reads; balances are written as fen strings, as in itemsToJson.
QString ReconStatement::toText() const
{
    QJsonObject o{{QStringLiteral("zhid"), account.id},
                  {QStringLiteral("zhmc"), account.name},
                  {QStringLiteral("date"), date.toString(Qt::ISODate)},
                  {QStringLiteral("qy"), QString::number(journalBalance.fen())},
                  {QStringLiteral("yh"), QString::number(statementBalance.fen())},
                  {QStringLiteral("g1"), itemsToJson(bankInOnly)},
                  {QStringLiteral("g2"), itemsToJson(bankOutOnly)},
                  {QStringLiteral("g3"), itemsToJson(bookInOnly)},
                  {QStringLiteral("g4"), itemsToJson(bookOutOnly)}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Only text that is not a JSON object is refused; missing keys leave the id 0, texts empty, the
// date invalid and the balances 0 fen.
std::optional<ReconStatement> ReconStatement::fromText(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    ReconStatement s;
    s.account.id = o.value(QStringLiteral("zhid")).toInt();
    s.account.name = o.value(QStringLiteral("zhmc")).toString();
    s.date = QDate::fromString(o.value(QStringLiteral("date")).toString(), Qt::ISODate);
    s.journalBalance = Money::fromFen(o.value(QStringLiteral("qy")).toString().toLongLong());
    s.statementBalance = Money::fromFen(o.value(QStringLiteral("yh")).toString().toLongLong());
    s.bankInOnly = itemsFromJson(o.value(QStringLiteral("g1")));
    s.bankOutOnly = itemsFromJson(o.value(QStringLiteral("g2")));
    s.bookInOnly = itemsFromJson(o.value(QStringLiteral("g3")));
    s.bookOutOnly = itemsFromJson(o.value(QStringLiteral("g4")));
    return s;
}

Money Reconciliation::statementBalanceAt(Database &db, const BankAccount &account, const QDate &date)
{
    const qint64 day = dateSerial(date);
    // With a printed balance on or before the day, the result is that balance plus the rows listed
    // after it up to the day, where a row of the same day counts as after it only with a larger
    // id. Example: balance 100.00 on day 5, id 12; then id 13 on day 5 of -20.00 and id 9 on day 6
    // of +5.00; at day 6 this gives 85.00.
    const Row last =
        db.selectOne(QStringLiteral("select id,rq,yefen from customer_yhdzd where zhid=? and rq<=? "
                                    "and yefen is not null order by rq desc,id desc limit 1"),
                     {account.key(), day});
    // No row up to the day carries a balance, so the sum of every row up to the day moves the
    // amount BankAccounts::opening gives.
    if (last.isNull()) {
        const Money opening = BankAccounts::opening(db, account.id);
        const Row s = db.selectOne(QStringLiteral("select coalesce(sum(jefen),0) as s from customer_yhdzd "
                                                  "where zhid=? and rq<=?"),
                                   {account.key(), day});
        return opening + Money::fromFen(s.integer(QStringLiteral("s")));
    }
    // Rows after the last printed balance, in the order the bank listed them.
    const qint64 id = last.integer(QStringLiteral("id"));
    const qint64 rq = last.integer(QStringLiteral("rq"));
    const Row after = db.selectOne(QStringLiteral("select coalesce(sum(jefen),0) as s from customer_yhdzd "
                                                  "where zhid=? and rq<=? and (rq>? or (rq=? and id>?))"),
                                   {account.key(), day, rq, rq, id});
    return Money::fromFen(last.integer(QStringLiteral("yefen")) + after.integer(QStringLiteral("s")));
}

ReconStatement Reconciliation::make(Database &db, const BankAccount &account, const QDate &date,
                                    std::optional<Money> statementBalance)
{
    ReconStatement s;
    s.account = account;
    s.date = date;
    s.journalBalance = BankJournal::balanceAt(db, account, date);
    s.statementBalance = statementBalance ? *statementBalance : statementBalanceAt(db, account, date);

    const QList<StoredLine> lines = StatementStore(db).lines(account);
    const QList<JournalEntry> journal = BankJournal::entries(db, account);
    // Dates by statement id and by journal key, so each match can be tested against the day
    // without searching the lists.
    QHash<qint64, QDate> lineDate;
    for (const StoredLine &l : lines)
        lineDate.insert(l.id, l.line.date);
    QHash<JournalKey, QDate> journalDate;
    for (const JournalEntry &e : journal)
        journalDate.insert(e.key, e.date);

    // Agreed at the day: both sides of the match are dated up to it.
    QSet<qint64> agreedLines;
    QSet<JournalKey> agreedJournal;
    for (const BankMatch &m : MatchStore(db).matches(account)) {
        // A statement id missing from lineDate yields an invalid date and leaves the match
        // outside; one journal key that is missing or dated after the day also leaves the whole
        // match outside, so none of its rows count as agreed.
        bool inside = lineDate.value(m.statementId).isValid() && lineDate.value(m.statementId) <= date;
        for (const JournalKey &k : m.journal)
            inside = inside && journalDate.contains(k) && journalDate.value(k) <= date;
        if (!inside)
            continue;
        agreedLines.insert(m.statementId);
        for (const JournalKey &k : m.journal)
            agreedJournal.insert(k);
    }
    for (const StoredLine &l : lines) {
        // Unagreed rows go to the bank-only groups by sign with the absolute amount; a zero amount
        // is not negative and lands in bankInOnly.
        if (l.line.date > date || agreedLines.contains(l.id))
            continue;
        const ReconItem item{l.line.date, l.line.amount.abs(), statementText(l.line), l.line.reference};
        (l.line.amount.isNegative() ? s.bankOutOnly : s.bankInOnly) << item;
    }
    for (const JournalEntry &e : journal) {
        // Journal entries with an invalid date or a zero amount never reach the book-only groups.
        if (!e.date.isValid() || e.date > date || agreedJournal.contains(e.key) || e.amount.isZero())
            continue;
        const ReconItem item{e.date, e.amount.abs(), e.summary, e.number};
        (e.amount.isNegative() ? s.bookOutOnly : s.bookInOnly) << item;
    }
    return s;
}

qint64 Reconciliation::keep(Database &db, const ReconStatement &s, const QString &user)
{
    qint64 id = 0;
    // The insert and the audit entry run in one db.transaction, and id is read with lastInsertId
    // right after the insert. Both balances and both adjusted balances are stored in fen beside
    // the full JSON, so kept can tell agreement without parsing nr.
    db.transaction([&] {
        db.exec(QStringLiteral("insert into customer_yhdz_tjb(zhid,zhmc,idate,sj,czy,qyye,yhye,qytz,yhtz,nr) "
                               "values(?,?,?,?,?,?,?,?,?,?)"),
                {s.account.key(), s.account.name, Dates::toText(s.date),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), user,
                 qint64(s.journalBalance.fen()), qint64(s.statementBalance.fen()),
                 qint64(s.adjustedJournal().fen()), qint64(s.adjustedStatement().fen()), s.toText()});
        id = db.lastInsertId();
        Audit::record(db, Audit::Kind::BankReconciliation, s.account.name,
                      QStringLiteral("保存余额调节表 ") + Dates::toText(s.date));
    });
    return id;
}

QList<Reconciliation::Kept> Reconciliation::kept(Database &db, const BankAccount &account)
{
    QList<Kept> out;
    // Newest day first, and within a day the later save first; agrees compares the stored adjusted
    // balances.
    for (const Row &r : db.select(QStringLiteral("select id,idate,sj,qytz,yhtz from customer_yhdz_tjb "
                                                 "where zhid=? order by datevalue(idate) desc,id desc"),
                                  {account.key()}))
        out << Kept{r.integer(QStringLiteral("id")), parseStoredDate(r.text(QStringLiteral("idate"))),
                    r.text(QStringLiteral("sj")),
                    r.integer(QStringLiteral("qytz")) == r.integer(QStringLiteral("yhtz"))};
    return out;
}

std::optional<ReconStatement> Reconciliation::keptStatement(Database &db, qint64 id)
{
    // Gives nullopt both for an unknown id and for stored text that fromText refuses.
    const Row r = db.selectOne(QStringLiteral("select nr from customer_yhdz_tjb where id=?"), {id});
    if (r.isNull())
        return std::nullopt;
    return ReconStatement::fromText(r.text(QStringLiteral("nr")));
}
