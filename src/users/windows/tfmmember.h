#pragma once

#include <QDialog>

#include "users/staff.h"

struct AppContext;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The staff edit window "内部职员信息". The caller fills or clears the fields,
// shows it and reads them back after OK; OK is refused while a check fails.
class Tfmmember : public QDialog {
    Q_OBJECT
public:
    explicit Tfmmember(AppContext &ctx, QWidget *parent = nullptr);

    // Fills the department list.
    void prepare();
    void clear();
    // originalNumber is the number the window is opened with; empty when adding.
    void setMember(const StaffMember &m, const QString &originalNumber);
    StaffMember member() const;

    void generateNumber(); // "随机生成"
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &ctx_;
    QString original_;
    QLineEdit *name_;
    QLineEdit *number_;
    QLineEdit *phone_;
    QComboBox *department_;
    QLineEdit *address_;
    QLineEdit *bank_;
    QPlainTextEdit *remark_;
};
