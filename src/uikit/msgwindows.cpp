/*
 * Builds the program's message and confirmation dialogs. MessageBase lays out an icon, a read-only
 * text area of fixed width and a right-aligned row of buttons, and the subclasses add their
 * buttons through addButton. fitTextArea recomputes the text area's height whenever the text is
 * set and again at each show; after that the dialog shrinks to fit and is centred on its screen.
 * The warning state is kept as a dynamic property and shown through a red style sheet.
 */
#include "uikit/msgwindows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

void fitTextArea(QPlainTextEdit *memo, int minLines, int maxLines)
{
    const QFontMetrics fm(memo->font());
    // The width left for text subtracts the frame, the document margins on both sides and 4 more
    // pixels. At least 40 is used, so a widget not yet laid out still wraps.
    const int width =
        memo->width() - 2 * memo->frameWidth() - 2 * int(memo->document()->documentMargin()) - 4;
    const QRect text =
        fm.boundingRect(QRect(0, 0, qMax(width, 40), 100000), Qt::TextWordWrap, memo->toPlainText());
    // The height is rounded up to whole lines, then clamped. Text 50 pixels tall with a 16-pixel
    // line spacing gives (50+15)/16 = 4 lines, inside the default 2..12.
    const int lines = qBound(minLines, (text.height() + fm.lineSpacing() - 1) / fm.lineSpacing(), maxLines);
    memo->setFixedHeight(lines * fm.lineSpacing() + 2 * memo->frameWidth()
                         + 2 * int(memo->document()->documentMargin()) + 4);
}

MessageBase::MessageBase(QWidget *parent, QStyle::StandardPixmap icon) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("提示"));
    // Removes the context-help button from the title bar.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    icon_ = new QLabel(this);
    icon_->setObjectName(QStringLiteral("img_icon"));
    icon_->setPixmap(QApplication::style()->standardIcon(icon).pixmap(32, 32));
    icon_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("memo_msg"));
    memo_->setReadOnly(true);
    // Mouse selection only: no caret, nothing to type into.
    memo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    memo_->setFocusPolicy(Qt::NoFocus);
    memo_->setFixedWidth(340);
    memo_->setFrameShape(QFrame::NoFrame);
    auto *body = new QHBoxLayout;
    body->setSpacing(12);
    body->addWidget(icon_);
    body->addWidget(memo_, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);
    layout->addLayout(body);
    buttons_ = new QHBoxLayout;
    buttons_->addStretch();
    layout->addLayout(buttons_);
    // Gives the empty area its minimum height before any text is set.
    fitTextArea(memo_);
}

void MessageBase::setLines(const QStringList &lines)
{
    memo_->setPlainText(lines.join(u'\n'));
    fitTextArea(memo_);
    adjustSize();
}

void MessageBase::setWarning(bool warning)
{
    // The property lets isWarning, and style sheets, read the state back.
    memo_->setProperty("warning", warning);
    // The palette alone loses against the skin's style sheet.
    memo_->setStyleSheet(warning ? QStringLiteral("color: #c00000;") : QString());
}

bool MessageBase::isWarning() const
{
    return memo_->property("warning").toBool();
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
    // The skin may have changed the font since the text was set.
    fitTextArea(memo_);
    adjustSize();
    // Falls back to the primary screen when the dialog has none yet. Application event filters see
    // the Show event before this handler runs, so this screen-centred position is the one that
    // stays.
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

Tfmmsg::Tfmmsg(QWidget *parent) : MessageBase(parent, QStyle::SP_MessageBoxInformation)
{
    setObjectName(QStringLiteral("Tfmmsg"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btn_ok"));
    // As the default button, Enter accepts the dialog; Escape goes to QDialog's reject.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    addButton(ok);
}

Tfmselmsg::Tfmselmsg(QWidget *parent) : MessageBase(parent, QStyle::SP_MessageBoxQuestion)
{
    setObjectName(QStringLiteral("Tfmselmsg"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btn_ok"));
    // Enter accepts; Escape and the cancel button both reject.
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btn_cancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    addButton(ok);
    addButton(cancel);
}
