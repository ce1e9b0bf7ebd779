/*
 * Imports vouchers from CSV text and posts them through the posting engine. run decodes the bytes,
 * checks the heading against Columns, and groups the non-blank lines by voucher number; each line
 * without a number forms its own group. Inside one transaction it reads the Lookups once. For each
 * group, build resolves names into ids and fields, and PostingEngine::post then posts the voucher.
 * ImportDialogs collects the engine's messages, and rowMessage maps them to file lines. A dry run,
 * or any refusal when partial is off, throws RolledBack and abandons the whole transaction.
 */
#include "vouchers/voucherimport.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <optional>

#include "store/dates.h"
#include "common/dialogs.h"
#include "store/database.h"
#include "vouchers/moneyaccounts.h"
#include "vouchers/postingengine.h"
#include "vouchers/voucher.h"
#include "vouchers/vouchernumbers.h"

// Optional hook called with the group index just before each post is attempted.
std::function<void(int)> VoucherImport::beforePosting;

namespace {
// Thrown from the transaction callback to abandon the posts; run catches it and reports nothing
// committed.
struct RolledBack {};

// The engine's messages and questions, answered without a window.
class ImportDialogs : public Dialogs {
public:
    explicit ImportDialogs(bool yes) : yes_(yes) {}
    QString last;
    // Each message replaces the previous one, so only the latest is kept for a refusal.
    void message(const QString &text) override { last = text; }
    // Without --yes every question is answered no and its lines become the refusal text; with it,
    // every question is answered yes silently.
    bool confirm(const QStringList &lines) override
    {
        if (!yes_)
            last = QStringLiteral("需要确认（加 --yes 表示同意）：") + lines.join(QString());
        return yes_;
    }
    // The three-way question always returns Escaped and the name-and-remark prompt always
    // declines, because no user is there to answer.
    int threeAsk(const ThreeAskPrompt &) override { return Escaped; }
    bool nameAndRemark(QString &, QString &, const QString &) override { return false; }

private:
    bool yes_;
};

struct Line {
    int fileLine = 0;
    QHash<QString, QString> cells;
    // A missing column reads as empty, and every cell is trimmed when read.
    QString at(const QString &column) const { return cells.value(column).trimmed(); }
};

struct Group {
    QString number;
    QList<Line> lines;
};

std::optional<VoucherKind> kindOf(const QString &text)
{
    // Keys are matched after trimming and upper-casing, so xf finds XF.
    static const QHash<QString, VoucherKind> kinds{
        {QStringLiteral("收入单"), VoucherKind::Income},
        {QStringLiteral("收入"), VoucherKind::Income},
        {QStringLiteral("QT"), VoucherKind::Income},
        {QStringLiteral("现金支出"), VoucherKind::CashExpense},
        {QStringLiteral("现金支出单"), VoucherKind::CashExpense},
        {QStringLiteral("XF"), VoucherKind::CashExpense},
        {QStringLiteral("往来支出"), VoucherKind::PartnerPayment},
        {QStringLiteral("往来支出单"), VoucherKind::PartnerPayment},
        {QStringLiteral("YF"), VoucherKind::PartnerPayment},
        {QStringLiteral("提现转帐"), VoucherKind::Transfer},
        {QStringLiteral("TX"), VoucherKind::Transfer}};
    const auto it = kinds.find(text.trimmed().toUpper());
    if (it != kinds.end())
        return *it;
    return std::nullopt;
}

// Names the import can refer to, read once.
struct Lookups {
    struct Named {
        QString name;
        QString id;
    };
    // A key can hold several entries when names repeat; build refuses such a key as ambiguous.
    QHash<QString, QList<Named>> partners; // by name and by code
    QHash<QString, QStringList> staff;     // by number, name and "number-name"
    QHash<QString, QList<Named>> income, expense;
    QList<MoneyAccount> accounts;

    explicit Lookups(const Database &db)
    {
        db.forEach(
            QStringLiteral("select id, 单位名称, 简称 from customer_wldw where coalesce(pro,'')<>'class'"),
            {}, [&](const QSqlQuery &q) {
                const Named n{q.value(1).toString(), q.value(0).toString()};
                partners[n.name].append(n);
                const QString code = q.value(2).toString().trimmed();
                // A code equal to the name is skipped so that the entry is not listed twice under
                // one key.
                if (!code.isEmpty() && code != n.name)
                    partners[code.toUpper()].append(n);
            });
        db.forEach(QStringLiteral("select 职员编号, 职员姓名 from customer_members"), {},
                   [&](const QSqlQuery &q) {
                       const QString no = q.value(0).toString(), name = q.value(1).toString();
                       const QString handler = no + u'-' + name;
                       // Each member can be found by number, by name or by the full handler text;
                       // the contains check stops a member from becoming its own duplicate when
                       // two of its keys coincide.
                       for (const QString &key : {no, name, handler})
                           if (!staff[key].contains(handler))
                               staff[key].append(handler);
                   });
        // Subjects below the income and the expense root, by the tree rule.
        QHash<int, int> rootOf{{39, 39}, {47, 47}};
        // A subject is taken only when its parent is already in rootOf, so in id order a child
        // that comes before its parent is skipped.
        db.forEach(
            QStringLiteral(
                "select id, 科目全名, parentid from customer_kjkm where parentid<>'mother' order by id"),
            {}, [&](const QSqlQuery &q) {
                bool ok = false;
                const int parent = q.value(2).toString().toInt(&ok);
                const int id = q.value(0).toInt();
                // A non-numeric parentid, or a parent under neither root, leaves the subject out
                // of both tables.
                if (!ok || !rootOf.contains(parent))
                    return;
                const int root = rootOf.value(parent);
                rootOf.insert(id, root);
                (root == 39 ? income : expense)[q.value(1).toString()].append(
                    Named{q.value(1).toString(), QString::number(id)});
            });
        accounts = MoneyAccounts::list(db);
    }
};

QString rowMessage(const QString &message, const QList<Line> &lines)
{
    // The engine counts the voucher's own lines; the user counts the file's.
    static const QRegularExpression row(QStringLiteral("^第(\\d+)行"));
    const auto m = row.match(message);
    if (!m.hasMatch())
        return message;
    const int n = m.captured(1).toInt();
    if (n < 1 || n > lines.size())
        return message;
    return QStringLiteral("第%1行").arg(lines[n - 1].fileLine) + message.mid(m.capturedLength());
}

// Builds the voucher from its lines; an error text when a name does not resolve.
QString build(const Group &g, const Lookups &look, const Database &db, Voucher &v)
{
    // Voucher fields may stand on any of its lines, but only once each.
    Line first = g.lines.first();
    // Each voucher field is taken from the first line that gives it, filled into a copy of the
    // first line; a later line with a different value refuses the voucher.
    for (const Line &l : g.lines)
        for (const QString &c : {QStringLiteral("日期"), QStringLiteral("类型"), QStringLiteral("往来单位"),
                                 QStringLiteral("经手人"), QStringLiteral("摘要"), QStringLiteral("说明"),
                                 QStringLiteral("实收实付")}) {
            if (l.at(c).isEmpty())
                continue;
            if (first.at(c).isEmpty())
                first.cells.insert(c, l.at(c));
            else if (l.at(c) != first.at(c))
                return QStringLiteral("第%1行的%2“%3”与同一张单据前面的“%4”不同")
                    .arg(l.fileLine)
                    .arg(c, l.at(c), first.at(c));
        }
    // A missing 类型 reads as empty and fails here the same way as an unknown one.
    const auto kind = kindOf(first.at(QStringLiteral("类型")));
    if (!kind)
        return QStringLiteral("类型“%1”不是 收入单、现金支出、往来支出 或 提现转帐")
            .arg(first.at(QStringLiteral("类型")));
    v.kind = *kind;
    const QString dateText = first.at(QStringLiteral("日期"));
    v.date = Dates::readTyped(dateText);
    if (!v.date.isValid())
        return QStringLiteral("日期“%1”不是日期（例如 2024-3-5）").arg(dateText);
    // More lines than the grid holds are refused before any row is written into the fixed arrays.
    if (g.lines.size() > VoucherRowCount)
        return QStringLiteral("一张单据最多 %1 行，这张有 %2 行").arg(VoucherRowCount).arg(g.lines.size());

    const QString handler = first.at(QStringLiteral("经手人"));
    if (!handler.isEmpty()) {
        // Example: a name shared by two members finds two entries and is refused, while writing
        // the member's number finds one.
        const QStringList found = look.staff.value(handler);
        if (found.isEmpty())
            return QStringLiteral("经手人“%1”不是职员").arg(handler);
        if (found.size() > 1)
            return QStringLiteral("经手人“%1”有重名，请写职员编号").arg(handler);
        v.handler = found.first();
    }
    v.summary = first.at(QStringLiteral("摘要"));
    v.remark = first.at(QStringLiteral("说明"));

    if (v.kind == VoucherKind::Transfer) {
        for (int i = 0; i < g.lines.size(); ++i) {
            const Line &l = g.lines[i];
            // Transfer lines take 帐户 as the paying account and 收款帐户 as the receiving one; an empty
            // name or 无 passes the account check.
            v.transfers[i] = TransferLine{l.at(QStringLiteral("帐户")), l.at(QStringLiteral("收款帐户")),
                                          l.at(QStringLiteral("金额")), l.at(QStringLiteral("备注"))};
            for (const QString &a : {v.transfers[i].from, v.transfers[i].to})
                if (!a.isEmpty() && a != MoneyAccountNames::None
                    && MoneyAccounts::indexOf(look.accounts, a) < 0)
                    return QStringLiteral("第%1行的帐户“%2”不存在").arg(l.fileLine).arg(a);
        }
    } else {
        const auto &subjects = v.kind == VoucherKind::Income ? look.income : look.expense;
        for (int i = 0; i < g.lines.size(); ++i) {
            const Line &l = g.lines[i];
            const QString name = l.at(QStringLiteral("科目"));
            const auto found = subjects.value(name);
            // A receipt or payment of an old balance: one line, no subject, no amount.
            if (name.isEmpty() && VoucherKinds::hasPartner(v.kind) && g.lines.size() == 1
                && l.at(QStringLiteral("金额")).isEmpty() && !first.at(QStringLiteral("实收实付")).isEmpty())
                break;
            if (name.isEmpty())
                return QStringLiteral("第%1行没有科目").arg(l.fileLine);
            if (found.isEmpty())
                return QStringLiteral("第%1行的科目“%2”不是%3科目")
                    .arg(l.fileLine)
                    .arg(name,
                         v.kind == VoucherKind::Income ? QStringLiteral("收入") : QStringLiteral("费用"));
            if (found.size() > 1)
                return QStringLiteral("第%1行的科目“%2”有重名").arg(l.fileLine).arg(name);
            // Line i of the group becomes grid row i, so the rows are packed from 0.
            v.lines[i] = VoucherLine{name, found.first().id, l.at(QStringLiteral("金额")),
                                     l.at(QStringLiteral("备注"))};
        }
    }
    if (VoucherKinds::hasPartner(v.kind)) {
        const QString partner = first.at(QStringLiteral("往来单位"));
        if (!partner.isEmpty()) {
            // Tries the text as typed and then upper-cased, since codes were stored upper-cased.
            auto found = look.partners.value(partner);
            if (found.isEmpty())
                found = look.partners.value(partner.toUpper());
            if (found.isEmpty())
                return QStringLiteral("往来单位“%1”不存在").arg(partner);
            if (found.size() > 1)
                return QStringLiteral("往来单位“%1”有重名，请写单位简称").arg(partner);
            v.partnerName = found.first().name;
            v.partnerId = found.first().id;
        }
        const QString account = first.at(QStringLiteral("帐户"));
        // An empty 帐户 defaults to cash, and the name must still be in the account list to get its
        // id.
        v.account = account.isEmpty() ? MoneyAccountNames::Cash : account;
        const int at = MoneyAccounts::indexOf(look.accounts, v.account);
        if (at < 0)
            return QStringLiteral("帐户“%1”不存在").arg(v.account);
        v.accountId = look.accounts[at].id;
        const QString paid = first.at(QStringLiteral("实收实付"));
        // Without 实收实付, the grid total with two decimals becomes the paid amount.
        v.paidAmount = paid.isEmpty() ? v.gridTotal().toTwoDecimals() : paid;
    }
    v.number = g.number.toUpper();
    if (v.number.isEmpty()) {
        v.number = VoucherNumbers::next(db, VoucherKinds::prefix(v.kind), v.date);
        v.numberGenerated = true;
        // An empty result from next means this day's numbers for the prefix are used up.
        if (v.number.isEmpty())
            return QStringLiteral("%1 这一天的单据编号已经用完").arg(Dates::toText(v.date));
    }
    return QString();
}
} // namespace

namespace {
// Text from the file as a terminal may show it: no control characters (an
// escape sequence would act on the terminal), nothing endless.
QString shown(const QString &text, qsizetype most)
{
    // Example: with most set to 20, a 25-character text shows its first 20 characters, control
    // characters replaced, followed by an ellipsis.
    QString out;
    for (const QChar c : text.left(most))
        out += c.category() == QChar::Other_Control ? QChar(QChar::ReplacementCharacter) : c;
    return text.size() > most ? out + QStringLiteral("…") : out;
}
} // namespace

QString VoucherImport::Refusal::text() const
{
    QStringList ls;
    for (int l : lines)
        ls << QString::number(l);
    QString head = QStringLiteral("第%1行").arg(ls.join(u'、'));
    if (!number.isEmpty())
        head += QStringLiteral("（单据 %1）").arg(shown(number, 20));
    return head + QStringLiteral("：") + shown(reason, 500);
}

VoucherImport::Result VoucherImport::run(Database &db, const QByteArray &csv, const Options &o)
{
    Result r;
    r.encoding = TextEncoding::detect(csv);
    QString text;
    // The text must decode under the detected encoding; otherwise the run stops before reading any
    // row.
    if (!TextEncoding::decode(csv, r.encoding, text)) {
        r.error = QStringLiteral("文件既不是 UTF-8 也不是 GBK 编码的文本");
        return r;
    }
    const QList<QStringList> rows = TextEncoding::parseCsv(text);
    if (rows.isEmpty()) {
        r.error = QStringLiteral("文件是空的");
        return r;
    }
    QStringList heading;
    // Heading cells are trimmed so that padded column names still match Columns.
    for (const QString &h : rows.first())
        heading << h.trimmed();
    for (const QString &needed : {QStringLiteral("日期"), QStringLiteral("类型"), QStringLiteral("金额")})
        if (!heading.contains(needed)) {
            r.error = QStringLiteral("第一行缺少列“%1”（列名：%2）").arg(needed, Columns.join(u' '));
            return r;
        }
    // Blank heading cells are allowed; only a non-empty name has to be one of Columns.
    for (const QString &h : heading)
        if (!h.isEmpty() && !Columns.contains(h)) {
            r.error = QStringLiteral("第一行的列名“%1”不认识（列名：%2）").arg(h, Columns.join(u' '));
            return r;
        }

    // Lines into vouchers, in the order their first line comes.
    QList<Group> groups;
    QHash<QString, int> byNumber;
    for (int i = 1; i < rows.size(); ++i) {
        const QStringList &cells = rows[i];
        bool blank = true;
        // A row of blank cells is skipped and not counted in r.lines, but fileLine still counts
        // it, so messages match the file.
        for (const QString &c : cells)
            blank = blank && c.trimmed().isEmpty();
        if (blank)
            continue;
        Line line;
        line.fileLine = i + 1;
        for (int c = 0; c < heading.size() && c < cells.size(); ++c)
            line.cells.insert(heading[c], cells[c]);
        ++r.lines;
        const QString number = line.at(QStringLiteral("单据编号")).toUpper();
        // A line whose upper-cased number was seen before joins that first group, wherever it
        // stands in the file.
        if (!number.isEmpty() && byNumber.contains(number)) {
            groups[byNumber.value(number)].lines.append(line);
            continue;
        }
        if (!number.isEmpty())
            byNumber.insert(number, groups.size());
        groups.append(Group{number, {line}});
    }

    ImportDialogs dialogs(o.yes);
    try {
        db.transaction([&] {
            // Lookups are read once for the whole run, not once per voucher.
            const Lookups look(db);
            PostingEngine engine(db, dialogs, QDate::currentDate());
            for (int i = 0; i < groups.size(); ++i) {
                const Group &g = groups[i];
                QList<int> fileLines;
                for (const Line &l : g.lines)
                    fileLines << l.fileLine;
                Voucher v;
                const QString bad = build(g, look, db, v);
                if (!bad.isEmpty()) {
                    r.refused.append({fileLines, g.number, bad});
                } else {
                    if (beforePosting)
                        beforePosting(i);
                    // Cleared so that a refusal reports only this post's message and not one left
                    // from an earlier voucher.
                    dialogs.last.clear();
                    const OkResult ok = engine.post(v);
                    if (ok.outcome == OkOutcome::Posted) {
                        // For kinds with a partner the reported amount is the paid amount that
                        // build filled; otherwise it is the grid total.
                        const Money amount =
                            VoucherKinds::hasPartner(v.kind) ? *Money::parse(v.paidAmount) : v.gridTotal();
                        r.posted.append({fileLines.first(), Dates::toText(v.date), ok.number,
                                         VoucherKinds::typeText(v.kind), v.effectiveSummary(true), amount});
                    } else {
                        // A refusal keeps the engine's last message renumbered to file lines; the
                        // text is empty when the engine said nothing.
                        r.refused.append({fileLines, v.number, rowMessage(dialogs.last, g.lines)});
                    }
                }
                if (o.progress)
                    o.progress(int((i + 1) * 100 / groups.size()));
            }
            // Example: with three groups, one refused and partial off, all posts are abandoned;
            // with partial on, the two posted vouchers stay.
            if (o.dryRun || (!r.refused.isEmpty() && !o.partial))
                throw RolledBack{};
        });
        // committed is true only when the transaction returned and at least one voucher was
        // posted.
        r.committed = !r.posted.isEmpty();
    } catch (const RolledBack &) {
        r.committed = false;
    } catch (const DbError &e) {
        // Only the first line of the database message is kept, and the posted list is cleared
        // because none of the posts remain.
        r.error = QStringLiteral("数据库错误，没有过帐任何单据：") + e.message().section(u'\n', 0, 0);
        r.posted.clear();
        r.committed = false;
    }
    return r;
}
