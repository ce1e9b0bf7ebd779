#pragma once

#include <QDate>
#include <QDialog>
#include <QSet>
#include <functional>

#include "reports/cashjournal.h"
#include "reportengine/reportlayout.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QTableWidget;
class RefreshOffer;
class Tfmstats_syb_mx;
struct AppContext;

// "现金日记": cash received and paid for a day or a range, grouped by
// subject, with the vouchers behind each group; the same for the bank or
// one bank account ("银行日记").
class Tfmstats_xjrj : public QDialog {
    Q_OBJECT
public:
    explicit Tfmstats_xjrj(AppContext &ctx, QWidget *parent = nullptr);

    // How the detail list is shown; tests install a runner.
    using DetailRunner = std::function<void(Tfmstats_syb_mx &)>;
    static void setDetailRunner(DetailRunner runner);

    void setRange(const QDate &start, const QDate &end);
    void setHandler(const QString &choice);
    // Cash, the whole bank, or one bank account (银行存款 itself: 25).
    void setSource(LedgerAccount account, std::optional<int> bankAccount = std::nullopt);
    CashSource source() const;
    bool refresh();
    // Reads the figures again after a change in the book, keeping the
    // range, the account, the handler and the line selected.
    void reload();
    RefreshOffer *refreshOffer() const { return offer_; }
    void today();
    void dayBack();    // "往后"
    void dayForward(); // "往前"
    // Opens the voucher list of the line; false for the headings.
    bool openDetail(int line);
    ReportDocument printDocument() const;
    TableShape exportTable() const;
    void print();
    void exportList();

    const CashDay &day() const { return day_; }
    const QList<CashLine> &lines() const { return lines_; }
    QTableWidget *grid() const { return grid_; }
    QDate cursor() const { return cursor_; }
    QString title() const;
    QString receiptsText() const;
    QString paymentsText() const;
    QString cashText() const;   // the net movement
    QString onHandText() const; // cash on hand at the end date

private:
    // The line of the latest figures with the kind and label; -1 when gone.
    int lineLike(const CashLine &line) const;
    // Puts the vouchers of the line into the detail list's work table.
    bool fillDetail(const CashLine &line);

    AppContext &ctx_;
    RefreshOffer *offer_;
    QSet<QString> incomeIds_, expenseIds_;
    CashDay day_;
    QList<CashLine> lines_;
    QDate cursor_;
    QString shownStart_, shownEnd_;
    QLabel *title_;
    QLabel *receipts_;
    QLabel *payments_;
    QLabel *cash_;
    QLabel *onHand_;
    QComboBox *handler_;
    QComboBox *source_;
    QDateEdit *start_;
    QDateEdit *end_;
    QTableWidget *grid_;
};
