#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "reports/listreports.h"
#include "reports/moneyledger.h"
#include "store/money.h"

class Database;

// A receipt or payment group of the cash journal report: by subject, or by
// the journal's kind text where the voucher names no subject.
struct CashGroup {
    QString label;
    QString subjectId; // empty for a group by kind text
    Money amount;      // absolute
    bool receipt = true;
};

// Which journal the report sums: the cash, the whole bank, or one bank
// account (银行存款 itself: 25).
struct CashSource {
    LedgerAccount account = LedgerAccount::Cash;
    std::optional<int> bankAccount;
    QString name = QStringLiteral("现金"); // as the balance line names it

    static CashSource bank(std::optional<int> account = std::nullopt,
                           const QString &name = QStringLiteral("银行存款"))
    {
        return {LedgerAccount::Bank, account, name};
    }
    bool isCash() const { return account == LedgerAccount::Cash; }
    // "现金日记", "银行日记", "银行日记（工行基本户）".
    QString caption() const;
};

struct CashDay {
    Money receipts;                                          // money in
    Money payments;                                          // money out, absolute
    Money difference() const { return receipts - payments; } // net movement
    Money onHand; // cash (or the account's money) at the end of the last day, all handlers
    QString onHandLabel = QStringLiteral("现金余额");
    QList<CashGroup> income, expense;
};

// One line of the summary grid and of customer_tmp_prtxjrj.
struct CashLine {
    enum Kind { IncomeHeading, Income, ExpenseHeading, Expense };
    Kind kind = Income;
    QString label;
    QString amount; // empty on the headings
    int group = -1; // index into income or expense
};

// "现金日记": the cash journal summed for a range and grouped.
namespace CashJournal {
inline const QString AllHandlers = QStringLiteral("全部");
inline const QString DetailCaption = QStringLiteral("现金日记 - 明细帐");

// "全部", then "<职员编号>-<职员姓名>" of every staff member.
QStringList handlerChoices(const Database &db);
// The ids of every subject below the root, attached in id order.
QSet<QString> subjectsBelow(const Database &db, int rootId);

using Progress = std::function<void(int done, int total)>;
// Fills customer_lsz_xjrj (running sum from 0) and customer_tmp_prtxjrj in one
// transaction and returns the totals and groups. Reversed rows are left out.
CashDay refresh(Database &db, const QDate &start, const QDate &end, const QString &handlerChoice,
                const QSet<QString> &incomeIds, const QSet<QString> &expenseIds,
                const Progress &progress = {}, const CashSource &source = {});
QList<CashLine> lines(const CashDay &day);
// "收入合计:", "支出合计:", "收支差额:" (the net movement) and "现金余额:"
// (cash on hand at the end of the range; the account's name for a bank
// source), amounts as shown.
QStringList summaryTexts(const CashDay &day);

// The distinct 单据编号 behind a group of the latest refresh, first met
// first, read back from the work table when asked for.
QStringList vouchers(const Database &db, const CashGroup &group);

// Refills customer_syb_mx with every line of the vouchers in the source's
// journal, in entry order, in one transaction; returns the lines.
int fillDetail(Database &db, const QStringList &vouchers, const CashSource &source = {});

QString title(const QString &company, const QString &startText, const QString &endText,
              const QString &handlerChoice, const QString &caption = QStringLiteral("现金日记"));
QString detailTitle(const QString &company, const QString &startText, const QString &endText,
                    const QString &label, const QString &handlerChoice,
                    const QString &caption = QStringLiteral("现金日记"));

BandedReport report(const QString &title, const CashDay &day, const QList<CashLine> &lines);
TableShape table(const QString &title, const CashDay &day, const QList<CashLine> &lines);
} // namespace CashJournal
