#pragma once

#include <QDialog>

#include "vouchers/voucherprint.h"

class QCheckBox;
class QLineEdit;
struct AppContext;

// "单据打印管理": which pieces print, the paper and the margins.
class Tfmprtsetup : public QDialog {
    Q_OBJECT
public:
    explicit Tfmprtsetup(AppContext &ctx, QWidget *parent = nullptr);

    void load();
    // "确定": saves and closes; false (window stays) when saving failed.
    bool save();
    VoucherPrintSettings settings() const;
    void editExtraLines();

private:
    AppContext &ctx_;
    QCheckBox *number_, *date_, *partner_, *address_, *phone_, *handler_, *extra_;
    QLineEdit *width_, *height_, *top_, *left_, *right_, *bottom_;
};
