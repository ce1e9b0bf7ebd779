/*
 * Turns Money values into the texts people read, and typed text back into Money. Capitals are
 * spelled one four-digit group at a time. The two-decimal cut works on the shortest decimal text.
 * displayText and plainEntered run parseEntered first and return their input unchanged when it is
 * not an accepted amount.
 */
#include "common/amounts.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// Capital digits are indexed by digit value, kUnits by position inside a four-digit group, and
// kGroupUnits by group counted from the ones group.
const QString kDigits[] = {QStringLiteral("零"), QStringLiteral("壹"), QStringLiteral("贰"),
                           QStringLiteral("叁"), QStringLiteral("肆"), QStringLiteral("伍"),
                           QStringLiteral("陆"), QStringLiteral("柒"), QStringLiteral("捌"),
                           QStringLiteral("玖")};
const QString kUnits[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("千")};
const QString kGroupUnits[] = {QStringLiteral("圆"), QStringLiteral("万"), QStringLiteral("亿"),
                               QStringLiteral("万")};
const QString kZero = QStringLiteral("零");

// Scans the group from its lowest digit. A nonzero digit gets its capital and place unit. A run of
// zeros becomes one 零, and only once something nonzero lies below it, so trailing zeros vanish.
// For 1005 in group 1 this gives 伍, then 零伍, the second zero is skipped, then 壹千零伍, and finally 圆
// is added.
QString groupText(const QString &digits, int groupNo)
{
    QString text;
    for (qsizetype i = digits.size() - 1, pos = 0; i >= 0; --i, ++pos) {
        const int d = digits[i].digitValue();
        if (d == 0) {
            if (!text.isEmpty() && !text.startsWith(kZero))
                text.prepend(kZero);
        } else {
            text.prepend(kDigits[d] + kUnits[pos]);
        }
    }
    // An all-zero group drops its unit, except the 圆 and 亿 groups, which keep theirs even when
    // empty.
    if (!text.isEmpty() || groupNo == 1 || groupNo == 3)
        text += kGroupUnits[(groupNo - 1) % 4];
    return text;
}

} // namespace

QString Amounts::capitals(Money amount)
{
    if (amount.isZero())
        return QStringLiteral("零元");
    // Unsigned: the magnitude of the most negative fen value has no qint64.
    const qint64 signedFen = amount.fen();
    const quint64 fen = signedFen < 0 ? quint64(0) - quint64(signedFen) : quint64(signedFen);
    const quint64 whole = fen / 100;
    const int cents = int(fen % 100);

    QString integerText;
    if (whole != 0) {
        const QString digits = QString::number(whole);
        int groupNo = 1;
        for (qsizetype end = digits.size(); end > 0; end -= 4, ++groupNo) {
            const qsizetype start = std::max<qsizetype>(0, end - 4);
            const QString group = digits.mid(start, end - start);
            // A higher group ending in 0 is marked off from the lower text by one 零, unless that
            // text already starts with one. For 100005 the lower group already gives 零伍圆, so
            // nothing is added and the result is 壹拾万零伍圆.
            if (groupNo > 1 && group.endsWith(u'0') && !integerText.startsWith(kZero))
                integerText.prepend(kZero);
            integerText.prepend(groupText(group, groupNo));
        }
    }

    QString centsText;
    if (cents != 0) {
        // Fen alone follow a 零 when there is a whole part, so 12.05 gives 壹拾贰圆零伍分. From ten fen
        // up, both 角 and 分 are spelled, so 0.50 gives 伍角零分.
        if (cents < 10) {
            centsText = kDigits[cents] + QStringLiteral("分");
            if (whole != 0)
                centsText.prepend(kZero);
        } else {
            centsText =
                kDigits[cents / 10] + QStringLiteral("角") + kDigits[cents % 10] + QStringLiteral("分");
        }
    }
    return integerText + centsText;
}

QString Amounts::shortText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

double Amounts::twoDecimalCut(double value)
{
    // The cut drops digits from the text without rounding, so 0.005 becomes 0.00 and reads back as
    // 0. Text in exponent form such as 1e-07 is returned as is.
    const QString text = shortText(value);
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0 || text.contains(u'e') || text.contains(u'E'))
        return value;
    return text.left(dot + 3).toDouble();
}

QString Amounts::twoDecimalCutText(const QString &text)
{
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0)
        return text;
    return text.left(dot + 3);
}

QString Amounts::display(Money amount)
{
    const QString plain = amount.abs().toTwoDecimals();
    const qsizetype dot = plain.indexOf(u'.');
    QString out = plain.mid(dot);
    // Walks the whole part leftwards from the point in steps of three digits, prepending each
    // slice and then a comma while digits remain, so 1234567.80 yields 1,234,567.80. The sign is
    // put back last.
    for (qsizetype i = dot; i > 0; i -= 3) {
        const qsizetype from = std::max<qsizetype>(0, i - 3);
        out.prepend(plain.mid(from, i - from));
        if (from > 0)
            out.prepend(u',');
    }
    return amount.isNegative() ? u'-' + out : out;
}

QString Amounts::displayText(const QString &text)
{
    const auto m = parseEntered(text);
    return m ? display(*m) : text;
}

std::optional<Money> Amounts::parseEntered(QStringView text)
{
    const QString t = text.trimmed().toString();
    if (!t.contains(u','))
        return Money::parse(t);
    // Separators only between groups of three digits of the whole part.
    const qsizetype dot = t.indexOf(u'.');
    // Commas after the point are refused, as are a first group that is empty or longer than three
    // and any later group not of exactly three digits, so 12,34 fails.
    if (dot >= 0 && t.indexOf(u',', dot) >= 0)
        return std::nullopt;
    const QString whole = dot < 0 ? t : t.left(dot);
    const QString digits = whole.startsWith(u'-') || whole.startsWith(u'+') ? whole.mid(1) : whole;
    const QStringList groups = digits.split(u',');
    if (groups.first().isEmpty() || groups.first().size() > 3)
        return std::nullopt;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != 3)
            return std::nullopt;
    }
    for (const QString &g : groups) {
        for (QChar c : g) {
            // isDigit also accepts digits of other scripts; the bound keeps only ASCII 0 to 9. The
            // sign was stripped only for these checks, and the fraction is left to Money::parse.
            if (!c.isDigit() || c.unicode() > '9')
                return std::nullopt;
        }
    }
    QString plain = t;
    plain.remove(u',');
    return Money::parse(plain);
}

QString Amounts::plainEntered(const QString &text)
{
    // Commas are removed only from text that parseEntered accepts; anything else comes back
    // untrimmed.
    if (!text.contains(u',') || !parseEntered(text))
        return text;
    QString plain = text.trimmed();
    plain.remove(u',');
    return plain;
}
