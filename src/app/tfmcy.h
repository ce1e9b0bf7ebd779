#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWindow>

#include "home/reminder.h"

struct AppContext;
class RefreshOffer;
class StaysUsable;
class QTreeWidget;

// The receivable/payable reminder: a tool window at the bottom right of the
// screen that stays on top and stays usable while other windows are modal.
// It frees itself when closed.
class Tfmcy : public QDialog {
    Q_OBJECT
public:
    // The lines found under the limits; a reload looks again under them.
    Tfmcy(AppContext &ctx, Money receivableLimit, Money payableLimit, const QList<ReminderLine> &lines,
          QWidget *parent = nullptr);

    QTreeWidget *list() const { return list_; }
    RefreshOffer *refreshOffer() const { return offer_; }
    // Finds the lines again after a change in the book, keeping the
    // partner selected.
    void reload();
    // Bottom right of the work area, 5 pixels in from both edges.
    void placeAtBottomRight();

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void showLines(const QList<ReminderLine> &lines);

    AppContext &ctx_;
    Money receivableLimit_, payableLimit_;
    StaysUsable *usable_;
    QTreeWidget *list_ = nullptr;
    RefreshOffer *offer_ = nullptr;
};

// Owns the reminder-busy flag: set while the reminder runs or its window is
// open, so that at most one runs at a time. Lives in the main window.
class ReminderRunner : public QObject {
    Q_OBJECT
public:
    // The window is kept on top of mainWindow and goes with it.
    explicit ReminderRunner(AppContext &ctx, QWidget *mainWindow = nullptr);

    // Runs the reminder; true when something was found and the window is shown.
    bool run();
    // The start-up timer's call: silent when nothing is found.
    void runAtStartup() { run(); }
    // The menu entry "应收应付提醒": says so when nothing is found.
    void runFromMenu();

    bool isBusy() const { return busy_; }
    Tfmcy *window() const { return window_; }

private:
    AppContext &ctx_;
    QWidget *mainWindow_ = nullptr;
    bool busy_ = false;
    QPointer<Tfmcy> window_;
};
