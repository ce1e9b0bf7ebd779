#pragma once

#include <QObject>

class QCoreApplication;

// Every dialog opens centred over the window it came from, each time it is
// shown, kept inside the screen's work area.
class CentredWindows : public QObject {
public:
    // Watches every window of the application from now on.
    static void install(QCoreApplication &app);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
