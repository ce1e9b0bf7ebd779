/*
 * Shows the department names from StaffStore in a single-selection list and lets the user add,
 * rename or delete them through the buttons, a context menu, double-click or Enter. Each change
 * asks for the name in the shared Tfmbm dialog run through runModal_, checks it with StaffStore,
 * writes it, and then patches just the one list item instead of reloading. The whole list is
 * reloaded from the store each time the window is shown, so changes made elsewhere appear on the
 * next show.
 */
#include "users/windows/tfmbmlist.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "context/appcontext.h"
#include "common/dialogs.h"
#include "uikit/guard.h"
#include "users/staff.h"
#include "users/windows/tfmbm.h"
#include "uikit/buttons.h"

Tfmbmlist::Tfmbmlist(AppContext &ctx, Tfmbm *nameDialog, QWidget *parent)
    : QDialog(parent), ctx_(ctx), nameDialog_(nameDialog ? nameDialog : new Tfmbm(this))
{
    setObjectName(QStringLiteral("Tfmbmlist"));
    setWindowTitle(QStringLiteral("部门编辑"));
    auto *label = new QLabel(QStringLiteral("部门列表："), this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lv_bm"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    label->setBuddy(list_);

    auto button = [this](const char *name, const QString &text) { return makeButton(this, name, text); };
    QPushButton *add = button("btn_add", QStringLiteral("添加部门"));
    QPushButton *edit = button("btn_edit", QStringLiteral("修改"));
    QPushButton *del = button("btn_delete", QStringLiteral("删除"));
    QPushButton *close = button("btn_close", QStringLiteral("关闭"));
    connect(add, &QPushButton::clicked, this, &Tfmbmlist::addDepartment);
    connect(edit, &QPushButton::clicked, this, &Tfmbmlist::editDepartment);
    connect(del, &QPushButton::clicked, this, &Tfmbmlist::deleteDepartment);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // editDepartment takes no arguments, so Qt drops the item the signal carries and the edit
    // works on the current item instead.
    connect(list_, &QListWidget::itemDoubleClicked, this, &Tfmbmlist::editDepartment);
    // As WidgetShortcuts, Return and Enter fire only while the list itself has focus, so Enter in
    // any other widget keeps its usual meaning.
    for (int key : {Qt::Key_Return, Qt::Key_Enter})
        new QShortcut(QKeySequence(key), list_, this, &Tfmbmlist::editDepartment, Qt::WidgetShortcut);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu lives on the stack for one request. exec blocks until an action is chosen, and that
    // action works on the current item, just as the buttons do.
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("添加部门"), this, &Tfmbmlist::addDepartment);
        menu.addAction(QStringLiteral("修改"), this, &Tfmbmlist::editDepartment);
        menu.addAction(QStringLiteral("删除"), this, &Tfmbmlist::deleteDepartment);
        // pos arrives in viewport coordinates, so it is mapped from the viewport and not from the
        // list widget.
        menu.exec(list_->viewport()->mapToGlobal(pos));
    });

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {add, edit, del})
        buttons->addWidget(b);
    // The stretch pushes the close button to the bottom, away from the three action buttons.
    buttons->addStretch();
    buttons->addWidget(close);
    auto *left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(list_);
    auto *layout = new QHBoxLayout(this);
    // Stretch factor 1 gives the list all the extra width when the window grows.
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    resize(360, 320);
}

void Tfmbmlist::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reloads on every show so the names match the store, then focuses the list so Enter can edit
    // straight away.
    refresh();
    list_->setFocus();
}

void Tfmbmlist::refresh()
{
    guarded(*ctx_.dialogs, [&] {
        // Cleared first so a reload does not append the names a second time.
        list_->clear();
        list_->addItems(StaffStore(ctx_.db()).departments());
    });
}

bool Tfmbmlist::askName(const QString &current, QString &name)
{
    // The shared dialog is re-prepared on every call because other windows borrow it with their
    // own caption and label.
    nameDialog_->prepare(QStringLiteral("部门信息"), QStringLiteral("部门名称："), current);
    // runModal_ defaults to execModal() and can be replaced through setModalRunner. Any result
    // other than Accepted returns false and leaves name untouched.
    if (runModal_(*nameDialog_) != QDialog::Accepted)
        return false;
    name = nameDialog_->name();
    return true;
}

void Tfmbmlist::addDepartment()
{
    QString name;
    if (!askName({}, name))
        return;
    guarded(*ctx_.dialogs, [&] {
        StaffStore store(ctx_.db());
        // A non-empty result is refusal text. It is shown to the user, and the department is
        // neither stored nor listed.
        const QString refusal = store.checkNewDepartment(name);
        if (!refusal.isEmpty()) {
            ctx_.dialogs->message(refusal);
            return;
        }
        store.addDepartment(name);
        // The new name is appended to the list instead of reloading it.
        list_->addItem(name);
    });
}

void Tfmbmlist::editDepartment()
{
    QListWidgetItem *item = list_->currentItem();
    // A list can have a current item that is not selected, so both are checked. With nothing
    // selected the call does nothing.
    if (!item || !item->isSelected())
        return;
    const QString old = item->text();
    QString name;
    if (!askName(old, name))
        return;
    guarded(*ctx_.dialogs, [&] {
        StaffStore store(ctx_.db());
        const QString refusal = store.checkRenamedDepartment(old, name);
        if (!refusal.isEmpty()) {
            ctx_.dialogs->message(refusal);
            return;
        }
        store.renameDepartment(old, name);
        // item was taken before the modal dialog ran. It is renamed only after the store accepts
        // the new name.
        item->setText(name);
    });
}

void Tfmbmlist::deleteDepartment()
{
    QListWidgetItem *item = list_->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString name = item->text();
    if (!ctx_.dialogs->confirm(QStringLiteral("确定要删除 ") + name + QStringLiteral(" 吗?")))
        return;
    guarded(*ctx_.dialogs, [&] {
        StaffStore(ctx_.db()).deleteDepartment(name);
        // Deleting the QListWidgetItem removes it from the list. This comes after the store call,
        // so if that call throws, the item stays.
        delete item;
    });
}
