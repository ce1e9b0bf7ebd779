#pragma once

#include <QDialog>
#include <QList>
#include <functional>

#include "reports/listreports.h"

class QDateEdit;
class QLabel;
class QMenu;
class QTableWidget;
class QWidget;
class RefreshOffer;
struct AppContext;

// The voucher detail list: journal lines a report put into customer_syb_mx.
class Tfmstats_syb_mx : public QDialog {
    Q_OBJECT
public:
    explicit Tfmstats_syb_mx(AppContext &ctx, QWidget *parent = nullptr);

    // What the caller sets.
    void setTitle(const QString &title);
    void setRangeVisible(bool visible);
    // Reads `select * from customer_syb_mx order by 编号` and shows the count.
    void load();
    // How the caller fills the work table again after a change in the book;
    // with it the window offers to do so (and then loads).
    void setReload(std::function<void()> refill);
    RefreshOffer *refreshOffer() const { return offer_; }

    QString title() const;
    const QList<ListReports::DetailRow> &rows() const { return rows_; }
    QTableWidget *list() const { return list_; }
    bool openVoucher();
    ReportDocument printDocument() const;
    void print();
    void exportList();

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    AppContext &ctx_;
    QLabel *title_;
    QLabel *count_;
    QWidget *range_;
    QTableWidget *list_;
    QMenu *popup_;
    RefreshOffer *offer_ = nullptr;
    QList<ListReports::DetailRow> rows_;
};
