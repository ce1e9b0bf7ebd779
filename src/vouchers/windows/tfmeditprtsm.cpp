/*
 * Edits the list of extra text lines printed on vouchers. The lines are loaded once when the
 * dialog is built, changed only in the list widget, and written back in list order by save() when
 * OK is pressed. The memo box is the working area: clicking a line copies it there, add appends
 * the box as a new line and modify overwrites the current one. OK closes only when saving
 * succeeded, so a failed save leaves the edits open; Close discards them.
 */
#include "vouchers/windows/tfmeditprtsm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "common/dialogs.h"
#include "context/appcontext.h"
#include "uikit/buttons.h"
#include "uikit/guard.h"
#include "vouchers/voucherprint.h"

Tfmeditprtsm::Tfmeditprtsm(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("Tfmeditprtsm"));
    setWindowTitle(QStringLiteral("编辑打印额外文字信息"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lb_sm"));
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("memo_info"));
    memo_->setMaximumHeight(70);
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { memo_->setPlainText(item->text()); });

    auto *add = makeButton(this, "btn_add", QStringLiteral("添加"));
    auto *modify = makeButton(this, "btn_modify", QStringLiteral("修改"));
    auto *del = makeButton(this, "btn_delete", QStringLiteral("删除"));
    auto *up = makeButton(this, "btn_up", QStringLiteral("上移"));
    auto *down = makeButton(this, "btn_down", QStringLiteral("下移"));
    auto *ok = makeButton(this, "btn_ok", QStringLiteral("确定"));
    auto *close = makeButton(this, "btn_close", QStringLiteral("关闭"));
    connect(add, &QPushButton::clicked, this, &Tfmeditprtsm::add);
    connect(modify, &QPushButton::clicked, this, &Tfmeditprtsm::modify);
    connect(del, &QPushButton::clicked, this, &Tfmeditprtsm::remove);
    connect(up, &QPushButton::clicked, this, &Tfmeditprtsm::moveUp);
    connect(down, &QPushButton::clicked, this, &Tfmeditprtsm::moveDown);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *side = new QVBoxLayout;
    for (QPushButton *b : {up, down})
        side->addWidget(b);
    side->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(list_, 1);
    top->addLayout(side);
    auto *commands = new QHBoxLayout;
    for (QPushButton *b : {add, modify, del})
        commands->addWidget(b);
    commands->addStretch();
    commands->addWidget(ok);
    commands->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("文字信息列表："), this));
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("内容："), this));
    layout->addWidget(memo_);
    layout->addLayout(commands);
    resize(460, 360);

    QStringList stored;
    // If the load fails, the list starts empty.
    guarded(*ctx_.dialogs, [&] { stored = VoucherPrint::loadExtraLines(ctx_.db()); });
    list_->addItems(stored);
    memo_->clear();
}

QStringList Tfmeditprtsm::lines() const
{
    QStringList out;
    for (int i = 0; i < list_->count(); ++i)
        out << list_->item(i)->text();
    return out;
}

void Tfmeditprtsm::add()
{
    // One printed line: a line break typed into the box becomes a space.
    const QString text = memo_->toPlainText().replace(u'\n', u' ');
    // Only an empty box is refused; a box holding only a line break has become a single space and
    // is added.
    if (text.isEmpty()) {
        ctx_.dialogs->message(QStringLiteral("内容不能为空"));
        return;
    }
    list_->addItem(text);
    memo_->clear();
}

void Tfmeditprtsm::modify()
{
    QListWidgetItem *item = list_->currentItem();
    // The current item must also be selected, so a line that is current but deselected is not
    // changed.
    if (!item || !item->isSelected()) {
        ctx_.dialogs->message(QStringLiteral("请选择一条文字信息"));
        return;
    }
    item->setText(memo_->toPlainText().replace(u'\n', u' '));
}

void Tfmeditprtsm::remove()
{
    const int row = list_->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item over, so it is deleted here; there is no confirmation.
    delete list_->takeItem(row);
    memo_->clear();
}

void Tfmeditprtsm::move(int by)
{
    const int row = list_->currentRow();
    const int to = row + by;
    // Example with three lines: moving row 0 up gives -1 and moving row 2 down gives 3, both out
    // of range, so nothing moves.
    if (row < 0 || to < 0 || to >= list_->count())
        return;
    QListWidgetItem *item = list_->takeItem(row);
    list_->insertItem(to, item);
    // The moved line stays current, so repeated clicks keep moving the same line.
    list_->setCurrentRow(to);
}

void Tfmeditprtsm::moveUp()
{
    move(-1);
}
void Tfmeditprtsm::moveDown()
{
    move(1);
}

bool Tfmeditprtsm::save()
{
    // List order is the order saved.
    const QStringList l = lines();
    return guarded(*ctx_.dialogs, [&] { VoucherPrint::saveExtraLines(ctx_.db(), l); });
}
