#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class Dialogs;
class QWidget;
#include "help/windows/tfmhelp.h"

// Opens the manual: "帮助文档" on the contents, F1 on the page of the window
// in front. One help window for the run, reused.
class HelpDesk : public QObject {
    Q_OBJECT
public:
    // The manual is looked for beside programFolder each time it is opened.
    HelpDesk(Dialogs &dialogs, QString programFolder, QWidget *owner = nullptr);

    Tfmhelp *openIndex();
    // A page ("ledger.html#find"); the contents when the manual has no such page.
    Tfmhelp *openPage(const QString &page);
    // The page that explains window, else the contents.
    Tfmhelp *openForWindow(const QWidget *window);
    // The page for a window: its objectName, then its class and base classes.
    static QString pageFor(const QWidget *window);

    // F1 in any window but the owner, the main window (whose own F1 is "帮助文档")
    // opens that window's page.
    void watchF1();
    Tfmhelp *window() const { return window_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Dialogs &dialogs_;
    QString programFolder_;
    QWidget *owner_;
    QPointer<Tfmhelp> window_;
};
