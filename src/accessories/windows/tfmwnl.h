#pragma once

#include <QDate>
#include <QDialog>
#include <functional>

class Dialogs;
class StaysUsable;
class QComboBox;
class QSpinBox;
class QTextBrowser;

// 万年历: the calendar page from data/misc.rez, unpacked anew at every
// opening, with the month poured into it: Gregorian and lunar days, solar
// terms, festivals and today. Year and month are picked above the page. Not
// modal; stays on top and usable while modal windows run. Without the
// archive it says so and stays blank.
class Tfmwnl : public QDialog {
    Q_OBJECT
public:
    Tfmwnl(Dialogs &dialogs, QString dataFolder, QString tempFolder, QWidget *parent = nullptr);

    // Today's date; tests replace it.
    void setToday(std::function<QDate()> today) { today_ = std::move(today); }

    // Unpacks the page anew (or says that it is missing) and shows the window
    // at today's month.
    void showCalendar();
    QTextBrowser *browser() const { return browser_; }

    int year() const { return year_; }
    int month() const { return month_; }
    QDate picked() const { return picked_; }
    void showMonth(int year, int month);
    void pick(const QDate &date);
    void stepMonths(int months);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void render();
    void removePage();
    Dialogs &dialogs_;
    QString dataFolder_;
    QString tempFolder_;
    std::function<QDate()> today_ = [] { return QDate::currentDate(); };
    QString page_; // empty while there is none
    int year_ = 0;
    int month_ = 0;
    QDate picked_;
    QSpinBox *yearBox_ = nullptr;
    QComboBox *monthBox_ = nullptr;
    QTextBrowser *browser_ = nullptr;
    StaysUsable *usable_;
};
