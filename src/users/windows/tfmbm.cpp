/*
 * Asks for one department name, with the caption, label and text set through prepare before
 * opening, so one window serves adding and renaming. done puts the default caption and label back
 * after every close, so a later opening without prepare shows the defaults. name gives the trimmed
 * text. On each showing the field takes the focus with its text selected, and Enter in the field
 * only moves the focus to 确定.
 */
#include "users/windows/tfmbm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "users/windows/enterkeys.h"

namespace {
const QString DefaultCaption = QStringLiteral("部门信息");
const QString DefaultLabel = QStringLiteral("部门名称：");
} // namespace

Tfmbm::Tfmbm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfmbm"));
    setWindowTitle(DefaultCaption);
    label_ = new QLabel(DefaultLabel, this);
    label_->setObjectName(QStringLiteral("lbl_bm"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("edit_bm"));
    label_->setBuddy(edit_);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btn_ok"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btn_close"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // FocusOnly makes the first Enter only focus 确定 rather than accept the dialog at once.
    new EnterKeys({edit_}, ok, EnterKeys::FocusOnly);

    auto *row = new QHBoxLayout;
    row->addWidget(label_);
    row->addWidget(edit_, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setMinimumWidth(320);
}

void Tfmbm::prepare(const QString &caption, const QString &label, const QString &name)
{
    setWindowTitle(caption);
    label_->setText(label);
    edit_->setText(name);
}

QString Tfmbm::name() const
{
    // Blanks around the name are dropped before any caller checks or stores it.
    return edit_->text().trimmed();
}

void Tfmbm::setName(const QString &name)
{
    edit_->setText(name);
}

void Tfmbm::done(int result)
{
    QDialog::done(result);
    // Reset after the dialog has closed, so the texts set by prepare hold while it is open.
    setWindowTitle(DefaultCaption);
    label_->setText(DefaultLabel);
}

void Tfmbm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    edit_->setFocus();
    // Selected so typing replaces a prefilled name.
    edit_->selectAll();
}
