/*
 * Opens the single help window, creating it when needed and reusing it while it exists; window_ is
 * a QPointer, so it turns null once the window is destroyed and the next open builds a new one.
 * Each open looks up the manual folder again, and an event filter on the whole application turns a
 * plain F1 into openForWindow() for the window in front.
 */
#include "help/windows/helpdesk.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMetaObject>
#include <QWidget>

#include "common/dialogs.h"
#include "help/manual.h"
#include "help/windows/tfmhelp.h"

HelpDesk::HelpDesk(Dialogs &dialogs, QString programFolder, QWidget *owner)
    : QObject(owner), dialogs_(dialogs), programFolder_(std::move(programFolder)), owner_(owner)
{
}

Tfmhelp *HelpDesk::openIndex()
{
    return openPage(Manual::IndexPage);
}

Tfmhelp *HelpDesk::openPage(const QString &page)
{
    const QString folder = Manual::findFolder(programFolder_);
    if (folder.isEmpty()) {
        dialogs_.message(
            QStringLiteral("找不到帮助文档，请重新安装本程序。\n查找位置：")
            + QDir::toNativeSeparators(Manual::folders(programFolder_).join(QStringLiteral("；"))));
        return nullptr;
    }
    // The manual now lies in another folder than the one the window was built for, so that window
    // is discarded.
    if (window_ && window_->manualFolder() != folder)
        delete window_;
    if (!window_)
        window_ = new Tfmhelp(folder, owner_);
    window_->showPage(page);
    window_->show();
    window_->raise();
    window_->activateWindow();
    return window_;
}

QString HelpDesk::pageFor(const QWidget *window)
{
    if (!window)
        return {};
    // objectName first, then class names from the most derived class up to QObject, matching
    // pageForWindow()'s first-wins order.
    QStringList names{window->objectName()};
    for (const QMetaObject *m = window->metaObject(); m; m = m->superClass())
        names << QString::fromLatin1(m->className());
    return Manual::pageForWindow(names);
}

Tfmhelp *HelpDesk::openForWindow(const QWidget *window)
{
    const QString page = pageFor(window);
    return openPage(page.isEmpty() ? Manual::IndexPage : page);
}

void HelpDesk::watchF1()
{
    qApp->installEventFilter(this);
}

bool HelpDesk::eventFilter(QObject *watched, QEvent *event)
{
    // Everything but a key press on a widget passes through untouched.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    QWidget *front = static_cast<QWidget *>(watched)->window();
    // The help window and the owner keep their own F1; returning true on the rest stops the key
    // going further.
    if (qobject_cast<Tfmhelp *>(front) || front == owner_)
        return false;
    openForWindow(front);
    return true;
}
