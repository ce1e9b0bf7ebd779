#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "context/pickers.h"

struct AppContext;
class AmountEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The account picker "现金及银行帐户", created once and reused by the transfer
// voucher: an account of the cash/bank tree with an amount and a remark.
class Tfmzh : public QDialog {
    Q_OBJECT
public:
    explicit Tfmzh(AppContext &ctx, QWidget *parent = nullptr);

    // For the next show: the amount, the remark and the account to select.
    void preset(const AccountPreset &p);
    // What every show does: empties the name, rebuilds the tree and selects
    // the preset account, if any.
    void prepareForShow();

    void setAmountText(const QString &text);
    void setRemark(const QString &text);
    QString amountText() const;
    QString remark() const;

    // After OK: the selected node with the amount and remark, or nothing.
    std::optional<AccountPick> pick() const;

    // What a bank account's context menu "银行对帐" opens (set by the bank
    // wiring); the entry is offered only when there is one.
    using BankOpener = std::function<void(int accountId, QWidget *parent)>;
    static void setBankOpener(BankOpener opener);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The group "添加/编辑": bank accounts below 银行存款, by the name field.
    void addAccount();
    void renameAccount();
    void deleteAccount();
    void showBalance(QTreeWidgetItem *item);
    void reloadSelecting(int id);

    AppContext &ctx_;
    std::optional<int> preselect_;
    QTreeWidget *tree_;
    QGroupBox *group_;
    QLabel *balance_;
    QLineEdit *name_;
    AmountEdit *amount_;
    QLineEdit *remark_;
};
