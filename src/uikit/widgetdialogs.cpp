/*
 * Implements Dialogs with Qt windows run modally over parent_. Message and confirmation windows
 * are built on the stack for each call. The three-choice prompt is created once by threeAskWindow
 * and reused, and it carries the print callback stored here.
 */
#include "uikit/widgetdialogs.h"

#include "uikit/msgwindows.h"
#include "uikit/tfm2input.h"
#include "uikit/tfm3ask.h"

WidgetDialogs::WidgetDialogs(QWidget *parent) : parent_(parent) {}

WidgetDialogs::~WidgetDialogs() = default;

void WidgetDialogs::setPrintManager(std::function<void()> fn)
{
    printManager_ = std::move(fn);
    // A prompt that already exists gets the new callback at once. One built later picks it up in
    // threeAskWindow.
    if (threeAsk_)
        threeAsk_->setPrintManager(printManager_);
}

Tfm3ask &WidgetDialogs::threeAskWindow()
{
    if (!threeAsk_) {
        // No parent: the prompt outlives any window it is shown over.
        threeAsk_ = std::make_unique<Tfm3ask>();
        threeAsk_->setPrintManager(printManager_);
    }
    return *threeAsk_;
}

void WidgetDialogs::message(const QString &text)
{
    // parent_ is a QPointer, so a parent window that has been deleted reads as null instead of a
    // dangling pointer.
    Tfmmsg window(parent_);
    window.setLines({text});
    window.exec();
}

bool WidgetDialogs::confirm(const QStringList &lines)
{
    Tfmselmsg window(parent_);
    window.setLines(lines);
    return window.exec() == QDialog::Accepted;
}

bool WidgetDialogs::confirmWarning(const QStringList &lines)
{
    Tfmselmsg window(parent_);
    window.setLines(lines);
    window.setWarning(true);
    return window.exec() == QDialog::Accepted;
}

int WidgetDialogs::threeAsk(const ThreeAskPrompt &prompt)
{
    Tfm3ask &window = threeAskWindow();
    window.prepare(prompt);
    return window.exec();
}

bool WidgetDialogs::nameAndRemark(QString &name, QString &remark, const QString &caption)
{
    // Passes itself as the Dialogs, so messages from the name check come through these same
    // windows.
    Tfm2input window(*this, parent_);
    window.setWindowTitle(caption);
    window.setValues(name, remark);
    // On cancel, name and remark stay as the caller gave them.
    if (window.exec() != QDialog::Accepted)
        return false;
    name = window.name();
    remark = window.remark();
    return true;
}
