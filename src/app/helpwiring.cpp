/*
 * Creates one help desk owned by the main window, lets it react to F1, and opens its index from
 * the help menu.
 */
#include "app/helpwiring.h"

#include <QCoreApplication>

#include "app/mainform.h"
#include "app/program.h"
#include "help/windows/helpdesk.h"

void wireHelpEntries(Program &program)
{
    Tmainform &form = program.mainWindow();
    auto *desk = new HelpDesk(*program.context().dialogs, QCoreApplication::applicationDirPath(), &form);
    desk->watchF1();
    form.setEntryAction(QStringLiteral("menu.help"), [desk] { desk->openIndex(); });
}
