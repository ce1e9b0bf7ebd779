#pragma once

#include <QDialog>
#include <optional>

#include "bank/reconciliation.h"
#include "reportengine/reportlayout.h"

struct AppContext;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;

// "银行存款余额调节表" of an account at a day; statements kept for past days
// can be shown again as they were made.
class Tfmyetjb : public QDialog {
    Q_OBJECT
public:
    Tfmyetjb(AppContext &ctx, const BankAccount &account, QWidget *parent = nullptr);

    void setDate(const QDate &date);
    void calculate();
    void keep();
    void showKept(int index);
    void print();
    void exportTable();

    const std::optional<ReconStatement> &statement() const { return statement_; }
    // What printing and export take.
    ReportTable table() const;
    TableShape shape() const;
    ReportDocument printDocument() const;
    QString resultText() const;

private:
    void show(const ReconStatement &s, bool kept);
    void fillKept();

    AppContext &ctx_;
    BankAccount account_;
    std::optional<ReconStatement> statement_;
    QList<Reconciliation::Kept> kept_;

    QDateEdit *date_;
    QCheckBox *typed_;
    QLineEdit *balance_;
    QComboBox *history_;
    QTableWidget *table_;
    QLabel *result_;
};
