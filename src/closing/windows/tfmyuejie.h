#pragma once

#include <QDate>
#include <QDialog>

#include "context/appcontext.h"

class QCalendarWidget;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;

// Month-end close "月结算". Controls: lbl_start ("本月开始："), edit_date with
// btn_calendar, cb_month (一月 … 十二月, any name may be typed), the
// calendar panel lbl_year/lbl_month/lbl_day, lbl_lastdjno, the work list,
// pnl_progress ("结算中..." with gauge), btn_start "开始月结算",
// btn_view "查看结算报表", btn_close "关闭".
class Tfmyuejie : public QDialog {
    Q_OBJECT
public:
    Tfmyuejie(AppContext &ctx, QWidget *parent = nullptr);

    QDate periodStart() const { return start_; }
    // "开始月结算": the checks, the close, "月结算完毕。" and the window closes.
    bool startClose();
    // Enter in the date field.
    void dateEntered();

signals:
    // "查看结算报表"
    void viewRequested();

private:
    void showInPanel(const QDate &date);
    void pickFromCalendar();

    AppContext &ctx_;
    QDate start_;
    QLineEdit *date_;
    QComboBox *month_;
    QLabel *year_;
    QLabel *monthLabel_;
    QLabel *day_;
    QFrame *progress_;
    QProgressBar *gauge_;
    QCalendarWidget *calendar_ = nullptr;
};
