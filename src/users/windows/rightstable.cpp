/*
 * Shows one row per added rights flag, with a check box that is written at once through
 * RightsStore::setAdded. showMember loads a member's rights and ticks the boxes with filling_ set,
 * so those programmatic changes are not saved again. staffNo_ holds the member a tick applies to;
 * it stays empty for no member and for the super user, and the table is then disabled. A failed
 * save puts the box back as it was.
 */
#include "users/windows/rightstable.h"

#include <QHeaderView>

#include "common/dialogs.h"
#include "context/appcontext.h"
#include "uikit/guard.h"
#include "store/database.h"
#include "context/rights.h"
#include "users/rightsstore.h"

RightsTable::RightsTable(AppContext &ctx, QWidget *parent) : QTableWidget(0, 2, parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("sg_qx"));
    setHorizontalHeaderLabels({QStringLiteral("权限"), QStringLiteral("允许")});
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const QString &flag : Rights::addedFlags()) {
        const int r = rowCount();
        insertRow(r);
        auto *name = new QTableWidgetItem(Rights::labelOf(flag));
        // The flag name is kept in the row so the handler and showMember know which column a row
        // stands for.
        name->setData(Qt::UserRole, flag);
        setItem(r, 0, name);
        auto *on = new QTableWidgetItem;
        on->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        on->setCheckState(Qt::Unchecked);
        setItem(r, 1, on);
    }
    // Sized to show every row without scrolling; 4 pixels are left for the frame.
    setFixedHeight(horizontalHeader()->height() + rowCount() * verticalHeader()->defaultSectionSize() + 4);
    setEnabled(false);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Programmatic fills, the label column and a table with no editable member are ignored.
        if (filling_ || item->column() != 1 || staffNo_.isEmpty())
            return;
        const QString flag = this->item(item->row(), 0)->data(Qt::UserRole).toString();
        const bool on = item->checkState() == Qt::Checked;
        // When the save fails the tick is reversed with filling_ set, so the reversal does not
        // trigger another save.
        if (!guarded(*ctx_.dialogs, [&] { RightsStore::setAdded(ctx_.db(), staffNo_, flag, on); })) {
            filling_ = true;
            item->setCheckState(on ? Qt::Unchecked : Qt::Checked);
            filling_ = false;
        }
    });
}

void RightsTable::showMember(const QString &staffNo)
{
    Rights rights;
    bool superUser = false;
    // An empty number leaves rights empty and superUser false, so every box is unticked.
    if (!staffNo.isEmpty())
        guarded(*ctx_.dialogs, [&] {
            rights = RightsStore::load(ctx_.db(), staffNo);
            superUser =
                ctx_.db()
                    .selectOne(QStringLiteral("select pro from customer_members where 职员编号=?"), {staffNo})
                    .text(QStringLiteral("pro"))
                == u"sys";
        });
    // The super user shows every box ticked but gets no editable number, so the table stays
    // disabled for them.
    staffNo_ = superUser ? QString() : staffNo;
    filling_ = true;
    for (int r = 0; r < rowCount(); ++r) {
        const QString flag = item(r, 0)->data(Qt::UserRole).toString();
        item(r, 1)->setCheckState(superUser || rights.has(flag) ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
    setEnabled(!staffNo_.isEmpty());
}
