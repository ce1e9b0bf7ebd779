#include "vouchers/vouchernumbers.h"

#include <QHash>
#include <QSet>
#include <vector>

#include "store/database.h"

QString VoucherNumbers::stem(const QString &prefix, const QDate &day)
{
    return prefix + day.toString(QStringLiteral("yyyyMMdd"));
}

QString VoucherNumbers::runningText(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

namespace {
// Invisible characters that break a line or a column, change the direction
// of the text, or are half a character.
bool isControl(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: return false;
    }
}

QString withoutControl(const QString &text)
{
    QString kept;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            if (!isControl(QChar::surrogateToUcs4(c, text[i + 1])))
                kept += text.mid(i, 2);
            ++i;
        } else if (!isControl(c.unicode())) {
            kept += c;
        }
    }
    return kept;
}

// Two letters, the day and a four-digit running number.
bool isLongGenerated(const QString &number)
{
    if (number.size() != VoucherNumbers::MaxTyped + 1)
        return false;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number[i];
        if (i < 2 ? !(c >= u'A' && c <= u'Z') : !(c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}
} // namespace

QString VoucherNumbers::problem(const QString &number)
{
    if (withoutControl(number).size() != number.size())
        return HasControl;
    if (number.size() > MaxTyped && !isLongGenerated(number))
        return TooLong;
    return {};
}

QString VoucherNumbers::asTyped(const QString &text)
{
    QString kept = withoutControl(text).left(MaxTyped);
    // Never half a character.
    if (!kept.isEmpty() && kept.back().isHighSurrogate())
        kept.chop(1);
    return kept.toUpper();
}

namespace {
// Count and highest running number among the day's numbers of one width
// (3: "001".."999", 4: "1000".."9999"), counted inside the engine.
std::pair<int, int> countAndTop(const Database &db, const QString &stem, int width)
{
    const QString low = width == 3 ? QStringLiteral("001") : QStringLiteral("1000");
    const QString high = width == 3 ? QStringLiteral("999") : QStringLiteral("9999");
    const Row r =
        db.selectOne(QStringLiteral("select count(*) as c, max(单据编号) as top from customer_lc"
                                    " where 单据编号 >= ? and 单据编号 <= ? and length(单据编号) = ? and ")
                         + Dialect::onlyDigits(db.engine(), QStringLiteral("substr(单据编号, ?)")),
                     {stem + low, stem + high, stem.size() + width, stem.size() + 1});
    const int count = static_cast<int>(r.integer(QStringLiteral("c")));
    const int top = count ? r.text(QStringLiteral("top")).mid(stem.size()).toInt() : width == 3 ? 0 : 999;
    return {count, top};
}
} // namespace

namespace {
// A generated number is taken in any letter case, as posting sees it. Its
// only letters are the two of the prefix, so the four spellings are looked
// up through the index.
bool taken(const Database &db, const QString &number)
{
    const QString tail = number.mid(2);
    const QString a = number.left(1), b = number.mid(1, 1);
    return !db.selectOne(QStringLiteral("select 1 from customer_lc where 单据编号 in (?,?,?,?) limit 1"),
                         {a.toUpper() + b.toUpper() + tail, a.toUpper() + b.toLower() + tail,
                          a.toLower() + b.toUpper() + tail, a.toLower() + b.toLower() + tail})
                .isNull();
}

// Per book and stem: every running number up to this one is taken.
QHash<QString, int> &takenUpTo()
{
    static QHash<QString, int> h;
    return h;
}

QString firstFree(const Database &db, const QString &s);
} // namespace

QString VoucherNumbers::next(const Database &db, const QString &prefix, const QDate &today)
{
    const QString s = stem(prefix, today);
    const QString key = db.path() + u'\n' + s;
    auto known = takenUpTo().find(key);
    // Rows leave the book only wholesale (year-end close, rebuild): when the
    // last number known taken is gone, start again from the book.
    if (known != takenUpTo().end() && *known > 0 && !taken(db, s + runningText(*known)))
        known = takenUpTo().end();
    int n;
    if (known == takenUpTo().end()) {
        const QString first = firstFree(db, s);
        n = first.isEmpty() ? 10000 : first.mid(s.size()).toInt();
    } else {
        n = *known + 1;
    }
    while (n <= 9999 && taken(db, s + runningText(n)))
        ++n;
    takenUpTo().insert(key, n - 1);
    return n <= 9999 ? s + runningText(n) : QString();
}

namespace {
QString firstFree(const Database &db, const QString &s)
{
    using VoucherNumbers::runningText;
    // Numbers are handed out in order, so the day's running numbers are
    // normally exactly 1..top: then the next is top + 1, found from two
    // counts without reading the numbers.
    const auto [count3, top3] = countAndTop(db, s, 3);
    if (count3 == top3 && top3 < 999)
        return s + runningText(top3 + 1);
    if (count3 == 999) {
        const auto [count4, top4] = countAndTop(db, s, 4);
        if (count4 == top4 - 999)
            return top4 < 9999 ? s + runningText(top4 + 1) : QString();
    }
    // A gap: read the day's numbers once (all of them sort between the stem
    // and the stem followed by ':', the character after '9').
    std::vector<bool> taken(10000, false);
    db.forEach(QStringLiteral("select 单据编号 from customer_lc where 单据编号 > ? and 单据编号 < ?"),
               {s, s + u':'}, [&](const QSqlQuery &q) {
                   const QString tail = q.value(0).toString().mid(s.size());
                   if (tail.size() < 3 || tail.size() > 4 || (tail.size() == 4 && tail[0] == u'0'))
                       return;
                   int n = 0;
                   for (const QChar c : tail) {
                       if (c < u'0' || c > u'9')
                           return;
                       n = n * 10 + (c.unicode() - u'0');
                   }
                   if (n >= 1)
                       taken[n] = true;
               });
    for (int n = 1; n <= 9999; ++n)
        if (!taken[n])
            return s + runningText(n);
    return {};
}
} // namespace

bool VoucherNumbers::isFree(const Database &db, const QString &number)
{
    return db
        .selectOne(QStringLiteral("select 1 from customer_lc where ")
                       + Dialect::sameText(db.engine(), QStringLiteral("单据编号"))
                       + QStringLiteral(" limit 1"),
                   {number})
        .isNull();
}

bool VoucherNumbers::ensureUnique(Database &db)
{
    static QHash<QString, bool> done;
    if (auto it = done.constFind(db.path()); it != done.constEnd())
        return *it;
    bool unique = true;
    const QString folded = Dialect::noCase(db.engine(), QStringLiteral("单据编号"));
    // Duplicates posted before this check existed are history and stay;
    // the book then refuses new ones through a trigger.
    const bool duplicates = !db.selectOne(QStringLiteral("select 1 from customer_lc group by %1"
                                                         " having count(*) > 1 limit 1")
                                              .arg(folded))
                                 .isNull();
    // Under the write lock: desks starting at once on a server book would
    // otherwise race to create the same index.
    db.transaction([&] {
        if (!duplicates) {
            db.exec(
                QStringLiteral("create unique index if not exists ux_lc_no on customer_lc(%1)").arg(folded));
        } else {
            unique = false;
            db.exec(
                QStringLiteral("create index if not exists ix_lc_no_nocase on customer_lc(%1)").arg(folded));
            if (db.isPostgres()) {
                db.exec(QStringLiteral(
                    "create or replace function tr_lc_no_unique() returns trigger language plpgsql as $f$"
                    " begin if exists(select 1 from customer_lc where "
                    "lower(单据编号)=lower(new.单据编号)) "
                    "then"
                    " raise exception 'UNIQUE constraint failed: customer_lc.单据编号' using "
                    "errcode='23505';"
                    " end if; return new; end $f$"));
                db.exec(
                    QStringLiteral("create or replace trigger tr_lc_no_unique before insert on customer_lc"
                                   " for each row execute function tr_lc_no_unique()"));
            } else {
                db.exec(QStringLiteral(
                    "create trigger if not exists tr_lc_no_unique before insert on customer_lc"
                    " when exists(select 1 from customer_lc where 单据编号=new.单据编号 collate nocase)"
                    " begin select raise(abort, 'UNIQUE constraint failed: customer_lc.单据编号'); end"));
            }
        }
    });
    done.insert(db.path(), unique);
    return unique;
}
