#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QDialog>

#include "reports/reconciliation.h"
#include "reportengine/reportlayout.h"
#include "vouchers/voucherkind.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QMenu;
class QTableView;
class RefreshOffer;
class Tfmstatsing;
struct AppContext;

// The rows of customer_wlz; bold where a limit is reached.
class BalanceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(QList<BalanceRow> rows, Money receivableLimit, Money payableLimit);
    const QList<BalanceRow> &rows() const { return rows_; }
    bool isBold(int row) const;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    QList<BalanceRow> rows_;
    Money receivableLimit_, payableLimit_;
};

// "往来对帐": every partner's balance, the totals, sorting and printing.
class Tfmstats_wlfx : public QDialog {
    Q_OBJECT
public:
    explicit Tfmstats_wlfx(AppContext &ctx, QWidget *parent = nullptr);

    bool refresh();
    // Computes again after a change in the book, keeping the sorting, the
    // zero-balance choice and the partner selected.
    void reload();
    RefreshOffer *refreshOffer() const { return offer_; }
    // Re-lists without recomputing (the zero-balance check box).
    void relist();
    void sortBy(const QString &column);
    void openDetail();
    // "收款" / "付款": a settlement of the selected partner's balance.
    void settle(VoucherKind kind);
    ReportDocument printDocument() const;
    TableShape exportTable() const;
    void print();
    void exportList();

    BalanceModel *model() const { return model_; }
    QTableView *view() const { return view_; }
    QCheckBox *hideZeroBox() const { return hideZero_; }
    QString receivableText() const;
    QString payableText() const;
    QString countText() const;
    QString title() const;
    int currentRow() const;
    void setCurrentRow(int row);
    // The progress window of the latest refresh moved this often.
    int progressSteps() const { return progressSteps_; }

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    bool recompute(const QString &orderClause);
    void showRows(const QString &orderClause);
    void selectPartner(const QString &partnerId);
    Money limit(bool receivable) const;

    AppContext &ctx_;
    BalanceModel *model_;
    QTableView *view_;
    QCheckBox *hideZero_;
    QLabel *receivable_;
    QLabel *payable_;
    QLabel *count_;
    QDateEdit *start_;
    QDateEdit *end_;
    QMenu *popup_;
    RefreshOffer *offer_;
    QString order_; // of the rows shown
    Reconciliation::Totals totals_;
    bool listed_ = false;
    int progressSteps_ = 0;
};
