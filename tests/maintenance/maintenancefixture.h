#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlField>
#include <QStringList>

#include "store/database.h"

namespace MaintenanceFixture {

// Every row of every table, in a stable order, as text.
inline QStringList dumpAll(const Database &db)
{
    QStringList out;
    QStringList tables = db.tables();
    tables.sort();
    for (const QString &t : tables) {
        if (t.startsWith(QStringLiteral("sqlite_")))
            continue;
        out << QStringLiteral("== ") + t;
        // Rows in the order they were written; a table without that order (a
        // copy made on PostgreSQL) sorted. PostgreSQL's hidden row order is
        // the store's own, not the book's content.
        const QString order = db.rowOrder(t);
        QStringList rows;
        db.forEach(QStringLiteral("select * from \"%1\"").arg(t)
                       + (order.isEmpty() ? QString() : QStringLiteral(" order by ") + order),
                   {}, [&](const QSqlQuery &q) {
                       QStringList cells;
                       const QSqlRecord r = q.record();
                       for (int i = 0; i < r.count(); ++i) {
                           if (db.isPostgres() && r.fieldName(i) == u"rowid")
                               continue;
                           cells << (r.isNull(i) ? QStringLiteral("<null>") : r.value(i).toString());
                       }
                       rows << cells.join(u'|');
                   });
        if (order.isEmpty())
            rows.sort();
        out << rows;
    }
    return out;
}

inline void addVoucher(Database &db, const QString &date, const QString &no, double amount)
{
    db.exec(QStringLiteral("insert into customer_lc(日期,单据编号,单据类型,说明,经手人,d_je) "
                           "values(?,?,?,?,?,?)"),
            {date, no, QStringLiteral("收入单"), QStringLiteral("测试"), QStringLiteral("qorvu"), amount});
    db.exec(QStringLiteral("insert into customer_lsz_total(录入时间,客户名称,金额,单据编号) values(?,?,?,?)"),
            {date, QStringLiteral("客户"), amount, no});
}

// Name -> SHA-1 of every file below folder.
inline QMap<QString, QByteArray> fingerprint(const QString &folder)
{
    QMap<QString, QByteArray> out;
    const QDir base(folder);
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        out.insert(base.relativeFilePath(path),
                   QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
    }
    return out;
}

// Runs python3 with a script; stdout, or "ERROR ..." with the exit code.
inline QString python(const QString &script, const QStringList &args = {})
{
    QProcess p;
    p.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + args);
    p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("ERROR %1 %2")
            .arg(p.exitCode())
            .arg(QString::fromUtf8(p.readAllStandardError()));
    return out;
}

} // namespace MaintenanceFixture
