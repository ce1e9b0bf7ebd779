#pragma once

#include <QDialog>
#include <QList>

#include "bank/columnmapping.h"
#include "bank/statementfile.h"
#include "bank/statementstore.h"

struct AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

// "导入银行对帐单": a CSV statement, its columns mapped (the mapping kept per
// account under a name), a preview with the duplicates marked, then the
// import.
class Tfmyhdzdr : public QDialog {
    Q_OBJECT
public:
    Tfmyhdzdr(AppContext &ctx, const BankAccount &account, QWidget *parent = nullptr);

    // Reads the file and maps it with the best known mapping.
    bool loadFile(const QString &path);
    void browse();
    void setMapping(const ColumnMapping &m);
    ColumnMapping mapping() const;
    void useProfile(const QString &name);
    void saveProfile();
    void accept() override; // imports

    QTableWidget *preview() const { return preview_; }
    QString summaryText() const;
    StatementStore::ImportResult imported() const { return result_; }
    QString encodingText() const;

private:
    void fillColumnChoices();
    void updatePreview();
    int goodRows(const ColumnMapping &m) const;

    AppContext &ctx_;
    BankAccount account_;
    QString path_;
    StatementFile::Parsed parsed_;
    QList<MappedRow> mapped_;
    QList<bool> duplicate_;
    StatementStore::ImportResult result_;
    bool filling_ = false;

    QLineEdit *file_;
    QLabel *encoding_;
    QComboBox *profile_;
    QSpinBox *headerRow_;
    QList<QComboBox *> columns_; // date, amount, in, out, balance, counterparty, reference, summary
    QCheckBox *outPositive_;
    QTableWidget *preview_;
    QLabel *summary_;
};
