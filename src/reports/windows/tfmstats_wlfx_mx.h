#pragma once

#include <QDate>
#include <QDialog>
#include <functional>

#include "reports/partnerledger.h"
#include "reportengine/reportlayout.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class RefreshOffer;
struct AppContext;

// "往来明细帐": one partner's ledger rows with the running balance.
class Tfmstats_wlfx_mx : public QDialog {
    Q_OBJECT
public:
    // Lists every row of the partner, whatever the dates shown.
    Tfmstats_wlfx_mx(AppContext &ctx, const QString &name, const QString &partnerId, const QDate &start,
                     const QDate &end, QWidget *parent = nullptr);

    // Creates the window and shows it modally; tests install a runner.
    static void open(AppContext &ctx, const QString &name, const QString &partnerId, const QDate &start,
                     const QDate &end, QWidget *parent = nullptr);
    using Runner = std::function<void(Tfmstats_wlfx_mx &)>;
    static void setRunner(Runner runner);
    // From the partner windows: the period start to today.
    static void openFromPartner(AppContext &ctx, int partnerId, const QString &name, QWidget *parent);

    void setRange(const QDate &start, const QDate &end);
    bool refresh();
    void showAll();
    // Reads the rows again after a change in the book, keeping the range
    // (or all rows) and the row selected.
    void reload();
    RefreshOffer *refreshOffer() const { return offer_; }
    void choosePeriod(const QString &choice);
    bool openVoucher();
    ReportDocument printDocument() const;
    TableShape exportTable() const;
    void print();
    void exportList();

    QString title() const;
    const QList<PartnerLedgerRow> &rows() const { return rows_; }
    QTableWidget *list() const { return list_; }
    QDate startDate() const;
    QDate endDate() const;
    QString periodChoice() const;

protected:
    void showEvent(QShowEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void fill(const QList<PartnerLedgerRow> &rows);
    void updateViewButton();
    QDate periodStart() const;

    AppContext &ctx_;
    QString name_, id_;
    QList<PartnerLedgerRow> rows_;
    QLabel *title_;
    QLabel *count_;
    QComboBox *period_;
    QDateEdit *start_;
    QDateEdit *end_;
    QTableWidget *list_;
    QPushButton *viewButton_;
    QMenu *popup_;
    QAction *viewAction_;
    RefreshOffer *offer_;
    bool showingAll_ = false;
};
