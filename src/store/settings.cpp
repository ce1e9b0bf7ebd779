/*
 * Reads and writes single rows of the setting and customer_coinfo tables by key, through the
 * Database reference each object holds. Every typed reader of Settings goes through text(), so a
 * missing key reads the same as empty text. Writers only issue an update, so a key with no row
 * stays absent.
 */
#include "store/settings.h"

#include "store/dates.h"
#include "store/database.h"

QString Settings::text(const QString &key) const
{
    return db_.selectOne(QStringLiteral("select restr from setting where setname=?"), {key})
        .text(QStringLiteral("restr"));
}

bool Settings::exists(const QString &key) const
{
    return !db_.selectOne(QStringLiteral("select setname from setting where setname=?"), {key}).isNull();
}

Money Settings::money(const QString &key) const
{
    const QString value = text(key);
    // Text that is out of range is reported as a range error instead of being read as zero like
    // other unreadable text.
    if (Money::isOutOfRangeText(value))
        throw DbError(QStringLiteral("setting %1 out of range: %2").arg(key, value), DbError::Kind::Range);
    return Money::parse(value).value_or(Money());
}

qint64 Settings::integer(const QString &key) const
{
    // Trimming first keeps padding from spoiling the number. Text that is not a whole number gives
    // 0, because toLongLong returns 0 on failure.
    return text(key).trimmed().toLongLong();
}

std::optional<QDate> Settings::date(const QString &key) const
{
    const QString value = text(key).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    const QDate d = Dates::readStored(value);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

void Settings::set(const QString &key, const QString &value)
{
    db_.exec(QStringLiteral("update setting set restr=? where setname=?"), {value, key});
}

void Settings::setDate(const QString &key, const QDate &date)
{
    set(key, Dates::toText(date));
}

QString CompanyInfo::value(const QString &item) const
{
    return db_.selectOne(QStringLiteral("select cval from customer_coinfo where cname=?"), {item})
        .text(QStringLiteral("cval"));
}

void CompanyInfo::setValue(const QString &item, const QString &value)
{
    db_.exec(QStringLiteral("update customer_coinfo set cval=? where cname=?"), {value, item});
}
