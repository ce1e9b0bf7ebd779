#pragma once

#include <QDialog>
#include <QStyle>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Fits a read-only text area to its text: at least minLines, at most maxLines
// high (it scrolls beyond), so that a one-line message gets a small window.
void fitTextArea(QPlainTextEdit *memo, int minLines = 2, int maxLines = 12);

// Shared base of the message and confirmation windows: a read-only, caret-less
// text area above a row of buttons, centred on the screen.
class MessageBase : public QDialog {
    Q_OBJECT
public:
    void setLines(const QStringList &lines);
    QString text() const;
    void setWarning(bool warning);
    bool isWarning() const;

protected:
    MessageBase(QWidget *parent, QStyle::StandardPixmap icon);
    void addButton(QPushButton *button);
    void showEvent(QShowEvent *event) override;

private:
    QLabel *icon_;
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
