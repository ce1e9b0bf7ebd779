#pragma once

#include <QList>
#include <QString>

#include "masterdata/partners.h"

class Database;

// One row of customer_wldw as the partner search lists it.
struct PartnerHit {
    int id = 0;
    QString parentId;
    PartnerDetails details; // sex left empty: the search does not read it
};

// The five fields of the combined fuzzy search, in the order they join.
struct PartnerFuzzy {
    QString phone, contact, name, bankAccount, address;
};

// "往来单位搜索": exact by code, or fuzzy over five contact columns.
namespace PartnerSearch {
inline const QString NoCode = QStringLiteral("请输入往来单位编号");
inline const QString NoExactHit = QStringLiteral("没有找到编号中的往来单位");
inline const QString NoFuzzyHit = QStringLiteral("没有找到相应的往来单位记录");

// Every row whose code is exactly the text, groups included.
QList<PartnerHit> exact(const Database &db, const QString &code);
// Partners matching every filled field as a literal part ("%", "_" and
// quotes are plain characters); all partners when every field is empty.
QList<PartnerHit> fuzzy(const Database &db, const PartnerFuzzy &f);
// The LIKE pattern that finds text anywhere, escaped with '\'.
QString containsPattern(const QString &text);

// The refusal of a change, or empty when it may be saved.
QString refusal(const Database &db, int id, const PartnerDetails &d);
// Writes the eight columns; the mirror is left as it is. False when the
// row has vanished.
bool update(Database &db, int id, const PartnerDetails &d);
} // namespace PartnerSearch
