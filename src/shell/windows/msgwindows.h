#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

// Shared base of the message and confirmation windows: a read-only, caret-less
// text area above a row of buttons, centred on the screen.
class MessageBase : public QDialog {
    Q_OBJECT
public:
    void setLines(const QStringList &lines);
    QString text() const;

protected:
    explicit MessageBase(QWidget *parent);
    void addButton(QPushButton *button);
    void showEvent(QShowEvent *event) override;

private:
    QPlainTextEdit *memo_;
    class QHBoxLayout *buttons_;
};

// The message window "提示" with "确定" (btn_ok); Escape closes it.
class Tfmmsg : public MessageBase {
    Q_OBJECT
public:
    explicit Tfmmsg(QWidget *parent = nullptr);
};

// The confirmation window "提示": "确定" (btn_ok, Accepted) and "取消"
// (btn_cancel, Rejected); Escape cancels.
class Tfmselmsg : public MessageBase {
    Q_OBJECT
public:
    explicit Tfmselmsg(QWidget *parent = nullptr);
};
