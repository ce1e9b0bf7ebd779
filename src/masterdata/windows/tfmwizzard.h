#pragma once

#include <QDialog>
#include <QMap>
#include <QLineEdit>

#include "masterdata/opening.h"

struct AppContext;
class QPushButton;

// An amount field of at most two decimals. Focused it shows the amount as
// typed; otherwise as "#########0.00;0.00" (no minus sign).
class OpeningAmountEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit OpeningAmountEdit(QWidget *parent = nullptr);
    void setAmount(Money amount);
    // The typed amount as text ("1500", "-20", "" when empty).
    QString amountText() const { return typed_; }

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void showDisplay();
    QString typed_;
    bool showing_ = false;
};

// The opening-balance window "期初建帐": company details and the opening cash
// and bank money, on one page. Shown modally; the opener destroys it.
class Tfmwizzard : public QDialog {
    Q_OBJECT
public:
    explicit Tfmwizzard(AppContext &ctx, QWidget *parent = nullptr);

    // Creates the window, shows it modally and frees it.
    static void open(AppContext &ctx, QWidget *parent = nullptr);

    void done(int result) override;

private:
    void load();
    void finish();
    OpeningData companyFields() const;

    AppContext &ctx_;
    OpeningBalances core_;
    QLineEdit *name_ = nullptr;
    QLineEdit *address_ = nullptr;
    QLineEdit *phone_ = nullptr;
    OpeningAmountEdit *cash_ = nullptr;
    OpeningAmountEdit *bank_ = nullptr;
    QMap<int, OpeningAmountEdit *> accounts_; // the bank accounts below 银行存款
    QPushButton *finish_ = nullptr;
    bool companyStored_ = false;
};
