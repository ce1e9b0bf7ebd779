#pragma once

#include <QDialog>
#include <QList>

#include "store/money.h"
#include "vouchers/moneyaccounts.h"
#include "vouchers/voucher.h"
#include "vouchers/voucherloader.h"

class ChangeWatch;
class EntryGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
struct AppContext;

// What the four voucher windows share: the header fields, the entry grid,
// the handler lock, OK (posting or draft), the close confirmation and the
// post-and-print box. Each kind adds its own grid columns and line commands.
class VoucherWindow : public QDialog {
    Q_OBJECT
public:
    ~VoucherWindow() override;

    VoucherKind kind() const { return kind_; }
    VoucherMode mode() const { return mode_; }
    qint64 key() const { return key_; }
    bool isReadOnly() const { return mode_ == VoucherMode::Posted; }
    bool doneMark() const { return done_; }
    // The window has been closed (accepted or rejected).
    bool isClosed() const { return closed_; }
    EntryGrid *grid() const { return grid_; }
    Money total() const { return total_; }

    // Fills the window as the open operation does and runs its showing
    // steps: handler lock, post-and-print box, read-only view.
    void load(const OpenedVoucher &opened);
    // The voucher as the window shows it.
    Voucher voucher() const;

    // A settlement (收款/付款) of the partner's old balance: the partner and
    // the amount filled in, no lines.
    void presetSettlement(const QString &partnerName, const QString &partnerId, Money amount);

    // Commands.
    void fetchNextNumber();
    void okAction();
    void printAction();
    // "红字冲销" of the posted voucher shown (view mode, with the right).
    void reverseAction();

    // Close (sButton2, Esc): asks first unless viewed only or done.
    void reject() override;
    void done(int result) override;

protected:
    VoucherWindow(AppContext &context, VoucherKind kind, QWidget *parent);

    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Each kind's grid and extra controls.
    virtual EntryGrid *createGrid() = 0;
    // The line command buttons beside the total.
    virtual void addLineButtons(QHBoxLayout *row) {}
    virtual void loadAccounts(const QList<MoneyAccount> &accounts);
    virtual void fillLines(const Voucher &voucher) = 0;
    virtual void readLines(Voucher &voucher) const = 0;
    // The grid total after a change of a line.
    virtual void recalculate() = 0;
    virtual void applyReadOnly();
    // Enter inside the grid's own widgets (the transfer's account list);
    // true when handled there.
    virtual bool enterInGrid(QWidget *focus) { return false; }
    // The fields Enter walks through, in order; Enter in the last one acts
    // as the default button.
    QList<QWidget *> enterFields() const;
    void enterPressed();
    // The post-and-print box saves its setting (not in the transfer window).
    virtual bool savesPrintSetting() const { return true; }

    // Shows the new total; the paid amount follows a change of the total
    // unless the user has typed one.
    void setTotal(Money total);
    // The summary field shows the summary posting would generate.
    void refreshSummaryHint();
    void build();
    QPushButton *makeButton(const QString &name, const QString &caption);
    void browse(bool next);
    bool hasPartner() const;
    void choosePartner();
    void showPartnerName(const QString &name);
    void setAccounts(const QList<MoneyAccount> &accounts, QComboBox *box);
    static QString accountAt(const QComboBox *box);
    static void selectAccount(QComboBox *box, const QString &name);
    // A cash expense paid from that account instead of cash.
    void showFixedAccount(const QString &account);

    AppContext &ctx_;
    VoucherKind kind_;
    VoucherMode mode_ = VoucherMode::New;
    qint64 key_ = 0;
    bool done_ = false;
    bool closed_ = false;
    Money total_;
    QString partnerId_;
    bool paidTyped_ = false;
    // The number the window generated last; empty in a posted voucher.
    QString generatedNumber_;

    QDateEdit *editDate_ = nullptr;
    QLineEdit *editNo_ = nullptr;
    QToolButton *btnNo_ = nullptr;
    QLineEdit *editPartner_ = nullptr;
    QToolButton *btnPartner_ = nullptr;
    QComboBox *handlers_ = nullptr;
    QLineEdit *editRemark_ = nullptr;
    QLineEdit *editSummary_ = nullptr;
    EntryGrid *grid_ = nullptr;
    QLabel *totalLabel_ = nullptr;
    QComboBox *accounts_ = nullptr;
    QLineEdit *editPaid_ = nullptr;
    QCheckBox *okAndPrint_ = nullptr;
    QPushButton *btnOk_ = nullptr;
    QPushButton *btnPrint_ = nullptr;
    QPushButton *btnClose_ = nullptr;
    QLabel *browseInfo_ = nullptr;
    QPushButton *btnReverse_ = nullptr;
    QLabel *reversalInfo_ = nullptr; // "已冲销" or "冲销<number>", red
    QString shownReversal_;
    // A viewed voucher may be reversed at another desk meanwhile.
    ChangeWatch *bookWatch_ = nullptr;
    void showReversal();
    void showReversalStatus(const QString &status);
    void recheckReversal();
    QMenu *popup_ = nullptr;
    // A cash expense paid from another account (set by a prefill).
    QString fixedAccount_;
    QString baseTitle_;
};
