/*
 * Gives each voucher-window test a TestBook database wired into an AppContext with scripted
 * FakeDialogs and FakePickers, so windows run with no one at the keyboard. The constructor points
 * ctx at the fixture's own members and at a lambda capturing this, so ctx stays tied to this one
 * fixture object. A test queues picks in the deques before a window asks for them, and each ask
 * consumes the front entry.
 */
#pragma once

#include <QDate>
#include <deque>

#include "context/appcontext.h"
#include "context/pickers.h"
#include "store/database.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"

// Pickers that hand back scripted picks; an empty script means "cancelled".
class FakePickers : public Pickers {
public:
    std::optional<PickedNode> pickIncomeSubject() override { return next(subjects); }
    std::optional<PickedNode> pickExpenseSubject() override { return next(subjects); }
    std::optional<PickedPartner> pickPartner() override { return next(partners); }
    std::optional<AccountPick> pickAccount(const std::optional<AccountPreset> &) override
    {
        return next(accounts);
    }

    // pickIncomeSubject and pickExpenseSubject both draw from this one queue, so picks for either
    // kind are consumed in the order they were queued.
    std::deque<PickedNode> subjects;
    std::deque<PickedPartner> partners;
    std::deque<AccountPick> accounts;

private:
    // Shared by all four overrides: it returns and removes the front entry, so each call uses up
    // one scripted pick.
    template <class T>
    static std::optional<T> next(std::deque<T> &script)
    {
        if (script.empty())
            return std::nullopt;
        T value = script.front();
        script.pop_front();
        return value;
    }
};

// A delivered book with a context for the voucher windows: the super user
// logged in, a fixed today, scripted dialogs and pickers.
struct VoucherFixture {
    TestBook book;
    FakeDialogs dialogs;
    FakePickers pickers;
    AppState state;
    AppContext ctx;
    QDate today{2026, 3, 10};

    VoucherFixture()
    {
        state.user = CurrentUser{QStringLiteral("qorvu"), QStringLiteral("超级管理员"), true};
        state.rights = Rights::all();
        ctx.dm = &book.dm();
        ctx.dialogs = &dialogs;
        ctx.state = &state;
        ctx.pickers = &pickers;
        // Read through a lambda capturing this, so a test can change today after construction and
        // the windows see the new date.
        ctx.today = [this] { return today; };
    }

    Database &db() { return book.db(); }
    qint64 count(const QString &table)
    {
        // The table name is pasted into the SQL text rather than bound, so it must be a plain
        // table name.
        return db()
            .selectOne(QStringLiteral("select count(*) as n from ") + table)
            .integer(QStringLiteral("n"));
    }
    // A partner under the customer group.
    int addPartner(const QString &name)
    {
        db().exec(QStringLiteral("insert into customer_wldw(单位名称,parentid,pro,jsum,dsum) "
                                 "values(?,'22','customer',0,0)"),
                  {name});
        // The id the database reports for the row just inserted, narrowed to int.
        return int(db().lastInsertId());
    }
    void addStaff(const QString &no, const QString &name)
    {
        db().exec(QStringLiteral("insert into customer_members(职员编号,职员姓名,pro) values(?,?,'')"),
                  {no, name});
    }
};
