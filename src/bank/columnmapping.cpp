/*
 * Turns the raw cells of a bank statement into StatementLine values. guess treats each of the
 * first 15 rows in turn as headings and picks columns by keyword lists. The complete candidate
 * that recognises the most columns wins. toText and fromText keep a mapping as compact JSON. apply
 * then reads every row below headerRow through the mapping, parsing dates and amounts with
 * parseDate and parseAmount. It attaches one error text to each row it cannot read, but keeps the
 * row.
 */
#include "bank/columnmapping.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

QString StatementLine::fingerprint() const
{
    // The fields are joined with U+001F, so that text holding commas or spaces cannot run into the
    // next field. Text is trimmed, so padding alone does not make a line look new. A missing
    // balance leaves an empty field.
    return QStringList{date.toString(Qt::ISODate),
                       QString::number(amount.fen()),
                       balance ? QString::number(balance->fen()) : QString(),
                       reference.trimmed(),
                       counterparty.trimmed(),
                       summary.trimmed()}
        .join(QChar(0x1f));
}

QString ColumnMapping::toText() const
{
    // These keys must stay the same as the ones fromText reads.
    QJsonObject o{{QStringLiteral("headerRow"), headerRow},
                  {QStringLiteral("date"), date},
                  {QStringLiteral("amount"), amount},
                  {QStringLiteral("in"), in},
                  {QStringLiteral("out"), out},
                  {QStringLiteral("balance"), balance},
                  {QStringLiteral("counterparty"), counterparty},
                  {QStringLiteral("reference"), reference},
                  {QStringLiteral("summary"), summary},
                  {QStringLiteral("outPositive"), outPositive}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<ColumnMapping> ColumnMapping::fromText(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    // Only text that is not a JSON object gives nullopt. Missing or non-numeric keys fall back to
    // headerRow 0, column -1 and outPositive false, and the result is not checked with isComplete.
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    ColumnMapping m;
    m.headerRow = o.value(QStringLiteral("headerRow")).toInt(0);
    m.date = o.value(QStringLiteral("date")).toInt(-1);
    m.amount = o.value(QStringLiteral("amount")).toInt(-1);
    m.in = o.value(QStringLiteral("in")).toInt(-1);
    m.out = o.value(QStringLiteral("out")).toInt(-1);
    m.balance = o.value(QStringLiteral("balance")).toInt(-1);
    m.counterparty = o.value(QStringLiteral("counterparty")).toInt(-1);
    m.reference = o.value(QStringLiteral("reference")).toInt(-1);
    m.summary = o.value(QStringLiteral("summary")).toInt(-1);
    m.outPositive = o.value(QStringLiteral("outPositive")).toBool(false);
    return m;
}

namespace {

// Heading words banks use, most specific first.
int findColumn(const QStringList &headings, const QStringList &words, const QList<int> &taken)
{
    // Words are the outer loop, so an earlier word beats an earlier column. With headings
    // {"日期","交易日期"}, the date words pick column 1 through 交易日期. Columns already taken are skipped,
    // and matching is a case-insensitive substring test.
    for (const QString &w : words)
        for (int i = 0; i < headings.size(); ++i)
            if (!taken.contains(i) && headings[i].contains(w, Qt::CaseInsensitive))
                return i;
    return -1;
}

ColumnMapping guessFromHeadings(const QStringList &h, int headerRow, int *known)
{
    ColumnMapping m;
    m.headerRow = headerRow;
    QList<int> taken;
    auto pick = [&](const QStringList &words) {
        const int c = findColumn(h, words, taken);
        if (c >= 0)
            taken << c;
        return c;
    };
    // The order of picks matters because a taken column is never reused. Balance goes first, so a
    // heading such as 贷方余额 stays the balance instead of being taken for money in through 贷方.
    m.balance = pick({QStringLiteral("余额"), QStringLiteral("balance")});
    m.date = pick({QStringLiteral("交易日期"), QStringLiteral("记账日期"), QStringLiteral("入账日期"),
                   QStringLiteral("日期"), QStringLiteral("date")});
    m.in = pick({QStringLiteral("收入金额"), QStringLiteral("贷方发生额"), QStringLiteral("贷方金额"),
                 QStringLiteral("存入"), QStringLiteral("收入"), QStringLiteral("贷方"),
                 QStringLiteral("credit")});
    m.out = pick({QStringLiteral("支出金额"), QStringLiteral("借方发生额"), QStringLiteral("借方金额"),
                  QStringLiteral("支取"), QStringLiteral("支出"), QStringLiteral("借方"),
                  QStringLiteral("debit")});
    // A single amount column is looked for only when neither an in column nor an out column was
    // found.
    if (m.in < 0 && m.out < 0)
        m.amount = pick({QStringLiteral("交易金额"), QStringLiteral("发生额"), QStringLiteral("金额"),
                         QStringLiteral("amount")});
    m.counterparty = pick({QStringLiteral("对方户名"), QStringLiteral("对方账户名"),
                           QStringLiteral("对方名称"), QStringLiteral("对方单位"), QStringLiteral("对方"),
                           QStringLiteral("收/付款人"), QStringLiteral("payee")});
    m.reference = pick({QStringLiteral("流水号"), QStringLiteral("凭证号"), QStringLiteral("交易号"),
                        QStringLiteral("参考号"), QStringLiteral("reference")});
    m.summary = pick({QStringLiteral("摘要"), QStringLiteral("用途"), QStringLiteral("附言"),
                      QStringLiteral("备注"), QStringLiteral("说明"), QStringLiteral("memo")});
    // known is the number of distinct columns found, counting the amount column when it was
    // picked.
    if (known)
        *known = int(taken.size());
    return m;
}

} // namespace

ColumnMapping ColumnMapping::guess(const QList<QStringList> &rows)
{
    ColumnMapping best;
    int bestKnown = 0;
    // Ties keep the earlier row because the test is strict. If no row yields a complete mapping,
    // the default comes back with date -1, and isComplete is false.
    for (int r = 0; r < qMin(int(rows.size()), 15); ++r) {
        int known = 0;
        const ColumnMapping m = guessFromHeadings(rows[r], r, &known);
        if (known > bestKnown && m.isComplete()) {
            best = m;
            bestKnown = known;
        }
    }
    return best;
}

QDate StatementParsing::parseDate(const QString &text)
{
    const QString t = text.trimmed();
    // Eight digits may be followed by a non-digit and anything after it, so "20261103 10:22" reads
    // as the 3rd of November 2026.
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(\\D.*)?$"));
    static const QRegularExpression split(
        QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?(\\s.*|T.*)?$"));
    // The separated form is tried first: "2026年11月3日" gives 2026, 11, 3. Out-of-range parts such
    // as month 13 give an invalid QDate, which apply reports.
    QRegularExpressionMatch m = split.match(t);
    if (!m.hasMatch())
        m = compact.match(t);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

std::optional<Money> StatementParsing::parseAmount(const QString &text)
{
    // "¥1,234.50" becomes "1234.50" before parsing. Spaces, including non-breaking ones, are
    // removed anywhere in the text.
    QString t = text.trimmed();
    t.remove(u',')
        .remove(u' ')
        .remove(u'¥')
        .remove(u'￥')
        .remove(QStringLiteral("RMB"))
        .remove(QStringLiteral("CNY"))
        .remove(QChar(0x00a0));
    // These mean "no value", and apply treats them like an empty cell.
    if (t.isEmpty() || t == u"-" || t == u"--")
        return std::nullopt;
    bool negative = false;
    // Accounting-style parentheses negate the value inside, so "(20.00)" gives -20.00.
    if (t.startsWith(u'(') && t.endsWith(u')')) {
        negative = true;
        t = t.mid(1, t.size() - 2);
    }
    if (t.startsWith(u'+'))
        t.remove(0, 1);
    const std::optional<Money> m = Money::parse(t);
    if (!m)
        return std::nullopt;
    return negative ? -*m : *m;
}

QList<MappedRow> StatementParsing::apply(const QList<QStringList> &rows, const ColumnMapping &m)
{
    QList<MappedRow> out;
    // Columns set to -1, or beyond the end of a short row, read as empty text.
    auto cell = [](const QStringList &row, int c) { return c >= 0 && c < row.size() ? row[c] : QString(); };
    // sourceRow keeps the index in the file, so an error can point back to the original row.
    for (int r = m.headerRow + 1; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        MappedRow mr;
        mr.sourceRow = r;
        StatementLine &l = mr.line;
        l.date = parseDate(cell(row, m.date));
        l.counterparty = cell(row, m.counterparty);
        l.reference = cell(row, m.reference);
        l.summary = cell(row, m.summary);
        // Text that will not parse leaves balance empty, and the 余额不正确 check below catches it.
        if (m.balance >= 0 && !cell(row, m.balance).isEmpty())
            l.balance = parseAmount(cell(row, m.balance));
        bool amountOk = false;
        if (m.amount >= 0) {
            if (const auto a = parseAmount(cell(row, m.amount))) {
                // With outPositive set, "20.00" becomes -20.00 and "-5.00" becomes +5.00.
                l.amount = m.outPositive ? -*a : *a;
                amountOk = true;
            }
        } else {
            const QString inText = cell(row, m.in);
            const QString outText = cell(row, m.out);
            const auto in = parseAmount(inText);
            const auto outAmount = parseAmount(outText);
            // Example: an empty in cell and an out cell of "-35.00" give -35.00. When in and out
            // are both non-zero, the amount is still computed, but the row is marked unreadable.
            if ((in && !in->isZero()) || (outAmount && !outAmount->isZero())) {
                // Out is money leaving whatever sign the bank wrote it with.
                l.amount = in.value_or(Money()) - outAmount.value_or(Money()).abs();
                amountOk = !(in && !in->isZero() && outAmount && !outAmount->isZero());
            } else if (in || outAmount) {
                amountOk = true; // an explicit zero
            }
            if (!amountOk && (!inText.isEmpty() || !outText.isEmpty()) && !(in || outAmount))
                amountOk = false;
        }
        // Only the first failure is reported, in the order date, amount, zero amount, then
        // balance.
        if (!l.date.isValid())
            mr.error = QStringLiteral("日期不正确");
        else if (!amountOk)
            mr.error = QStringLiteral("金额不正确");
        else if (l.amount.isZero())
            mr.error = QStringLiteral("金额为零");
        else if (m.balance >= 0 && !cell(row, m.balance).isEmpty() && !l.balance)
            mr.error = QStringLiteral("余额不正确");
        out << mr;
    }
    return out;
}
