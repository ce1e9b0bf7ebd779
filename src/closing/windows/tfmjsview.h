#pragma once

#include <QDialog>
#include <QList>

#include "closing/closeviewer.h"
#include "reportengine/reportlayout.h"
#include "context/appcontext.h"

class QComboBox;
class QLabel;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

// "结算报表": the month-end closes of the open year and of every archived
// year, each close's profit-and-loss and asset statements as read from its
// stored snapshot. Controls: cb_year, lv_closes (月份名称, 开始日期, 结束日期),
// lbl_title (the close shown), tab_statements with sg_syb "损益表" and sg_zcb "资产表", btn_print "打印",
// btn_export "导出", btn_close "关闭".
class Tfmjsview : public QDialog {
    Q_OBJECT
public:
    Tfmjsview(AppContext &ctx, QWidget *parent = nullptr);

    void selectYear(int index);
    void selectClose(int index);
    // The statement on the visible page, for printing and export.
    StatementTable currentStatement() const;
    int closeCount() const { return int(closes_.size()); }
    ReportDocument printDocument() const;
    void print();
    void exportStatement();

private:
    void fill(QTableWidget *grid, const StatementTable &table);
    bool haveStatement() const;

    AppContext &ctx_;
    QList<CloseViewer::Year> years_;
    QList<CloseViewer::Close> closes_;
    int current_ = -1;
    QComboBox *year_;
    QTreeWidget *list_;
    QLabel *title_;
    QTabWidget *tabs_;
    QTableWidget *profitLoss_;
    QTableWidget *assets_;
};
