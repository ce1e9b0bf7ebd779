/*
 * Builds the cash and bank account picker: a tree of accounts from the subject store, an amount
 * and a remark below it, and a group that adds, renames and deletes accounts in the branch of the
 * node with id 25. Each show runs prepareForShow, which rebuilds the tree and uses any preset
 * account once, so preset() affects only the next show. Choosing a node copies its text into the
 * name field and, inside the id-25 branch, shows that account's balance. The "银行对帐" context entry
 * uses one opener shared by every instance through setBankOpener.
 */
#include "masterdata/windows/tfmzh.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "vouchers/bankaccounts.h"
#include "common/dialogs.h"
#include "masterdata/subjects.h"
#include "masterdata/windows/amountedit.h"
#include "masterdata/windows/treeitems.h"
#include "context/appcontext.h"
#include "uikit/guard.h"
#include "users/windows/enterkeys.h"

namespace {
// A function-local static, so all Tfmzh instances share one opener; it stays empty until
// setBankOpener runs, and while empty the context menu never opens.
Tfmzh::BankOpener &bankOpener()
{
    static Tfmzh::BankOpener opener;
    return opener;
}

// Walks from the item up through its parents, so the id-25 node itself and every node below it
// give true; a null item gives false.
bool belowBank(const QTreeWidgetItem *item)
{
    for (; item; item = item->parent())
        if (TreeItems::idOf(item) == 25)
            return true;
    return false;
}
} // namespace

void Tfmzh::setBankOpener(BankOpener opener)
{
    bankOpener() = std::move(opener);
}

Tfmzh::Tfmzh(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("Tfmzh"));
    setWindowTitle(QStringLiteral("现金及银行帐户"));
    auto *label = new QLabel(QStringLiteral("帐户列表："), this);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("tv_zh"));
    tree_->setHeaderHidden(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    label->setBuddy(tree_);

    amount_ = new AmountEdit(this);
    amount_->setObjectName(QStringLiteral("edit_je"));
    remark_ = new QLineEdit(this);
    remark_->setObjectName(QStringLiteral("edit_bz"));

    // Bank accounts below 银行存款, for users who may keep the subjects.
    group_ = new QGroupBox(QStringLiteral("添加/编辑"), this);
    group_->setObjectName(QStringLiteral("grp_edit"));
    name_ = new QLineEdit(group_);
    name_->setObjectName(QStringLiteral("edit_mc"));
    balance_ = new QLabel(group_);
    balance_->setObjectName(QStringLiteral("lbl_ye"));
    auto *groupForm = new QFormLayout(group_);
    groupForm->addRow(QStringLiteral("名称："), name_);
    groupForm->addRow(balance_);
    auto *groupButtons = new QHBoxLayout;
    // The buttons are looked up again by object name in the connect calls below, so the names here
    // and in those findChild calls must match or the button stays unconnected.
    for (const auto &[obj, text] : {std::pair{"btn_addmx", "添加明细"}, std::pair{"btn_edit", "修改"},
                                    std::pair{"btn_delete", "删除"}}) {
        auto *b = new QPushButton(QString::fromUtf8(text), group_);
        b->setObjectName(QLatin1String(obj));
        b->setAutoDefault(false);
        groupButtons->addWidget(b);
    }
    groupForm->addRow(groupButtons);
    connect(group_->findChild<QPushButton *>(QStringLiteral("btn_addmx")), &QPushButton::clicked, this,
            &Tfmzh::addAccount);
    connect(group_->findChild<QPushButton *>(QStringLiteral("btn_edit")), &QPushButton::clicked, this,
            &Tfmzh::renameAccount);
    connect(group_->findChild<QPushButton *>(QStringLiteral("btn_delete")), &QPushButton::clicked, this,
            &Tfmzh::deleteAccount);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btn_ok"));
    ok->setAutoDefault(false);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btn_close"));
    close->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    new EnterKeys({amount_, remark_}, ok, EnterKeys::FocusOnly);

    // A click also copies the text because clicking the item that is already current does not emit
    // currentItemChanged.
    connect(tree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { name_->setText(item->text(0)); });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // currentItemChanged passes null when the tree is cleared or the current item is reset;
        // the name is then left as is, while showBalance still clears the balance line.
        if (item)
            name_->setText(item->text(0));
        showBalance(item);
    });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { amount_->setFocus(); });
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QTreeWidgetItem *item = tree_->itemAt(pos);
        // The menu opens only with an opener set and on a node in the id-25 branch; a right click
        // on empty space gives a null item, which belowBank rejects.
        if (!bankOpener() || !belowBank(item))
            return;
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("popupmnu_zh"));
        QAction *open = menu.addAction(QStringLiteral("银行对帐"));
        // exec blocks until the menu closes; the opener gets the clicked node's id, which may be
        // the id-25 node itself.
        if (menu.exec(tree_->viewport()->mapToGlobal(pos)) == open)
            bankOpener()(TreeItems::idOf(item), this);
    });

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("金额："), amount_);
    fields->addRow(QStringLiteral("备注："), remark_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(tree_, 1);
    layout->addLayout(fields);
    layout->addWidget(group_);
    layout->addLayout(buttons);
    resize(360, 480);
}

// Only the id is stored here; prepareForShow selects it after rebuilding the tree, because
// refilling the tree would discard an earlier selection.
void Tfmzh::preset(const AccountPreset &p)
{
    setAmountText(p.amountText);
    setRemark(p.remark);
    preselect_ = p.accountId;
}

void Tfmzh::prepareForShow()
{
    name_->clear();
    balance_->clear();
    const AppState *state = ctx_.state;
    // The edit group is enabled when there is no state at all, for a super user, or when the
    // rights include "kjkm".
    group_->setEnabled(!state || state->user.superUser || state->rights.has(QStringLiteral("kjkm")));
    // Rebuilt on every show, so the tree reflects the store at that moment rather than at
    // construction.
    guarded(*ctx_.dialogs, [&] { TreeItems::fill(tree_, SubjectStore(ctx_.db()).loadAccountTree()); });
    // Clearing the current item and the selection means pick() returns nothing unless the user or
    // the preset selects a node.
    tree_->setCurrentItem(nullptr);
    tree_->clearSelection();
    if (preselect_) {
        // Expanded so that a preset deep in the tree is shown; preselect_ is reset even when the
        // id is not found, so it never carries over to a later show.
        tree_->expandAll();
        if (QTreeWidgetItem *item = TreeItems::findFirst(tree_, *preselect_))
            tree_->setCurrentItem(item);
        preselect_.reset();
    }
}

void Tfmzh::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    prepareForShow();
    tree_->setFocus();
}

void Tfmzh::setAmountText(const QString &text)
{
    amount_->setAmountText(text);
}

void Tfmzh::setRemark(const QString &text)
{
    remark_->setText(text);
}

QString Tfmzh::amountText() const
{
    return amount_->amountText();
}

QString Tfmzh::remark() const
{
    return remark_->text();
}

// Single selection allows at most one item; result() keeps the last show's outcome, so after a
// cancelled show this returns nothing even with a node selected.
std::optional<AccountPick> Tfmzh::pick() const
{
    const auto items = tree_->selectedItems();
    if (result() != QDialog::Accepted || items.isEmpty())
        return std::nullopt;
    return AccountPick{items.first()->text(0), TreeItems::idOf(items.first()), amountText(), remark()};
}

void Tfmzh::showBalance(QTreeWidgetItem *item)
{
    balance_->clear();
    // Nodes outside the id-25 branch leave the balance label empty.
    if (!item || !belowBank(item))
        return;
    const int id = TreeItems::idOf(item);
    guarded(*ctx_.dialogs, [&] {
        // The text is "余额：", the balance with two decimals, then " 元".
        balance_->setText(QStringLiteral("余额：") + BankAccounts::balance(ctx_.db(), id).toTwoDecimals()
                          + QStringLiteral(" 元"));
    });
}

// findFirst returns the first match in tree order, so with a repeated id the earliest node becomes
// current.
void Tfmzh::reloadSelecting(int id)
{
    guarded(*ctx_.dialogs, [&] { TreeItems::fill(tree_, SubjectStore(ctx_.db()).loadAccountTree()); });
    tree_->expandAll();
    if (QTreeWidgetItem *item = TreeItems::findFirst(tree_, id))
        tree_->setCurrentItem(item);
}

// BankAccounts::add takes the name field's text and returns a refusal text, empty on success,
// while writing the new id; only success reloads the tree and selects that id.
void Tfmzh::addAccount()
{
    QString refusal;
    int id = 0;
    // When guarded returns false the method stops without a message of its own and without
    // reloading.
    if (!guarded(*ctx_.dialogs, [&] { refusal = BankAccounts::add(ctx_.db(), name_->text(), &id); }))
        return;
    if (!refusal.isEmpty()) {
        ctx_.dialogs->message(refusal);
        return;
    }
    reloadSelecting(id);
}

void Tfmzh::renameAccount()
{
    QTreeWidgetItem *item = tree_->currentItem();
    // Renaming requires a current node inside the id-25 branch; the new name comes from the name
    // field.
    if (!item || !belowBank(item)) {
        ctx_.dialogs->message(QStringLiteral("请选择一个银行帐户"));
        return;
    }
    const int id = TreeItems::idOf(item);
    QString refusal;
    if (!guarded(*ctx_.dialogs, [&] { refusal = BankAccounts::rename(ctx_.db(), id, name_->text()); }))
        return;
    if (!refusal.isEmpty()) {
        ctx_.dialogs->message(refusal);
        return;
    }
    reloadSelecting(id);
}

void Tfmzh::deleteAccount()
{
    QTreeWidgetItem *item = tree_->currentItem();
    if (!item || !belowBank(item)) {
        ctx_.dialogs->message(QStringLiteral("请选择一个银行帐户"));
        return;
    }
    const int id = TreeItems::idOf(item);
    // The id-25 node skips the confirmation and goes straight to BankAccounts::remove, whose
    // refusal text, if any, is shown; every other bank node asks first.
    if (id != 25
        && !ctx_.dialogs->confirm(
            {QStringLiteral("确定要删除帐户“") + item->text(0) + QStringLiteral("”吗？")}))
        return;
    QString refusal;
    if (!guarded(*ctx_.dialogs, [&] { refusal = BankAccounts::remove(ctx_.db(), id); }))
        return;
    if (!refusal.isEmpty()) {
        ctx_.dialogs->message(refusal);
        return;
    }
    // After a removal the selection falls back to the id-25 node, since the removed id is no
    // longer in the tree.
    reloadSelecting(25);
}
