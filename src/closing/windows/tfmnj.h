#pragma once

#include <QDialog>
#include <QList>

#include "context/appcontext.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;

// Year-end close "年结算". Controls: edit_date, cb_year (free text),
// lbl_step1 … lbl_step7 (the step running is bold red), pnl_progress
// ("结算中..." with a gauge of 7 steps), btn_start "开始年结算", btn_close "关闭".
class Tfmnj : public QDialog {
    Q_OBJECT
public:
    Tfmnj(AppContext &ctx, QWidget *parent = nullptr);

    // "开始年结算".
    bool startClose();
    // How long each step line stays lit (ms), once the close is written.
    void setPause(int ms) { pauseMs_ = ms; }

private:
    void showStep(int step);

    AppContext &ctx_;
    QLineEdit *date_;
    QComboBox *year_;
    QList<QLabel *> steps_;
    QFrame *progress_;
    QProgressBar *gauge_;
    int pauseMs_ = 1000;
};
