#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "store/money.h"

class Database;

// The key/value rows of `setting`. Rows are never inserted or deleted here:
// a missing key reads as empty text and writing it changes nothing.
class Settings {
public:
    explicit Settings(Database &db) : db_(db) {}

    QString text(const QString &key) const;
    bool exists(const QString &key) const;
    // A number key; empty or malformed text reads as 0.
    Money money(const QString &key) const;
    qint64 integer(const QString &key) const;
    bool flag(const QString &key) const { return text(key).trimmed() == u"1"; }
    // A stored date, read back whatever separator it was written with.
    std::optional<QDate> date(const QString &key) const;

    void set(const QString &key, const QString &value);
    void setMoney(const QString &key, Money value) { set(key, value.toTwoDecimals()); }
    void setDate(const QString &key, const QDate &date);

private:
    Database &db_;
};

// The three rows of `customer_coinfo`.
class CompanyInfo {
public:
    static inline const QString Name = QStringLiteral("公司名称");
    static inline const QString Phone = QStringLiteral("电话");
    static inline const QString Address = QStringLiteral("地址");

    explicit CompanyInfo(Database &db) : db_(db) {}
    QString value(const QString &item) const;
    void setValue(const QString &item, const QString &value);

private:
    Database &db_;
};
