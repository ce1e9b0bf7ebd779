/*
 * Provides a title bar for the window passed in as parent: a title label, a stretching tool area
 * that other widgets can fill, and minimise, maximise/restore and close buttons. A left-button
 * press hands the move to the window system when it supports that. Otherwise the bar moves the
 * window itself, using the offset recorded on the press. A double-click toggles maximised. The
 * close button only emits closeRequested, so the owner decides what closing means.
 */
#include "app/titlebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QWindow>

TitleBar::TitleBar(QWidget *window) : QWidget(window), window_(window)
{
    setObjectName(QStringLiteral("titlebar"));
    setAttribute(Qt::WA_StyledBackground);
    title_ = new QLabel(QStringLiteral("Dunvell流水帐   版本 1.0"), this);
    title_->setObjectName(QStringLiteral("lbl_title"));
    tools_ = new QHBoxLayout;
    tools_->setSpacing(4);

    // Each frame button takes no focus, so clicking it does not pull keyboard focus away from the
    // window's fields; the "frameButton" property marks all three alike.
    auto frameButton = [this](const char *name, const QString &glyph, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(glyph);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setProperty("frameButton", true);
        return b;
    };
    auto *min = frameButton("btn_min", QStringLiteral("—"), QStringLiteral("最小化"));
    max_ = frameButton("btn_max", QStringLiteral("□"), QStringLiteral("最大化"));
    auto *close = frameButton("btn_close", QStringLiteral("✕"), QStringLiteral("关闭"));
    connect(min, &QToolButton::clicked, window_, &QWidget::showMinimized);
    connect(max_, &QToolButton::clicked, this, &TitleBar::toggleMaximised);
    // Close is passed on as a signal rather than calling window_->close().
    connect(close, &QToolButton::clicked, this, &TitleBar::closeRequested);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 2, 2);
    layout->addWidget(title_);
    // Stretch factor 1 gives the tool area all spare width, which pushes the three buttons to the
    // right edge.
    layout->addLayout(tools_, 1);
    layout->addWidget(min);
    layout->addWidget(max_);
    layout->addWidget(close);
}

// Only this call changes the button's picture and tooltip; toggleMaximised does not call it, so
// the owner calls it when the window's state changes.
void TitleBar::updateMaximiseButton()
{
    const bool maximised = window_->isMaximized();
    max_->setText(maximised ? QStringLiteral("❐") : QStringLiteral("□"));
    max_->setToolTip(maximised ? QStringLiteral("还原") : QStringLiteral("最大化"));
}

void TitleBar::toggleMaximised()
{
    if (window_->isMaximized())
        window_->showNormal();
    else
        window_->showMaximized();
}

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Let the window manager move the window where it can; else move it here.
    if (QWindow *handle = window_->windowHandle(); handle && handle->startSystemMove())
        return;
    dragging_ = true;
    // Example: a press at global (500,20) with the frame's top-left at (300,0) gives an offset of
    // (200,20); moving to (600,30) then puts the window at (400,10).
    dragOffset_ = event->globalPosition().toPoint() - window_->frameGeometry().topLeft();
}

void TitleBar::mouseMoveEvent(QMouseEvent *event)
{
    // Moves are ignored while the window is maximised, though dragging_ stays set until release.
    if (dragging_ && !window_->isMaximized())
        window_->move(event->globalPosition().toPoint() - dragOffset_);
    QWidget::mouseMoveEvent(event);
}

void TitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    // Every release ends the manual drag, whichever button is released.
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        toggleMaximised();
}
