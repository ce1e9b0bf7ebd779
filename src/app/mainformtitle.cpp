/*
 * Builds the main window's own title bar and fills its tool area with a hidden label, a date label
 * and a row of flat buttons. buildTitleBar creates the TitleBar and sends its close request to the
 * window's close(). It then lays the widgets out from left to right, with a stretch between them.
 * titleButton makes each button and ties its click to trigger() with the button's key, so a click
 * runs whatever action is registered under that key.
 */
#include "app/mainform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "app/titlebar.h"

// The title bar: the program's own buttons beside the window's.

QToolButton *Tmainform::titleButton(const QString &key, const QString &text)
{
    // The parent is titleBar_, so buildTitleBar must have created the title bar before any call,
    // and the title bar owns the button.
    auto *b = new QToolButton(titleBar_);
    b->setObjectName(objectNameOf(key));
    b->setText(text);
    b->setAutoRaise(true);
    // With NoFocus, clicking a title button does not pull keyboard focus away from the widget that
    // has it.
    b->setFocusPolicy(Qt::NoFocus);
    // A dynamic property that a style sheet can match to style all title buttons alike.
    b->setProperty("titleTool", true);
    // The key is captured by value, so each button's lambda keeps its own key after this function
    // returns.
    connect(b, &QToolButton::clicked, this, [this, key] { trigger(key); });
    return b;
}

void Tmainform::buildTitleBar()
{
    titleBar_ = new TitleBar(this);
    connect(titleBar_, &TitleBar::closeRequested, this, &QWidget::close);
    QHBoxLayout *tools = titleBar_->toolArea();
    auto *money = new QLabel(QStringLiteral("钱流管理"), titleBar_);
    money->setObjectName(QStringLiteral("lbl_qlgl"));
    // The label is added to the layout while hidden, so it takes no space until something shows
    // it.
    money->hide();
    dateLabel_ = new QLabel(titleBar_);
    dateLabel_->setObjectName(QStringLiteral("lbl_date"));
    tools->addSpacing(12);
    tools->addWidget(money);
    // The stretch pushes the date label and every button after it to the right end of the bar.
    tools->addStretch();
    tools->addWidget(dateLabel_);
    tools->addSpacing(12);
    tools->addWidget(titleButton(QStringLiteral("title.backup"), QStringLiteral("数据备份")));
    tools->addWidget(titleButton(QStringLiteral("title.calculator"), QStringLiteral("计算器")));
    tools->addWidget(titleButton(QStringLiteral("title.calendar"), QStringLiteral("万年历")));
    tools->addWidget(titleButton(QStringLiteral("title.password"), QStringLiteral("修改密码")));
    // Lock and log-out sit at the right end, beside the frame buttons.
    tools->addWidget(titleButton(QStringLiteral("title.lock"), QStringLiteral("锁定")));
    tools->addWidget(titleButton(QStringLiteral("title.logout"), QStringLiteral("注销")));
}
