/*
 * Paints the two small widgets of the about box. MemoryPie draws a disc with the used share as a
 * clockwise wedge from twelve o'clock, plus a two-line legend, and repaints whenever
 * setUsedPercent stores a new value. Marquee scrolls its text leftwards one pixel every 30 ms, on
 * a timer that runs only while the widget is shown.
 */
#include "accessories/windows/memorypie.h"

#include <QPainter>
#include <QTimerEvent>

MemoryPie::MemoryPie(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pie_memory"));
    setMinimumSize(220, 110);
}

void MemoryPie::setUsedPercent(int percent)
{
    // The value is clamped, so 150 stores 100 and -5 stores 0, and the legend's two figures always
    // add up to 100.
    used_ = qBound(0, percent, 100);
    update();
}

void MemoryPie::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pie gets at most half the width so the legend fits on the right; a 220 by 110 widget
    // gives a 102-pixel square.
    const int side = qMin(width() / 2, height()) - 8;
    const QRect pie(6, (height() - side) / 2, side, side);
    const QColor usedColour(0x1e, 0x5a, 0xaa), freeColour(0xa8, 0xd5, 0x8f);
    // Qt angles are sixteenths of a degree and negative spans run clockwise, so 25 percent gives
    // -1440, a quarter turn from the 90-degree start.
    const int usedSpan = -used_ * 360 * 16 / 100; // clockwise from twelve o'clock
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(freeColour);
    p.drawEllipse(pie);
    if (used_ > 0) {
        p.setBrush(usedColour);
        if (used_ >= 100)
            p.drawEllipse(pie);
        else
            p.drawPie(pie, 90 * 16, usedSpan);
    }
    // The legend beside it.
    const int x = pie.right() + 14;
    const int lh = fontMetrics().height() + 6;
    int y = height() / 2 - lh;
    const auto legend = [&](const QColor &c, const QString &text) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRect(x, y + (lh - 12) / 2 - 2, 12, 12);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(x + 18, y - 4, width() - x - 18, lh), Qt::AlignVCenter, text);
        y += lh;
    };
    legend(usedColour, QStringLiteral("已用 %1%").arg(used_));
    legend(freeColour, QStringLiteral("可用 %1%").arg(100 - used_));
}

Marquee::Marquee(const QString &text, QWidget *parent) : QWidget(parent), text_(text)
{
    setObjectName(QStringLiteral("lb_notice"));
    setMinimumHeight(fontMetrics().height() + 8);
}

QSize Marquee::sizeHint() const
{
    return {300, fontMetrics().height() + 8};
}

void Marquee::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xff, 0xff, 0xff));
    p.setPen(QColor(0xa9, 0xc0, 0xe0));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(QColor(0x10, 0x25, 0x7f));
    p.setClipRect(rect().adjusted(1, 1, -1, -1));
    // The text box starts offset_ pixels left of the right edge, so offset 0 keeps the text just
    // out of view.
    p.drawText(QRect(width() - offset_, 0, fontMetrics().horizontalAdvance(text_) + 4, height()),
               Qt::AlignVCenter | Qt::AlignLeft, text_);
}

void Marquee::showEvent(QShowEvent *)
{
    // The check stops a second timer from being started if the widget is shown again without being
    // hidden in between.
    if (!timer_)
        timer_ = startTimer(30);
}

void Marquee::hideEvent(QHideEvent *)
{
    if (timer_)
        killTimer(timer_);
    timer_ = 0;
}

void Marquee::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timer_)
        return;
    offset_ += 1;
    // Restarts once the text's right end has passed the left edge.
    if (offset_ > width() + fontMetrics().horizontalAdvance(text_))
        offset_ = 0;
    update();
}
