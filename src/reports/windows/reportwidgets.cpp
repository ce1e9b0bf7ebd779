/*
 * Small builders for report windows: a date field, a bold title label, and a selection style for
 * list views.
 */
#include "reports/windows/reportwidgets.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QLabel>

namespace ReportWidgets {
QDateEdit *dateField(QWidget *parent, const char *objectName)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(objectName));
    d->setCalendarPopup(true);
    // The display format is the same yyyy-M-d the reports use for their date texts.
    d->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    return d;
}

QLabel *title(QWidget *parent)
{
    auto *t = new QLabel(parent);
    t->setObjectName(QStringLiteral("lbl_jxctitle"));
    t->setAlignment(Qt::AlignCenter);
    QFont f = t->font();
    f.setBold(true);
    // The title is two points larger than the parent's default font, and bold.
    f.setPointSizeF(f.pointSizeF() + 2);
    t->setFont(f);
    return t;
}

void keepReversedRedWhenSelected(QAbstractItemView *view)
{
    // Sets a pale yellow selection background with black selection text for table views inside
    // this view.
    view->setStyleSheet(QStringLiteral(
        "QTableView { selection-background-color: rgb(255, 240, 194); selection-color: black; }"));
}
}
