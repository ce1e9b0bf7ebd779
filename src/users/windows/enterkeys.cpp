/*
 * Moves the focus with Enter through a list of form fields, in list order, skipping disabled and
 * hidden ones; past the last field it focuses the finishing button and clicks it unless FocusOnly
 * was asked. The filter is parented to that button, so it lives as long as the button does.
 */
#include "users/windows/enterkeys.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

EnterKeys::EnterKeys(QList<QWidget *> fields, QAbstractButton *finish, LastField last)
    : QObject(finish), fields_(std::move(fields)), finish_(finish), last_(last)
{
    for (QWidget *w : fields_) {
        w->installEventFilter(this);
        // An editable combo box gets its keys in its inner line edit, so that edit is watched too.
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
    }
}

bool EnterKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    QWidget *w = qobject_cast<QWidget *>(watched);
    // The inner line edit is mapped back to its combo so that indexOf finds it in the list.
    if (auto *combo = qobject_cast<QComboBox *>(w ? w->parentWidget() : nullptr);
        combo && combo->lineEdit() == w)
        w = combo;
    // A multi-line field keeps Enter for its lines; Ctrl+Enter leaves it.
    if (qobject_cast<QPlainTextEdit *>(w) && !(key->modifiers() & Qt::ControlModifier))
        return false;
    const qsizetype i = fields_.indexOf(w);
    // A watched object that is not in the list lets Enter pass.
    if (i < 0)
        return false;
    for (qsizetype next = i + 1; next < fields_.size(); ++next) {
        // Fields that are disabled or hidden in their window are skipped.
        if (fields_[next]->isEnabled() && fields_[next]->isVisibleTo(fields_[next]->window())) {
            fields_[next]->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    if (finish_) {
        finish_->setFocus(Qt::TabFocusReason);
        if (last_ == Press)
            finish_->click();
    }
    // Enter is consumed here even when there is no button left to focus.
    return true;
}
