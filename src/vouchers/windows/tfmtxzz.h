#pragma once

#include <QElapsedTimer>

#include "vouchers/windows/voucherwindow.h"

// 提现转帐: lines of a paying account, a receiving account, an amount and a
// remark. The accounts come from a list laid over the selected cell.
class Tfmtxzz : public VoucherWindow {
    Q_OBJECT
public:
    explicit Tfmtxzz(AppContext &context, QWidget *parent = nullptr);

    // The account list over the grid (hidden unless an account cell is selected).
    QComboBox *accountList() const { return accountList_; }
    // Picks entry index of the account list for the selected cell; "无"
    // empties the selected row.
    void pickFromList(int index);
    // "选择帐户<&S>": an account with amount and remark from the accounts window.
    void chooseAccount();
    void deleteLine();

protected:
    EntryGrid *createGrid() override;
    void loadAccounts(const QList<MoneyAccount> &accounts) override;
    void fillLines(const Voucher &voucher) override;
    void readLines(Voucher &voucher) const override;
    void recalculate() override;
    void applyReadOnly() override;
    bool savesPrintSetting() const override { return false; }
    bool enterInGrid(QWidget *focus) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TransferLines lines() const;
    void setLines(const TransferLines &lines);
    void placeList(int row, int column);
    bool isNoneEntry(int index) const;

    QComboBox *accountList_ = nullptr;
    QElapsedTimer lastCellPress_;
};
