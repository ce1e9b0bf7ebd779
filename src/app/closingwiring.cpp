/*
 * Binds the closing entries of the main window. Month-end and year-end close each run under a
 * posting hold that lasts as long as their modal window, while undoing a month-end close, data
 * maintenance and the rebuild first require that no other desk is on the book. The statements
 * window is shared: it opens from its own entry and, on request, over the month-end window.
 */
#include "app/closingwiring.h"

#include "app/deskwiring.h"

#include "closing/monthundo.h"
#include "closing/windows/tfmjsview.h"
#include "closing/windows/tfmnj.h"
#include "closing/windows/tfmyuejie.h"
#include "common/dialogs.h"
#include "maintenance/windows/tfmdataopt.h"
#include "maintenance/windows/tfmrecreate.h"
#include "uikit/guard.h"
#include "app/mainform.h"
#include "app/program.h"
#include "users/windows/tfmpwver.h"

void wireClosingEntries(Program &program)
{
    Tmainform &form = program.mainWindow();
    AppContext &ctx = program.context();
    Program *p = &program;

    auto showStatements = [&ctx](QWidget *parent) {
        Tfmjsview window(ctx, parent);
        window.exec();
    };
    form.setEntryAction(QStringLiteral("menu.monthend"), [&form, &ctx, showStatements] {
        // The hold is released when this lambda returns, after the window has closed; a refusal
        // has already told the user why.
        const PostingHold hold(ctx, QStringLiteral("月结"));
        if (!hold.taken())
            return;
        Tfmyuejie window(ctx, &form);
        QObject::connect(&window, &Tfmyuejie::viewRequested, &window,
                         [&window, showStatements] { showStatements(&window); });
        window.exec();
    });
    form.setEntryAction(QStringLiteral("menu.yearend"), [&form, &ctx] {
        const PostingHold hold(ctx, QStringLiteral("年结"));
        if (!hold.taken())
            return;
        Tfmnj window(ctx, &form);
        window.exec();
    });
    form.setEntryAction(QStringLiteral("menu.closings"), [&form, showStatements] { showStatements(&form); });
    form.setEntryAction(QStringLiteral("menu.undomonth"), [&ctx] {
        if (!aloneOnTheBook(ctx, QStringLiteral("撤销月结")))
            return;
        MonthUndo::Result result;
        guarded(*ctx.dialogs, [&] { result = MonthUndo::run(ctx.db(), *ctx.dialogs); });
        // The period start in the app state moves only when the undo reports it was done; a failed
        // run leaves it alone.
        if (result.done)
            ctx.state->periodStart = result.periodStart;
    });
    form.setEntryAction(QStringLiteral("menu.maintenance"), [&form, &ctx] {
        if (!aloneOnTheBook(ctx, QStringLiteral("数据维护")))
            return;
        Tfmdataopt window(ctx, &form);
        window.exec();
    });
    form.setEntryAction(QStringLiteral("menu.rebuild"), [&form, &ctx, p] {
        if (!aloneOnTheBook(ctx, QStringLiteral("系统重建")))
            return;
        // The rebuild window gets a password check against the current user and a way to end the
        // program.
        Tfmrecreate window(
            ctx, [&ctx, &form] { return verifyPassword(ctx.db(), *ctx.dialogs, ctx.state->user, &form); },
            [p] { p->endProgram(); }, &form);
        window.exec();
    });
}
