#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "audit/audit.h"
#include "reportengine/tableexport.h"

class Database;

// Reading the operation log for its window and its export.
namespace AuditLog {

struct Entry {
    qint64 key = 0;
    QString time, user, kind, object, detail;
};

struct Filter {
    QDate from, to; // both ends included; invalid: open
    QString user;   // empty: everyone
    QString kind;   // empty: every kind
    QString text;   // part of the object or the detail
};

QList<Entry> list(const Database &db, const Filter &filter);
// The users that appear in the log, for the filter's list.
QStringList users(const Database &db);
TableShape shape(const QList<Entry> &entries);
// "日志完整，共 n 条记录。" or where the first broken link is.
QString checkText(const Database &db);
QString checkText(const Audit::ChainCheck &c);
} // namespace AuditLog
