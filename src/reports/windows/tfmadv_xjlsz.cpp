/*
 * A small dialog that asks for a voucher number. Return in the field or 确定 accepts it, 取消 rejects
 * it, and text() gives the trimmed entry.
 */
#include "reports/windows/tfmadv_xjlsz.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "uikit/buttons.h"

Tfmadv_xjlsz::Tfmadv_xjlsz(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfmadv_xjlsz"));
    setWindowTitle(QStringLiteral("查找单据"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("edit_zy"));
    // Pressing Return accepts the dialog just as 确定 does.
    connect(edit_, &QLineEdit::returnPressed, this, &QDialog::accept);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("单据编号："), edit_);
    auto *ok = makeButton(this, "btn_ok", QStringLiteral("确定"));
    auto *cancel = makeButton(this, "btn_cancel", QStringLiteral("取消"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(320, sizeHint().height());
}

// The text is trimmed, so an entry of only spaces comes back empty.
QString Tfmadv_xjlsz::text() const
{
    return edit_->text().trimmed();
}
