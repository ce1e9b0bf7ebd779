#pragma once

#include <QDialog>

class QLineEdit;

// "查找单据": one field, the voucher number or a part of it.
class Tfmadv_xjlsz : public QDialog {
    Q_OBJECT
public:
    explicit Tfmadv_xjlsz(QWidget *parent = nullptr);
    QString text() const;
    QLineEdit *field() const { return edit_; }

private:
    QLineEdit *edit_;
};
