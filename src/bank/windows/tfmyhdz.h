#pragma once

#include <QDialog>
#include <QHash>
#include <QList>

#include "bank/bankjournal.h"
#include "bank/matchstore.h"
#include "bank/statementstore.h"

struct AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QTableWidget;

// The bank reconciliation window "银行对帐": the bank's statement beside the
// book's bank journal, ticked off pair by pair.
class Tfmyhdz : public QDialog {
    Q_OBJECT
public:
    explicit Tfmyhdz(AppContext &ctx, QWidget *parent = nullptr);

    void selectAccount(int accountId);
    BankAccount account() const;
    void refresh();

    // Commands.
    void importStatement();
    void autoMatch();
    void matchSelected();
    void unmatchSelected();
    void voucherFromLine();
    void openStatement();

    // How the import and statement windows are shown; tests drive them.
    std::function<void(QDialog &)> runModal = [](QDialog &d) { d.exec(); };

    QTableWidget *statementTable() const { return statement_; }
    QTableWidget *journalTable() const { return journal_; }
    QString infoText() const;

private:
    void fillStatement();
    void fillJournal();
    void followStatementSelection();
    qint64 selectedLine() const;
    QList<JournalKey> selectedJournal() const;
    QString user() const;

    AppContext &ctx_;
    QList<BankAccount> accounts_;
    QList<StoredLine> lines_;
    QList<JournalEntry> entries_;
    QHash<qint64, BankMatch> matchOfLine_;
    QHash<JournalKey, qint64> lineOfJournal_;
    QHash<qint64, QList<JournalKey>> offers_;

    QComboBox *accountBox_;
    QSpinBox *tolerance_;
    QCheckBox *openOnly_;
    QTableWidget *statement_;
    QTableWidget *journal_;
    QLabel *info_;
};
