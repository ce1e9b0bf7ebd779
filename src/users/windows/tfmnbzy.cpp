/*
 * Lists staff members from StaffStore in a three-column tree (number, name, department) and
 * manages them. Add and edit open a fresh Tfmmember for each use, delete asks for confirmation
 * first, and a separate button opens the Tfmbmlist department window. The number in column 0 is
 * the key every action passes to the store, and after each write only the affected line is
 * patched. A RightsTable under the list is handed the current line's number, or an empty string
 * when there is none.
 */
#include "users/windows/tfmnbzy.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "context/appcontext.h"
#include "common/dialogs.h"
#include "uikit/guard.h"
#include "users/staff.h"
#include "users/windows/tfmbmlist.h"
#include "users/windows/rightstable.h"
#include "users/windows/tfmmember.h"
#include "uikit/buttons.h"

Tfmnbzy::Tfmnbzy(AppContext &ctx, Tfmbmlist *departments, QWidget *parent)
    : QDialog(parent), ctx_(ctx), departments_(departments ? departments : new Tfmbmlist(ctx, nullptr, this))
{
    setObjectName(QStringLiteral("Tfmnbzy"));
    setWindowTitle(QStringLiteral("内部职员"));
    auto *label = new QLabel(QStringLiteral("职员列表："), this);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lv_zy"));
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHeaderLabels({QStringLiteral("职员编号"), QStringLiteral("职员姓名"), QStringLiteral("部门")});
    list_->header()->setSectionResizeMode(QHeaderView::Stretch);
    label->setBuddy(list_);
    // The lambda drops the item and column that the signal carries, because editMember takes no
    // arguments.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { editMember(); });
    for (int key : {Qt::Key_Return, Qt::Key_Enter})
        new QShortcut(QKeySequence(key), list_, this, &Tfmnbzy::editMember, Qt::WidgetShortcut);

    auto button = [this](const char *name, const QString &text) { return makeButton(this, name, text); };
    QPushButton *add = button("btn_add", QStringLiteral("添加职员"));
    QPushButton *edit = button("btn_edit", QStringLiteral("修改"));
    QPushButton *del = button("btn_delete", QStringLiteral("删除"));
    QPushButton *bm = button("btn_bm", QStringLiteral("部门编辑"));
    QPushButton *close = button("btn_close", QStringLiteral("关闭"));
    connect(add, &QPushButton::clicked, this, &Tfmnbzy::addMember);
    connect(edit, &QPushButton::clicked, this, &Tfmnbzy::editMember);
    connect(del, &QPushButton::clicked, this, &Tfmnbzy::deleteMember);
    connect(bm, &QPushButton::clicked, this, &Tfmnbzy::editDepartments);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("添加职员"), this, &Tfmnbzy::addMember);
        menu.addAction(QStringLiteral("修改"), this, &Tfmnbzy::editMember);
        menu.addAction(QStringLiteral("删除"), this, &Tfmnbzy::deleteMember);
        menu.exec(list_->viewport()->mapToGlobal(pos));
    });

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {add, edit, del, bm})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(list_);
    rights_ = new RightsTable(ctx_, this);
    left->addWidget(rights_);
    connect(list_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { rights_->showMember(item ? item->text(0) : QString()); });
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    resize(520, 380);
    // The list is loaded once here, unlike the department window, which reloads on every show.
    refresh();
}

void Tfmnbzy::refresh()
{
    guarded(*ctx_.dialogs, [&] {
        list_->clear();
        for (const StaffMember &m : StaffStore(ctx_.db()).members())
            fillLine(new QTreeWidgetItem(list_), m);
    });
}

void Tfmnbzy::fillLine(QTreeWidgetItem *line, const StaffMember &m)
{
    line->setText(0, m.number);
    line->setText(1, m.name);
    line->setText(2, m.department);
}

QTreeWidgetItem *Tfmnbzy::selectedLine() const
{
    // With single selection there is at most one selected line. A current line that is not
    // selected counts as no selection.
    const auto selected = list_->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void Tfmnbzy::addMember()
{
    Tfmmember editor(ctx_, this);
    // Cleared before prepare so the fields and the original number start empty, which marks the
    // form as adding. Cancel then adds nothing.
    editor.clear();
    editor.prepare();
    if (runModal_(editor) != QDialog::Accepted)
        return;
    const StaffMember m = editor.member();
    guarded(*ctx_.dialogs, [&] {
        // After the store write, the new line is appended and made current, which also updates
        // rights_ through currentItemChanged.
        StaffStore(ctx_.db()).add(m);
        auto *line = new QTreeWidgetItem(list_);
        fillLine(line, m);
        list_->setCurrentItem(line);
    });
}

void Tfmnbzy::editMember()
{
    QTreeWidgetItem *line = selectedLine();
    if (!line) {
        ctx_.dialogs->message(QStringLiteral("请选择一位职员"));
        return;
    }
    // The number is read before the editor runs and stays the key for the update. For example,
    // changing 001 to 002 calls update("001", m), and the line then shows 002.
    const QString number = line->text(0);
    Tfmmember editor(ctx_, this);
    editor.prepare();
    // If the member cannot be loaded, the editor is never shown.
    if (!guarded(*ctx_.dialogs, [&] { editor.setMember(StaffStore(ctx_.db()).member(number), number); }))
        return;
    if (runModal_(editor) != QDialog::Accepted)
        return;
    const StaffMember m = editor.member();
    guarded(*ctx_.dialogs, [&] {
        StaffStore(ctx_.db()).update(number, m);
        fillLine(line, m);
    });
}

void Tfmnbzy::deleteMember()
{
    QTreeWidgetItem *line = selectedLine();
    if (!line) {
        ctx_.dialogs->message(QStringLiteral("请选择一位职员"));
        return;
    }
    const QString number = line->text(0);
    if (!ctx_.dialogs->confirm(QStringLiteral("确定要 ") + number + u'-' + line->text(1)
                               + QStringLiteral(" 吗?")))
        return;
    guarded(*ctx_.dialogs, [&] {
        StaffStore(ctx_.db()).remove(number);
        // Deleting the QTreeWidgetItem removes the line. This happens only after the store call
        // returns.
        delete line;
    });
}

void Tfmnbzy::editDepartments()
{
    // The result is ignored, and the list is reloaded however the department window was closed.
    runModal_(*departments_);
    // A renamed or deleted department has rewritten the members' rows.
    const QString current = selectedLine() ? selectedLine()->text(0) : QString();
    refresh();
    // The list is searched for the remembered number, and the matching line is made current.
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->text(0) == current)
            list_->setCurrentItem(list_->topLevelItem(i));
}
