#pragma once

#include <QDate>
#include <QDialog>

class ClockSetter;
class Dialogs;
class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;

// The date-setting dialog "日期设置": the user confirms or corrects today's
// date. The clock is written only when a different day was chosen, so a plain
// "确定" never disturbs it. Controls: edit_date (yyyy-M-d), btn_calendar,
// lbl_year, lbl_month, lbl_day (the calendar panel), btn_ok.
class Tfmsetdate : public QDialog {
    Q_OBJECT
public:
    Tfmsetdate(Dialogs &dialogs, ClockSetter *clock, const QDate &today, QWidget *parent = nullptr);

    // The date in the field; invalid when it does not read as a date.
    QDate chosenDate() const;
    // "确定" and every other way of closing: refuses an invalid date with
    // "日期格式不正确。", else writes the clock if the day changed and closes.
    bool tryClose();
    // True when the clock was asked to change.
    bool clockWritten() const { return clockWritten_; }

    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void followField();
    void pickFromCalendar();

    Dialogs &dialogs_;
    ClockSetter *clock_;
    QDate today_;
    QLineEdit *edit_;
    QLabel *year_;
    QLabel *month_;
    QLabel *day_;
    QCalendarWidget *calendar_ = nullptr;
    bool closing_ = false;
    bool clockWritten_ = false;
};
