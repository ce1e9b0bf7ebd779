#pragma once

#include <QWidget>

// The about box's pie: memory in use against memory free, in percent.
class MemoryPie : public QWidget {
    Q_OBJECT
public:
    explicit MemoryPie(QWidget *parent = nullptr);
    void setUsedPercent(int percent);
    int usedPercent() const { return used_; }
    QSize sizeHint() const override { return {240, 120}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int used_ = 0;
};

// A line of text that scrolls from right to left, over and over.
class Marquee : public QWidget {
    Q_OBJECT
public:
    explicit Marquee(const QString &text, QWidget *parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QString text_;
    int offset_ = 0;
    int timer_ = 0;
};
