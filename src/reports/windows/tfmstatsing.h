#pragma once

#include <QDialog>

class QLabel;

// The two slices of the progress pie: done against remaining.
class ProgressPie : public QWidget {
    Q_OBJECT
public:
    explicit ProgressPie(QWidget *parent = nullptr);
    void setDonePercent(int percent);
    int donePercent() const { return done_; }
    QSize sizeHint() const override { return {120, 120}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int done_ = 0;
};

// "统计中...": shown while a report computes; it cannot be closed meanwhile.
class Tfmstatsing : public QDialog {
    Q_OBJECT
public:
    explicit Tfmstatsing(QWidget *parent = nullptr);
    // Moves the pie and the percentage and lets the window repaint.
    void setProgress(int done, int total);
    int percent() const { return percent_; }
    QString percentText() const;
    // Shown and painted before the work starts.
    void start();
    // The work is over: the window may close, and does.
    void finish();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ProgressPie *pie_;
    QLabel *percentLabel_;
    int percent_ = -1;
    bool running_ = false;
};
