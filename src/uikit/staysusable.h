#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// Keeps a modeless window usable while a modal dialog runs: a modal dialog
// blocks every other window of the program, so the window attaches itself to
// the dialog that blocked it and returns to its own owner once that dialog
// has gone. The window calls windowBlocked() from its event() on
// QEvent::WindowBlocked, after the base class has handled the event.
class StaysUsable : public QObject {
    Q_OBJECT
public:
    explicit StaysUsable(QWidget *window);
    void windowBlocked();

private:
    QWidget *window_;
    QPointer<QWindow> ownTransientParent_; // the one it had before a modal window came
    QPointer<QWindow> attachedTo_;
};
