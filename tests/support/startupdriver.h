#pragma once

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include "app/mainform.h"
#include "maintenance/windows/tfmsetdate.h"
#include "uikit/msgwindows.h"
#include "users/windows/tfmlogin.h"

// Plays the user through a start of the program: answers whatever modal
// window is up, then closes the main window once its show step has run.
class StartupDriver : public QObject {
public:
    QString password = QStringLiteral("qorvu");
    QStringList messages;
    bool sawMainWindow = false;
    bool mainNoData = false;
    int logins = 0;

    StartupDriver()
    {
        connect(&timer_, &QTimer::timeout, this, [this] { step(); });
        timer_.start(10);
        clock_.start();
    }

private:
    void step()
    {
        // A start-up that shows nothing and never ends is the fault itself.
        if (clock_.elapsed() > 20000)
            qFatal("start-up hangs: %s", qPrintable(messages.join(u'|')));
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *m = qobject_cast<MessageBase *>(modal)) {
            messages << m->text();
            m->accept();
        } else if (auto *login = qobject_cast<Tfmlogin *>(modal)) {
            ++logins;
            login->findChild<QComboBox *>(QStringLiteral("cb_zybh"))->setEditText(QStringLiteral("qorvu"));
            login->findChild<QLineEdit *>(QStringLiteral("edit_pw"))->setText(password);
            // Queued: a refused login opens a message loop of its own.
            QMetaObject::invokeMethod(login, &Tfmlogin::submit, Qt::QueuedConnection);
        } else if (auto *date = qobject_cast<Tfmsetdate *>(modal)) {
            date->tryClose();
        } else if (!modal) {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *form = qobject_cast<Tmainform *>(w);
                if (form && form->isVisible() && form->showStepDone()) {
                    sawMainWindow = true;
                    mainNoData = form->appState().noDataMode;
                    form->close();
                }
            }
        }
    }
    QTimer timer_;
    QElapsedTimer clock_;
};
