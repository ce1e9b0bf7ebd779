/*
 * Builds the reusable three-button prompt. For each use, prepare() rewrites the caption, the
 * message, the button texts and which buttons show. exec() returns the Dialogs code set by done()
 * for the button pressed. showEvent chooses the button that holds the focus. The print button only
 * calls the installed callback and leaves the prompt open.
 */
#include "uikit/tfm3ask.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "uikit/msgwindows.h"

Tfm3ask::Tfm3ask(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfm3ask"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("memo_msg"));
    memo_->setReadOnly(true);
    memo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The read-only message never takes focus, so key presses go to the buttons.
    memo_->setFocusPolicy(Qt::NoFocus);
    memo_->setFixedWidth(420);
    memo_->setFrameShape(QFrame::NoFrame);

    auto make = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Whichever button has the focus answers Enter.
        b->setAutoDefault(true);
        return b;
    };
    first_ = make("btn_first", QStringLiteral("单据过帐"));
    second_ = make("btn_second", QStringLiteral("存入草稿"));
    third_ = make("btn_third", QStringLiteral("取消"));
    print_ = make("btn_print", QStringLiteral("单据打印管理"));
    connect(first_, &QPushButton::clicked, this, [this] { done(Dialogs::First); });
    connect(second_, &QPushButton::clicked, this, [this] { done(Dialogs::Second); });
    connect(third_, &QPushButton::clicked, this, [this] { done(Dialogs::Third); });
    connect(print_, &QPushButton::clicked, this, [this] {
        // When no callback is set, the button does nothing.
        if (printManager_)
            printManager_();
    });

    auto *row = new QHBoxLayout;
    row->addWidget(print_);
    row->addStretch();
    row->addWidget(first_);
    row->addWidget(second_);
    row->addWidget(third_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(memo_);
    layout->addLayout(row);
    fitTextArea(memo_, 3);
}

void Tfm3ask::prepare(const ThreeAskPrompt &prompt)
{
    setWindowTitle(prompt.caption);
    memo_->setPlainText(prompt.lines.join(u'\n'));
    first_->setText(prompt.first);
    second_->setText(prompt.second);
    third_->setText(prompt.third);
    first_->setVisible(prompt.firstVisible);
    second_->setVisible(prompt.secondVisible);
    third_->setVisible(prompt.thirdVisible);
    print_->setVisible(prompt.printButtonVisible);
    // Refitted on every prepare, because the reused window must shrink or grow with the new text.
    fitTextArea(memo_, 3);
    adjustSize();
}

// The second button is chosen only when the print button also shows. Otherwise the first is chosen
// if visible. If neither applies it returns null, and showEvent then sets no default.
QPushButton *Tfm3ask::initialFocus() const
{
    // isVisibleTo: the prompt itself may still be hidden.
    if (print_->isVisibleTo(this) && second_->isVisibleTo(this))
        return second_;
    if (first_->isVisibleTo(this))
        return first_;
    return nullptr;
}

void Tfm3ask::reject()
{
    // Escape and the title-bar close both end here, so they give Escaped instead of
    // QDialog::Rejected.
    done(Dialogs::Escaped);
}

void Tfm3ask::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Sized again when shown, so the window fits its text before the focus is placed.
    fitTextArea(memo_, 3);
    adjustSize();
    if (QPushButton *b = initialFocus()) {
        b->setDefault(true);
        b->setFocus();
    }
}
