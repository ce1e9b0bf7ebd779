/*
 * Builds the program's modal message windows. MessageBase lays out a read-only text area above a
 * right-aligned row of buttons, and centres itself on its screen each time it is shown. Tfmmsg
 * adds a single default button that accepts. Tfmselmsg adds a default button that accepts and a
 * second one that rejects. Callers fill the text with setLines before showing the window, and can
 * read it back with text.
 */
#include "shell/windows/msgwindows.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

MessageBase::MessageBase(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("提示"));
    // Removes the title-bar help button so that only the dialog's own buttons remain.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("memo_msg"));
    memo_->setReadOnly(true);
    // Mouse selection only: no caret, nothing to type into.
    memo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    memo_->setFocusPolicy(Qt::NoFocus);
    memo_->setMinimumSize(320, 90);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(memo_);
    buttons_ = new QHBoxLayout;
    // The stretch comes before any button, so it pushes every button that addButton adds later to
    // the right edge, in the order the buttons are added.
    buttons_->addStretch();
    layout->addLayout(buttons_);
}

void MessageBase::setLines(const QStringList &lines)
{
    memo_->setPlainText(lines.join(u'\n'));
}

QString MessageBase::text() const
{
    return memo_->toPlainText();
}

void MessageBase::addButton(QPushButton *button)
{
    buttons_->addWidget(button);
}

void MessageBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // This runs after the base showEvent so that the size is settled. It falls back to the primary
    // screen when the dialog has no screen yet. It subtracts the rect's centre so that the
    // window's middle, not its corner, lands on the middle of the available area.
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

Tfmmsg::Tfmmsg(QWidget *parent) : MessageBase(parent)
{
    setObjectName(QStringLiteral("Tfmmsg"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btn_ok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    addButton(ok);
}

Tfmselmsg::Tfmselmsg(QWidget *parent) : MessageBase(parent)
{
    setObjectName(QStringLiteral("Tfmselmsg"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btn_ok"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btn_cancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    addButton(ok);
    addButton(cancel);
}
