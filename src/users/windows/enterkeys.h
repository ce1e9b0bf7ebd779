#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

// Enter in a form field moves the focus to the next field; in the last field
// it presses the finishing button (or only focuses it when asked so).
class EnterKeys : public QObject {
public:
    enum LastField { Press, FocusOnly };

    EnterKeys(QList<QWidget *> fields, QAbstractButton *finish, LastField last = Press);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QWidget *> fields_;
    QPointer<QAbstractButton> finish_;
    LastField last_;
};
