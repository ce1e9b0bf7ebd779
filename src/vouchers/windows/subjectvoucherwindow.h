#pragma once

#include <array>

#include "vouchers/windows/voucherwindow.h"

// What a new voucher made from a bank statement line starts with.
struct VoucherPrefill {
    QDate date;
    QString account; // money account: received into, or paid from
    QString subject;
    QString subjectId;
    Money amount;
    QString summary;
};

// The income, cash expense and partner payment windows: lines of a subject,
// an amount and a remark, with a subject id kept beside each row.
class SubjectVoucherWindow : public VoucherWindow {
    Q_OBJECT
public:
    // Line commands: the subject goes into the selected used row or the
    // first empty one; delete moves the later lines up.
    void chooseSubject();
    void deleteLine();
    QStringList lineIds() const;
    // Fills a new voucher: one line, its amount received or paid from the
    // account, the date and the summary.
    void prefill(const VoucherPrefill &p);

protected:
    SubjectVoucherWindow(AppContext &context, VoucherKind kind, QWidget *parent);

    EntryGrid *createGrid() override;
    void addLineButtons(QHBoxLayout *row) override;
    void fillLines(const Voucher &voucher) override;
    void readLines(Voucher &voucher) const override;
    void recalculate() override;
    void applyReadOnly() override;

private:
    VoucherLines lines() const;
    void setLines(const VoucherLines &lines);

    std::array<QString, VoucherRowCount> ids_;
    QPushButton *btnChoose_ = nullptr;
    QPushButton *btnDelete_ = nullptr;
};

// 收入单
class Tfmqtsr : public SubjectVoucherWindow {
    Q_OBJECT
public:
    explicit Tfmqtsr(AppContext &context, QWidget *parent = nullptr);
};

// 现金支出单
class Tfmxjfyd : public SubjectVoucherWindow {
    Q_OBJECT
public:
    explicit Tfmxjfyd(AppContext &context, QWidget *parent = nullptr);
};

// 往来支出单
class Tfmybfy : public SubjectVoucherWindow {
    Q_OBJECT
public:
    explicit Tfmybfy(AppContext &context, QWidget *parent = nullptr);
};
