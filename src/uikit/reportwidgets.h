#pragma once

#include <initializer_list>

class QAbstractItemView;
class QTableView;
class QDateEdit;
class QLabel;
class QWidget;

// Pieces every report window builds the same way.
namespace ReportWidgets {
// A date field with the calendar and the stored date form.
QDateEdit *dateField(QWidget *parent, const char *objectName);
// The bold centred title above a report's list (`lbl_jxctitle`).
QLabel *title(QWidget *parent);
// The skin's own selection colour would hide the red of reversed rows.
void keepReversedRedWhenSelected(QAbstractItemView *view);
// A report's list: whole rows, one at a time, read-only, columns the user
// may widen (the last one fills the rest), reversed rows red.
void prepareList(QTableView *view, std::initializer_list<int> columnWidths);
} // namespace ReportWidgets
