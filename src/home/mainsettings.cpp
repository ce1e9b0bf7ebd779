/*
 * Reads the main window's settings from the book into MainSettings, copies them into the shared
 * AppState, and works out the start of the open period. read() calls periodStart(), so the window
 * and every other caller get the period by one rule. store() writes back whether the window was
 * maximised.
 */
#include "home/mainsettings.h"

#include "context/appcontext.h"
#include "store/database.h"
#include "store/settings.h"

namespace {
// Settings reads through a non-const Database; reading never writes.
Settings settingsOf(const Database &db)
{
    return Settings(const_cast<Database &>(db));
}
} // namespace

MainSettings MainSettings::read(const Database &db, const QDate &today)
{
    const Settings s = settingsOf(db);
    MainSettings m;
    m.companyName = CompanyInfo(const_cast<Database &>(db)).value(CompanyInfo::Name);
    m.logoExt = s.text(QStringLiteral("logo_ext")).trimmed();
    m.logoTransparent = s.flag(QStringLiteral("logo_trans"));
    m.receivableLimit = s.money(QStringLiteral("ysksx"));
    m.payableLimit = s.money(QStringLiteral("yfksx"));
    // The window is maximised unless a winstate row exists holding anything but 1.
    m.maximised =
        !s.exists(QStringLiteral("winstate")) || s.text(QStringLiteral("winstate")).trimmed() == u"1";
    m.booksOpen = s.integer(QStringLiteral("createion")) == 1;
    const QString kept = s.text(QStringLiteral("kjkmID_yhje")).trimmed();
    // An empty setting keeps the default id given in the header.
    if (!kept.isEmpty())
        m.keptApartExpenseId = kept;
    m.periodStart = MainWindowState::periodStart(db, today);
    return m;
}

void MainSettings::applyTo(AppState &state) const
{
    state.companyName = companyName;
    state.receivableLimit = receivableLimit;
    state.payableLimit = payableLimit;
    state.keptApartExpenseId = keptApartExpenseId;
    state.periodStart = periodStart;
    // The gap is fixed at three days, not read from the book.
    state.dateGapDays = 3;
    state.maximised = maximised;
}

QDate MainWindowState::periodStart(const Database &db, const QDate &today)
{
    const Settings s = settingsOf(db);
    // After a close, the period starts at lastjc whatever dates the vouchers carry.
    if (const auto d = s.date(QStringLiteral("lastjc")))
        return *d;
    const auto open = s.date(QStringLiteral("opendate"));
    const QDate start = open ? *open : today;
    // Before the first close the period reaches back to the earliest voucher:
    // opendate is the day of the first posting, which may carry an earlier date.
    const Row first = db.selectOne(QStringLiteral("select min(datevalue(日期)) as d from customer_lc"));
    // With no vouchers, min() yields null and the period starts at opendate, or today.
    if (first.value(QStringLiteral("d")).isNull())
        return start;
    // The value is taken as a count of days after 1899-12-30.
    const QDate earliest = QDate(1899, 12, 30).addDays(first.integer(QStringLiteral("d")));
    return earliest < start ? earliest : start;
}

void MainWindowState::store(Database &db, bool maximised)
{
    const QString value = maximised ? QStringLiteral("1") : QStringLiteral("0");
    Settings s(db);
    // A missing row is inserted directly, so that a book without winstate gains one.
    if (s.exists(QStringLiteral("winstate")))
        s.set(QStringLiteral("winstate"), value);
    else
        db.exec(QStringLiteral("insert into setting(setname, restr) values('winstate', ?)"), {value});
}
