#pragma once

#include <QDialog>

class Dialogs;
class StaysUsable;
class QTextBrowser;

// 万年历: the calendar page from data/misc.rez, unpacked anew at every
// opening. Not modal; stays on top and usable while modal windows run.
// Without the archive it says so and stays blank.
class Tfmwnl : public QDialog {
    Q_OBJECT
public:
    Tfmwnl(Dialogs &dialogs, QString dataFolder, QString tempFolder, QWidget *parent = nullptr);

    // Unpacks the page anew (or says that it is missing) and shows the window.
    void showCalendar();
    QTextBrowser *browser() const { return browser_; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void removePage();
    Dialogs &dialogs_;
    QString dataFolder_;
    QString tempFolder_;
    QTextBrowser *browser_ = nullptr;
    StaysUsable *usable_;
};
