/*
 * An application-wide event filter: on each Show event of a dialog that has a parent, it moves the
 * dialog so its frame is centred on the parent's top-level window, clamped into that screen's
 * available area. No event is ever consumed.
 */
#include "uikit/centredwindows.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>

void CentredWindows::install(QCoreApplication &app)
{
    // The filter has no parent and is never deleted, so it lasts as long as the application.
    app.installEventFilter(new CentredWindows);
}

bool CentredWindows::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show)
        return false;
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (!dialog || !dialog->isWindow() || !dialog->parentWidget())
        return false;
    const QWidget *host = dialog->parentWidget()->window();
    if (!host->isVisible())
        return false;
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(host->frameGeometry().center());
    if (const QScreen *screen = host->screen()) {
        const QRect area = screen->availableGeometry();
        frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
        frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
    }
    dialog->move(frame.topLeft());
    return false;
}
