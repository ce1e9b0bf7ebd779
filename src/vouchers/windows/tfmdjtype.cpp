/*
 * Offers a fixed list of twelve voucher type names as check boxes and reports which ones are
 * ticked. Every showing unchecks them all before the dialog appears, so a caller's setChecked
 * takes effect only when it is called after the dialog is shown. OK accepts, while both Close and
 * Enter reject.
 */
#include "vouchers/windows/tfmdjtype.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

Tfmdjtype::Tfmdjtype(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfmdjtype"));
    setWindowTitle(QStringLiteral("选择单据"));
    auto *outer = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("cb_djtype"));
    for (const QString &text : items()) {
        auto *item = new QListWidgetItem(text, list_);
        // Items can be checked but not selected, so the list has no highlighted row.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    outer->addWidget(list_);
    auto *buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btn_ok"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btn_close"));
    for (QPushButton *b : {ok, close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

const QStringList &Tfmdjtype::items()
{
    // The list is a function-local static, built once on the first call and shared by every
    // dialog.
    static const QStringList list{
        QStringLiteral("进货"),     QStringLiteral("进货退货"), QStringLiteral("销售"),
        QStringLiteral("销售退货"), QStringLiteral("商品调价"), QStringLiteral("报损"),
        QStringLiteral("报溢"),     QStringLiteral("一般费用"), QStringLiteral("其他收入"),
        QStringLiteral("收款"),     QStringLiteral("付款"),     QStringLiteral("现金费用")};
    return list;
}

QStringList Tfmdjtype::checkedItems() const
{
    QStringList out;
    for (int i = 0; i < list_->count(); ++i) {
        // Results keep list order, not the order of ticking.
        if (list_->item(i)->checkState() == Qt::Checked)
            out << list_->item(i)->text();
    }
    return out;
}

void Tfmdjtype::setChecked(const QString &item, bool checked)
{
    // Only an exact text match is changed; an unknown name does nothing.
    const auto found = list_->findItems(item, Qt::MatchExactly);
    for (QListWidgetItem *it : found)
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void Tfmdjtype::showEvent(QShowEvent *event)
{
    // Unchecking before the base show means a reopened dialog never keeps last time's ticks.
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setCheckState(Qt::Unchecked);
    QDialog::showEvent(event);
}

// Enter closes without OK, as "关闭" does.
void Tfmdjtype::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
