#pragma once

#include <QDialog>

class Dialogs;
class QLineEdit;
class QPlainTextEdit;

// The name-and-remark dialog "新增": edit_name "名称：", memo_remark "备注：",
// btn_ok "确定" (closes with OK only when the name has no reserved marker),
// btn_close "关闭" (Cancel).
class Tfm2input : public QDialog {
    Q_OBJECT
public:
    explicit Tfm2input(Dialogs &dialogs, QWidget *parent = nullptr);

    void setValues(const QString &name, const QString &remark);
    QString name() const;
    QString remark() const;
    // The "确定" handler; true when the dialog was accepted.
    bool tryAccept();

private:
    Dialogs &dialogs_;
    QLineEdit *name_;
    QPlainTextEdit *remark_;
};
