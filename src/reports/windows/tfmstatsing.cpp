/*
 * Shows a small progress dialog with a pie and a percent label during synchronous work. start
 * shows it and processes pending events; setProgress turns done/total into a whole percent and
 * redraws only when that percent changes; finish closes it. While running_ is set, close events
 * and reject are ignored, and the window flags give a title bar with no close button.
 */
#include "reports/windows/tfmstatsing.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ProgressPie::ProgressPie(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pie"));
    setMinimumSize(100, 100);
}

void ProgressPie::setDonePercent(int percent)
{
    // Values outside 0–100 are clamped, for example 130 draws as 100.
    done_ = std::clamp(percent, 0, 100);
    update();
}

void ProgressPie::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pie is the largest centred square with 8 pixels to spare.
    const int side = std::min(width(), height()) - 8;
    const QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    // Angles in 1/16 degree, from twelve o'clock clockwise.
    const int doneSpan = -done_ * 360 * 16 / 100;
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(0, 153, 68));
    p.drawPie(r, 90 * 16, doneSpan);
    p.setBrush(QColor(230, 120, 40));
    // The rest starts where the done part ends; at 25 % it spans -(5760 - 1440) = -4320.
    p.drawPie(r, 90 * 16 + doneSpan, -(360 * 16 + doneSpan));
}

Tfmstatsing::Tfmstatsing(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfmstatsing"));
    setWindowTitle(QStringLiteral("统计中..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *text = new QLabel(QStringLiteral("统计数据中："), this);
    pie_ = new ProgressPie(this);
    percentLabel_ = new QLabel(this);
    percentLabel_->setObjectName(QStringLiteral("lbl_percent"));
    percentLabel_->setAlignment(Qt::AlignCenter);
    QFont f = percentLabel_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 4);
    percentLabel_->setFont(f);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(pie_, 1);
    layout->addWidget(percentLabel_);
    setProgress(0, 0);
    resize(220, 230);
}

QString Tfmstatsing::percentText() const
{
    return percentLabel_->text();
}

void Tfmstatsing::setProgress(int done, int total)
{
    // Widened to qint64 before multiplying; 3 of 8 gives 37 after truncation, and a zero total
    // gives 0.
    const int p = total > 0 ? int(qint64(done) * 100 / total) : 0;
    if (p == percent_)
        return;
    percent_ = p;
    pie_->setDonePercent(p);
    percentLabel_->setText(QString::number(p) + QStringLiteral(" %"));
    if (isVisible()) {
        repaint();
        // User input is excluded so the pie repaints during long work without letting clicks
        // through.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void Tfmstatsing::start()
{
    running_ = true;
    show();
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Tfmstatsing::finish()
{
    running_ = false;
    close();
}

void Tfmstatsing::reject()
{
    // Escape does nothing while the work runs.
    if (!running_)
        QDialog::reject();
}

void Tfmstatsing::closeEvent(QCloseEvent *event)
{
    if (running_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
