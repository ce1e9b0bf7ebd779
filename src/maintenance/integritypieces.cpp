#include "maintenance/integritypieces.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
QString quoted(const QString &identifier)
{
    QString s = identifier;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}
} // namespace

IntegrityPieces::Plan IntegrityPieces::plan(QSqlDatabase db)
{
    Plan p;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QStringList tables;
    QHash<QString, int> indexes;
    if (!q.exec(
            QStringLiteral("select type, name, tbl_name from sqlite_schema where type in ('table','index')"
                           " order by rowid"))) {
        p.pieces = {Piece{}};
        return p;
    }
    while (q.next()) {
        if (q.value(0).toString() == u"table")
            tables << q.value(1).toString();
        else
            ++indexes[q.value(2).toString()];
    }
    if (q.lastError().isValid()) {
        p.pieces = {Piece{}};
        return p;
    }
    // Its own rows live in the schema table too, which the whole check walks.
    tables.prepend(QStringLiteral("sqlite_schema"));
    qint64 quick = 0;
    QList<Piece> perTable;
    for (const QString &t : tables) {
        qint64 rows = 0;
        QSqlQuery m(db);
        // The largest rowid costs one descent; a table without rowids counts as small.
        if (t != u"sqlite_schema" && m.exec(QStringLiteral("select max(rowid) from %1").arg(quoted(t)))
            && m.next())
            rows = std::max<qint64>(m.value(0).toLongLong(), 0);
        p.rows.insert(t, rows);
        const qint64 weight = (rows + 1) * (1 + indexes.value(t));
        perTable.append({Piece::Table, t, weight});
        quick += weight;
    }
    // Measured: the quick check reads each page once, about a third of what
    // checking every index entry against its row costs.
    p.pieces.append({Piece::Quick, {}, quick / 3 + 1});
    p.pieces << perTable;
    for (const Piece &piece : std::as_const(p.pieces))
        p.total += piece.weight;
    return p;
}

QList<QList<int>> IntegrityPieces::Plan::jobs() const
{
    QList<QList<int>> out;
    QList<int> small;
    for (int i = 0; i < pieces.size(); ++i) {
        if (pieces[i].kind == Piece::Table && pieces[i].weight * 32 < total)
            small << i;
        else
            out.append(QList<int>{i});
    }
    if (!small.isEmpty())
        out.append(small);
    return out;
}

IntegrityPieces::Verdict IntegrityPieces::check(QSqlDatabase db, const Piece &piece)
{
    Verdict v;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ran = false;
    switch (piece.kind) {
    case Piece::Whole: ran = q.exec(QStringLiteral("pragma integrity_check")); break;
    case Piece::Quick: ran = q.exec(QStringLiteral("pragma quick_check")); break;
    case Piece::Table:
        ran = q.prepare(QStringLiteral("select * from pragma_integrity_check(?)"));
        if (ran) {
            q.addBindValue(piece.table);
            ran = q.exec();
        }
        break;
    }
    if (!ran) {
        v.error = q.lastError().text();
        return v;
    }
    while (q.next()) {
        const QString verdict = q.value(0).toString();
        if (verdict != u"ok")
            v.problems << verdict;
    }
    // SQLite stops with an error once it meets the damage it has just
    // described; only an error with nothing described says more.
    if (q.lastError().isValid() && v.problems.isEmpty())
        v.error = q.lastError().text();
    return v;
}
