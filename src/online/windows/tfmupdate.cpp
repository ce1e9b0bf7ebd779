/*
 * Builds the frameless progress panel shown while an update downloads. The constructor lays out a
 * bold title, an action line and a 0–100 gauge in a fixed 364×93 frame. showDownloading() fills in
 * the texts, centres the panel over its parent and forces a paint before the caller blocks.
 */
#include "online/windows/tfmupdate.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

Tfmupdate::Tfmupdate(QWidget *parent)
    : QFrame(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Tfmupdate"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setFixedSize(364, 93);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("lb_title"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    action_ = new QLabel(this);
    action_->setObjectName(QStringLiteral("lb_action"));
    gauge_ = new QProgressBar(this);
    gauge_->setObjectName(QStringLiteral("pb_update"));
    gauge_->setRange(0, 100);
    gauge_->setValue(0); // the download does not advance it
    gauge_->setTextVisible(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(title_);
    layout->addWidget(action_);
    layout->addWidget(gauge_);
}

void Tfmupdate::showDownloading()
{
    title_->setText(QStringLiteral("软件升级"));
    action_->setText(QStringLiteral("正在下载更新程序，请稍侯..."));
    if (QWidget *p = parentWidget(); p && p->isVisible())
        move(p->geometry().center() - rect().center());
    show();
    raise();
    // Painted before the download holds the thread.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
