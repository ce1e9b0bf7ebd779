/*
 * Coordinates the desks working on one book. Exclusive work asks the desk list whether others are
 * on it, a posting hold takes the book for a close and gives it back on destruction, and wireDesk
 * registers this desk through a DeskPresence when the main window's show step runs. Every database
 * step runs inside guarded, and each check is skipped while no book is connected.
 */
#include "app/deskwiring.h"

#include <QDateTime>

#include "app/mainform.h"
#include "app/program.h"
#include "common/dialogs.h"
#include "context/appcontext.h"
#include "desks/deskpresence.h"
#include "desks/desks.h"
#include "store/datamodule.h"
#include "uikit/guard.h"

bool aloneOnTheBook(AppContext &ctx, const QString &work)
{
    if (!ctx.dm || !ctx.dm->isConnected())
        return true; // no book open: nobody else can be on it through this program
    std::optional<QString> refusal;
    // If the check fails inside guarded, the work is refused rather than run unchecked.
    if (!guarded(*ctx.dialogs, [&] {
            Desks::ensureSchema(ctx.db());
            refusal = Desks::refuseWhileOthersWork(ctx.db(), ctx.state ? ctx.state->deskId : 0,
                                                   Desks::bookTime(ctx.db()), work);
        }))
        return false;
    if (refusal)
        ctx.dialogs->message(*refusal);
    return !refusal;
}

PostingHold::PostingHold(AppContext &ctx, const QString &work) : ctx_(ctx)
{
    if (!ctx.dm || !ctx.dm->isConnected())
        return;
    std::optional<QString> refusal;
    if (!guarded(*ctx.dialogs, [&] {
            Desks::ensureSchema(ctx.db());
            refusal =
                Desks::take(ctx.db(), ctx.state ? ctx.state->deskId : 0, work, Desks::bookTime(ctx.db()));
        }))
        return;
    if (refusal)
        ctx.dialogs->message(*refusal);
    // A hold that failed or was refused leaves taken_ false, which also keeps the destructor from
    // releasing a book another desk holds.
    taken_ = !refusal;
}

PostingHold::~PostingHold()
{
    // Nothing is released when the book was disconnected meanwhile.
    if (!taken_ || !ctx_.dm || !ctx_.dm->isConnected())
        return;
    guarded(*ctx_.dialogs, [&] { Desks::release(ctx_.db(), ctx_.state ? ctx_.state->deskId : 0); });
}

void wireDesk(Program &program)
{
    Tmainform &form = program.mainWindow();
    AppContext &ctx = program.context();
    Program *p = &program;
    // The presence reaches the database only through these callbacks, which give no database and
    // the current UTC time while no book is connected; it is a child of the main window.
    auto *presence = new DeskPresence(
        [&ctx]() -> Database * { return ctx.dm && ctx.dm->isConnected() ? &ctx.db() : nullptr; },
        [&ctx] {
            return ctx.dm && ctx.dm->isConnected() ? Desks::bookTime(ctx.db())
                                                   : QDateTime::currentDateTimeUtc();
        },
        &form);
    auto join = [&ctx, presence]() -> bool {
        std::optional<QString> refusal;
        if (!guarded(*ctx.dialogs,
                     [&] { refusal = presence->begin(ctx.state->user.staffNo, ctx.state->user.staffName); }))
            return true; // a book that cannot keep the list still serves this desk
        // The id is taken after begin, whether or not it refused.
        ctx.state->deskId = presence->id();
        if (refusal)
            ctx.dialogs->message(*refusal);
        return !refusal;
    };
    form.setEntryAction(QStringLiteral("show.desk"), [join, &form] {
        if (!join())
            form.stopStartup();
    });
    // A switched user is another entry in the list.
    QObject::connect(&form, &Tmainform::rightsApplied, presence, [&ctx, presence, join, p] {
        // An id of 0 means this desk never joined; the same staff number means the rights were
        // reapplied for the user already listed.
        if (presence->id() == 0 || presence->staffNo() == ctx.state->user.staffNo)
            return;
        if (!join())
            p->endProgram();
    });
}
