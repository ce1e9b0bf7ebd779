/*
 * Runs a month-end close. check validates the typed input in a fixed order and asks for
 * confirmation; run then calls onBegin and close; close does every write inside one
 * db_.transaction. Inside that transaction the order is: stash what will be overwritten, build the
 * profit-and-loss and asset snapshots, rebuild the sales statistics, replace the snapshot row,
 * advance lastjc and jccount, insert the list row, attach the stash to that row, and record the
 * audit entry. afterPart is called after each part.
 */
#include "closing/monthclose.h"

#include "audit/audit.h"

#include "closing/closestash.h"
#include "closing/salesstats.h"
#include "store/dates.h"
#include "common/dialogs.h"
#include "home/mainsettings.h"
#include "store/database.h"
#include "store/settings.h"

QDate MonthClose::periodStart(const Database &db, const QDate &today)
{
    return MainWindowState::periodStart(db, today);
}

QDate MonthClose::readDate(const QString &text)
{
    const QDate d = Dates::readStored(text);
    // Dates with a year below 1 come back invalid, so check refuses them like unreadable text.
    return d.isValid() && d.year() >= 1 ? d : QDate();
}

bool MonthClose::check(const Input &input, QDate &end, int &newCount)
{
    const QString name = input.monthName.trimmed();
    // Shows the message and yields false, so each refusal is a single return.
    auto refuse = [&](const char *message) {
        dialogs_.message(QString::fromUtf8(message));
        return false;
    };
    if (name.isEmpty())
        return refuse("本月份名称不能为空。");
    end = readDate(input.endText);
    if (!end.isValid())
        return refuse("日期输入错误，请检查。");
    // An end equal to the period start is accepted, which gives a one-day period.
    if (end < input.periodStart)
        return refuse("结算日期不能小于本月开始日期。");
    if (name == u"本月")
        return refuse("请不要使用类似:本月 的关键名称");
    if (!db_.selectOne(QStringLiteral("select monthname from customer_yjlist where monthname=?"), {name})
             .isNull())
        return refuse("该月名称已存在");
    const qint64 count = Settings(db_).integer(QStringLiteral("jccount"));
    // jccount counts the closes made so far: at 12 the close is refused; at 11 newCount becomes
    // 12.
    if (count >= MaxCloses)
        return refuse("一年中只能做12次月结算");
    newCount = int(count) + 1;
    return dialogs_.confirm(QStringLiteral("请再次确定进行月结算操作。"));
}

MonthClose::Result MonthClose::run(const Input &input)
{
    Result result;
    QDate end;
    int newCount = 0;
    if (!check(input, end, newCount))
        return result;
    if (onBegin)
        onBegin();
    // The name is trimmed again because check only trimmed its own copy.
    close(input.monthName.trimmed(), input.periodStart, end, input.keptApartExpenseId);
    result.done = true;
    result.end = end;
    // The next period begins the day after the closing date, matching the lastjc value that close
    // writes.
    result.newPeriodStart = end.addDays(1);
    return result;
}

MonthSnapshots MonthClose::close(const QString &name, const QDate &start, const QDate &end,
                                 const QString &keptApartExpenseId)
{
    MonthSnapshots snapshots;
    const QString startText = Dates::toText(start);
    const QString endText = Dates::toText(end);
    db_.transaction([&] {
        Settings settings(db_);
        // jccount is read again here rather than taken from check, so close also works when it is
        // called on its own.
        const qint64 count = settings.integer(QStringLiteral("jccount"));
        // The stash is taken before the builders that refill customer_wlz and
        // customer_stats_xsybb.
        CloseStash::keep(db_);
        Snapshots::buildProfitLoss(db_, start, end, keptApartExpenseId, snapshots);
        part("profitloss");
        Snapshots::buildAssets(db_, start, end, snapshots, onStep);
        part("assets");
        SalesStats::build(db_, start, end);
        part("salesstats");
        // Any snapshot row for the same start and end is deleted first, so closing the same dates
        // twice leaves one row.
        db_.exec(QStringLiteral("delete from customer_yjbackup where idatestart=? and idateend=?"),
                 {startText, endText});
        db_.exec(QStringLiteral("insert into customer_yjbackup(idatestart,idatename,syb_backup,zcb_backup,"
                                "idateend,syb_kmidlist,zc_gdzclist) values(?,?,?,?,?,?,?)"),
                 {startText, name, snapshots.profitLossText(), snapshots.assetText(), endText,
                  snapshots.profitLossIdText(), snapshots.fixedAssetIdText()});
        part("snapshots");
        settings.setDate(QStringLiteral("lastjc"), end.addDays(1));
        settings.set(QStringLiteral("jccount"), QString::number(count + 1));
        part("settings");
        db_.exec(QStringLiteral("insert into customer_yjlist(monthname,istartdate,ienddate,xsybbtablename) "
                                "values(?,?,?,?)"),
                 {name, startText, endText, SalesStats::tableName(start, end)});
        // The stash is tied to the new list row's id; undo later passes that 编号 to
        // CloseStash::restore.
        CloseStash::attach(db_, db_.lastInsertId());
        part("list");
        Audit::record(db_, Audit::Kind::MonthClose, name,
                      startText + QStringLiteral(" 至 ") + endText + QStringLiteral("，下一期间从 ")
                          + Dates::toText(end.addDays(1)) + QStringLiteral(" 开始"));
    });
    return snapshots;
}
