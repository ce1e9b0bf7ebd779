#include "uikit/reportwidgets.h"
#include "uikit/typeddateedit.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QLabel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

namespace ReportWidgets {
QDateEdit *dateField(QWidget *parent, const char *objectName)
{
    auto *d = new TypedDateEdit(parent);
    d->setObjectName(QLatin1String(objectName));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    return d;
}

QLabel *title(QWidget *parent)
{
    auto *t = new QLabel(parent);
    t->setObjectName(QStringLiteral("lbl_jxctitle"));
    t->setAlignment(Qt::AlignCenter);
    // The title follows the window's width, never sets it: a long company
    // name wraps (or a word too long to wrap is cut at the edge).
    t->setWordWrap(true);
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont f = t->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    t->setFont(f);
    return t;
}

namespace {
// A selected row drawn as an unselected one on the selection's colour, so
// that a row with a colour of its own (a reversed one, red) keeps it.
class KeepColourDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_Selected) {
            option->state &= ~QStyle::State_Selected;
            option->backgroundBrush = QColor(255, 240, 194);
        }
    }
};
} // namespace

void keepReversedRedWhenSelected(QAbstractItemView *view)
{
    view->setItemDelegate(new KeepColourDelegate(view));
}

void prepareList(QTableView *view, std::initializer_list<int> columnWidths)
{
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setStretchLastSection(true);
    int column = 0;
    for (const int width : columnWidths)
        view->setColumnWidth(column++, width);
    keepReversedRedWhenSelected(view);
}
} // namespace ReportWidgets
