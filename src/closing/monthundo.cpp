#include "closing/monthundo.h"

#include "audit/audit.h"

#include "closing/closestash.h"
#include "closing/salesstats.h"
#include "store/dates.h"
#include "common/dialogs.h"
#include "store/database.h"
#include "store/settings.h"

std::optional<MonthUndo::Latest> MonthUndo::latest(const Database &db)
{
    const Row r = db.selectOne(
        QStringLiteral("select 编号,monthname,istartdate,ienddate,xsybbtablename from customer_yjlist "
                       "order by 编号 desc limit 1"));
    if (r.isNull())
        return std::nullopt;
    return Latest{r.integer(QStringLiteral("编号")), r.text(QStringLiteral("monthname")),
                  r.text(QStringLiteral("istartdate")), r.text(QStringLiteral("ienddate")),
                  r.text(QStringLiteral("xsybbtablename"))};
}

MonthUndo::Result MonthUndo::run(Database &db, Dialogs &dialogs)
{
    const auto close = latest(db);
    if (!close) {
        dialogs.message(QStringLiteral("没有可以撤消的月结算。"));
        return {};
    }
    if (!dialogs.confirm(QStringList{QStringLiteral("确定要撤消最近一次月结算“%1”（%2 至 %3）吗？")
                                         .arg(close->name, close->startText, close->endText),
                                     QStringLiteral("撤消后该期间重新开放，可以继续录入单据。")}))
        return {};
    Result result;
    result.periodStart = undo(db, *close);
    result.done = true;
    dialogs.message(QStringLiteral("月结算已撤消。"));
    return result;
}

QDate MonthUndo::undo(Database &db, const Latest &close)
{
    const QDate start = Dates::readStored(close.startText);
    db.transaction([&] {
        Settings settings(db);
        db.exec(QStringLiteral("delete from customer_yjlist where 编号=?"), {close.key});
        db.exec(QStringLiteral("delete from customer_yjbackup where idatestart=? and idateend=?"),
                {close.startText, close.endText});
        if (close.table.startsWith(QStringLiteral("customer_yjxsybb_")))
            db.execScript(QStringLiteral("drop table if exists ") + SalesStats::quoted(close.table));

        // The partner balances, the sales work table and the period settings
        // as the close found them.
        if (!CloseStash::restore(db, close.key)) {
            // A close made before closes kept them: the previous close's
            // figures, as near as can be told.
            db.exec(QStringLiteral("delete from customer_stats_xsybb"));
            const auto previous = latest(db);
            if (previous && db.tables().contains(previous->table))
                // Named columns: a table on PostgreSQL may carry a hidden key.
                db.execScript(
                    QStringLiteral("insert into customer_stats_xsybb(%1) select %1 from %2")
                        .arg(QStringLiteral("spname,selfid,parentid,cs,xscount,xsjj,xsje,lr,xscounthj,"
                                            "xsjjhj,xsjehj,lrhj"),
                             SalesStats::quoted(previous->table)));
            // Only the closes write lastjc (and the rebuild empties it): with
            // no close left in the list and no year-end close, it was empty.
            const bool firstEver =
                !previous
                && db.selectOne(QStringLiteral("select yearname from customer_backupyearlist limit 1"))
                       .isNull();
            settings.set(QStringLiteral("lastjc"), firstEver ? QStringLiteral("") : Dates::toText(start));
            const qint64 count = settings.integer(QStringLiteral("jccount"));
            settings.set(QStringLiteral("jccount"), QString::number(count > 0 ? count - 1 : 0));
        }
        Audit::record(db, Audit::Kind::MonthClose, close.name,
                      QStringLiteral("撤消月结 ") + close.startText + QStringLiteral(" 至 ") + close.endText);
    });
    return start;
}
