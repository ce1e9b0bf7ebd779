#pragma once

#include <QDate>
#include <QDialog>
#include <functional>
#include <optional>

#include "reports/moneyledger.h"
#include "reportengine/reportlayout.h"
#include "reportengine/tableexport.h"

class LedgerModel;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class RefreshOffer;
struct AppContext;

// "钱流明细帐": the cash or bank journal for a range, with the balance, the
// search by number, the voucher behind a row and browsing from it.
class Tfmstats_xjlsz : public QDialog {
    Q_OBJECT
public:
    explicit Tfmstats_xjlsz(AppContext &ctx, QWidget *parent = nullptr);
    ~Tfmstats_xjlsz() override;

    // How the search asks for the number; tests answer it. Nothing = cancel.
    using AskNumber = std::function<std::optional<QString>(QWidget *)>;
    static void setAskNumber(AskNumber ask);

    LedgerModel *model() const { return model_; }
    QTableView *view() const { return view_; }
    int currentRow() const;
    void setCurrentRow(int row);
    QString title() const;
    // "现金", "银行存款" or the bank account chosen.
    QString accountName() const;

    void setAccount(LedgerAccount a);
    // The bank account the list is narrowed to; nothing for all of them.
    std::optional<int> bankAccount() const;
    void setBankAccount(int id);
    void setRange(const QDate &start, const QDate &end);
    void choosePeriod(const QString &choice);
    bool refresh();
    // Reads the rows again after a change in the book, keeping the account,
    // the range, a search shown and the row selected.
    void reload();
    RefreshOffer *refreshOffer() const { return offer_; }
    void search();
    void searchFor(const QString &text);
    // Opens the voucher of the current row; false when nothing opened.
    bool openVoucher();
    void browse(bool next);
    ReportDocument printDocument() const;
    TableShape exportTable() const;
    void print();
    void exportList();

    // Registered while shown, so that voucher windows can browse.
    int exec() override;
    void setBrowsing(bool on);

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    LedgerAccount account() const;
    QString balanceText() const;
    // The open period's first day, read from the book each time.
    QDate periodStart() const;

    AppContext &ctx_;
    LedgerModel *model_;
    QTableView *view_;
    QLabel *title_;
    QLabel *balance_;
    QLabel *count_;
    QComboBox *type_;
    QComboBox *period_;
    QDateEdit *start_;
    QDateEdit *end_;
    QMenu *popup_;
    RefreshOffer *offer_;
    QString shownStart_, shownEnd_;
    // The number searched for when the list shows a search's rows.
    QString searchText_;
};
