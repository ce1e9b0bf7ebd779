/*
 * Makes a modeless window the transient child of whichever modal window blocks it, and gives the
 * window back its earlier parent once that modal hides. attachedTo_ and ownTransientParent_ carry
 * this state from windowBlocked() to the queued restore.
 */
#include "uikit/staysusable.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

StaysUsable::StaysUsable(QWidget *window) : QObject(window), window_(window) {}

void StaysUsable::windowBlocked()
{
    QWindow *own = window_->windowHandle();
    QWindow *modal = QGuiApplication::modalWindow();
    if (!own || !modal || modal == own)
        return;
    // When one modal blocks after another, the first owner is kept, so a nested modal does not
    // overwrite it.
    if (!attachedTo_ || own->transientParent() != attachedTo_)
        ownTransientParent_ = own->transientParent();
    attachedTo_ = modal;
    own->setTransientParent(modal);
    // Let go once that window has gone, so that a modal window still open
    // blocks (and is escaped) afresh.
    disconnect(modal, &QWindow::visibleChanged, this, nullptr);
    connect(modal, &QWindow::visibleChanged, this, [this, modal](bool visible) {
        if (visible)
            return;
        disconnect(modal, &QWindow::visibleChanged, this, nullptr);
        // The restore is queued and checked again, because another modal may have claimed the
        // window before it runs.
        QMetaObject::invokeMethod(
            this,
            [this, modal = QPointer<QWindow>(modal)] {
                QWindow *w = window_->windowHandle();
                if (!w || attachedTo_ != modal || w->transientParent() != modal)
                    return;
                attachedTo_ = nullptr;
                w->setTransientParent(ownTransientParent_);
            },
            Qt::QueuedConnection);
    });
}
