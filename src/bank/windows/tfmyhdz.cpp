/*
 * Matches lines of an imported bank statement against entries in the book's bank journal for one
 * account, and shows the two side by side. refresh loads the lines, the journal entries and the
 * stored matches, then builds matchOfLine_ (statement line id to its match) and lineOfJournal_
 * (each journal key to the line it is ticked with); fillStatement and fillJournal draw the tables
 * from this state. offers_ holds candidate journal keys per line from the last automatic run and
 * keeps them only for lines that are still unmatched. Each command (import, auto-match, manual
 * tick and untick, voucher for a line found only at the bank) writes through the stores and then
 * calls refresh; the reconciliation statement opens in a separate dialog.
 */
#include "bank/windows/tfmyhdz.h"
#include "common/amounts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "bank/bankschema.h"
#include "bank/windows/tfmyetjb.h"
#include "bank/windows/tfmyhdzdr.h"
#include "store/dates.h"
#include "common/dialogs.h"
#include "context/appcontext.h"
#include "context/pickers.h"
#include "uikit/buttons.h"
#include "uikit/guard.h"
#include "store/datevalue.h"
#include "vouchers/windows/subjectvoucherwindow.h"
#include "vouchers/windows/voucherwindows.h"

namespace {
// Stored on each row's column-0 item: the statement line id, or the journal key's id.
constexpr int IdRole = Qt::UserRole;
// Stored only on journal rows: the table part of the JournalKey, so the full key can be rebuilt
// from a row.
constexpr int TableRole = Qt::UserRole + 1;

// Background for rows already ticked.
const QColor MatchedColor(0xe3, 0xf2, 0xe1);
// Background for statement lines that have candidates waiting to be confirmed.
const QColor OfferColor(0xff, 0xf4, 0xc2);

// Builds a read-only table that selects whole rows and stretches its last column; each caller sets
// the selection mode.
QTableWidget *makeTable(QWidget *parent, const char *name, const QStringList &headings)
{
    auto *t = new QTableWidget(0, int(headings.size()), parent);
    t->setObjectName(QLatin1String(name));
    t->setHorizontalHeaderLabels(headings);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setAlternatingRowColors(false);
    return t;
}

QTableWidgetItem *cell(const QString &text, bool right = false)
{
    // Right alignment is used for the amount and balance columns.
    auto *i = new QTableWidgetItem(text);
    if (right)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

// Appends a row of cells, all on the background when one is given; the row.
int appendRow(QTableWidget *table, const QList<QTableWidgetItem *> &cells, const QColor &background)
{
    // A default-constructed QColor is invalid, so passing QColor() leaves the row without a
    // background.
    const int r = table->rowCount();
    table->insertRow(r);
    for (int c = 0; c < cells.size(); ++c) {
        if (background.isValid())
            cells[c]->setBackground(background);
        table->setItem(r, c, cells[c]);
    }
    return r;
}

// Shows an amount in the income column only when it is positive. A zero amount is blank in both
// columns; for example, 150 shows here, while -80 is blank here and appears as 80 through outText.
QString inText(Money m)
{
    return m.isNegative() || m.isZero() ? QString() : Amounts::display(m);
}

QString outText(Money m)
{
    // Shows a negative amount as its absolute value in the expense column, and shows nothing
    // otherwise.
    return m.isNegative() ? Amounts::display(m.abs()) : QString();
}
} // namespace

Tfmyhdz::Tfmyhdz(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("Tfmyhdz"));
    setWindowTitle(QStringLiteral("银行对帐"));
    setStyleSheet(QStringLiteral("QDialog { background: #dbe8f7; }"));

    accountBox_ = new QComboBox(this);
    accountBox_->setObjectName(QStringLiteral("cb_zh"));
    accountBox_->setMinimumWidth(180);
    tolerance_ = new QSpinBox(this);
    tolerance_->setObjectName(QStringLiteral("se_rc"));
    // Range of 0 to 31 days, with a default of 3; the value is passed to MatchStore::autoMatch as
    // the date tolerance.
    tolerance_->setRange(0, 31);
    tolerance_->setValue(3);
    tolerance_->setSuffix(QStringLiteral(" 天"));
    openOnly_ = new QCheckBox(QStringLiteral("只显示未勾对"), this);
    openOnly_->setObjectName(QStringLiteral("cb_wgd"));

    QPushButton *import = makeButton(this, "btn_import", QStringLiteral("导入对帐单"));
    QPushButton *autoButton = makeButton(this, "btn_auto", QStringLiteral("自动对帐"));
    QPushButton *statement = makeButton(this, "btn_tjb", QStringLiteral("余额调节表"));
    QPushButton *match = makeButton(this, "btn_match", QStringLiteral("勾对"));
    QPushButton *unmatch = makeButton(this, "btn_unmatch", QStringLiteral("取消勾对"));
    QPushButton *voucher = makeButton(this, "btn_voucher", QStringLiteral("生成单据"));
    QPushButton *close = makeButton(this, "btn_close", QStringLiteral("关闭"));
    voucher->setToolTip(QStringLiteral("为银行已收或已付而帐上没有的记录（如手续费、利息）填制单据"));

    statement_ = makeTable(this, "lv_dzd",
                           {QStringLiteral("日期"), QStringLiteral("收入"), QStringLiteral("支出"),
                            QStringLiteral("余额"), QStringLiteral("对方户名"), QStringLiteral("流水号"),
                            QStringLiteral("摘要"), QStringLiteral("状态")});
    // Single selection, because selectedLine takes only one statement line.
    statement_->setSelectionMode(QAbstractItemView::SingleSelection);
    journal_ = makeTable(this, "lv_rjz",
                         {QStringLiteral("日期"), QStringLiteral("收入"), QStringLiteral("支出"),
                          QStringLiteral("单据编号"), QStringLiteral("客户名称"), QStringLiteral("摘要"),
                          QStringLiteral("状态")});
    // Extended selection, so one statement line can be ticked against several journal entries.
    journal_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("lbl_info"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("帐户："), this));
    top->addWidget(accountBox_);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("日期容差："), this));
    top->addWidget(tolerance_);
    top->addSpacing(12);
    top->addWidget(openOnly_);
    top->addStretch(1);
    top->addWidget(import);
    top->addWidget(autoButton);
    top->addWidget(statement);

    auto *left = new QGroupBox(QStringLiteral("银行对帐单"), this);
    (new QVBoxLayout(left))->addWidget(statement_);
    auto *right = new QGroupBox(QStringLiteral("银行存款日记帐"), this);
    (new QVBoxLayout(right))->addWidget(journal_);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(right);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(info_, 1);
    bottom->addWidget(match);
    bottom->addWidget(unmatch);
    bottom->addWidget(voucher);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);
    resize(1180, 640);

    connect(import, &QPushButton::clicked, this, &Tfmyhdz::importStatement);
    connect(autoButton, &QPushButton::clicked, this, &Tfmyhdz::autoMatch);
    connect(statement, &QPushButton::clicked, this, &Tfmyhdz::openStatement);
    connect(match, &QPushButton::clicked, this, &Tfmyhdz::matchSelected);
    connect(unmatch, &QPushButton::clicked, this, &Tfmyhdz::unmatchSelected);
    connect(voucher, &QPushButton::clicked, this, &Tfmyhdz::voucherFromLine);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(openOnly_, &QCheckBox::toggled, this, [this] {
        fillStatement();
        fillJournal();
    });
    connect(statement_, &QTableWidget::itemSelectionChanged, this, &Tfmyhdz::followStatementSelection);

    // accounts_ and the combo are filled in the same order, and account() relies on the combo
    // index matching accounts_. The name is indented by two spaces per depth level.
    guarded(*ctx_.dialogs, [&] { accounts_ = StatementStore::accounts(ctx_.db()); });
    for (const BankAccount &a : accounts_)
        accountBox_->addItem(QString(a.depth * 2, u' ') + a.name, a.id);
    // Connected only after the combo is filled, so adding items does not trigger a refresh. The
    // constructor never calls refresh itself, so the tables stay empty until selectAccount,
    // refresh or an account change. Offers belong to the old account and are dropped when the
    // account changes.
    connect(accountBox_, &QComboBox::currentIndexChanged, this, [this] {
        offers_.clear();
        refresh();
    });
}

QString Tfmyhdz::user() const
{
    return ctx_.state ? ctx_.state->user.staffNo : QString();
}

void Tfmyhdz::selectAccount(int accountId)
{
    const int i = accountBox_->findData(accountId);
    // When the index changes, the currentIndexChanged handler clears the offers and refreshes.
    // When the account is not found or is already current, the window refreshes here without
    // clearing the offers.
    if (i >= 0 && i != accountBox_->currentIndex())
        accountBox_->setCurrentIndex(i);
    else
        refresh();
}

BankAccount Tfmyhdz::account() const
{
    const int i = accountBox_->currentIndex();
    // Returns a default BankAccount when nothing is selected; callers treat an id of 0 as no
    // account.
    return i >= 0 && i < accounts_.size() ? accounts_[i] : BankAccount{};
}

void Tfmyhdz::refresh()
{
    // Everything is cleared first, so with no account, or when loading fails, both tables come out
    // empty.
    lines_.clear();
    entries_.clear();
    matchOfLine_.clear();
    lineOfJournal_.clear();
    const BankAccount a = account();
    if (a.id != 0) {
        guarded(*ctx_.dialogs, [&] {
            lines_ = StatementStore(ctx_.db()).lines(a);
            entries_ = BankJournal::entries(ctx_.db(), a);
            // Each match is indexed in both directions: the line to the match, and each of its
            // journal keys back to the line.
            for (const BankMatch &m : MatchStore(ctx_.db()).matches(a)) {
                matchOfLine_.insert(m.statementId, m);
                for (const JournalKey &k : m.journal)
                    lineOfJournal_.insert(k, m.statementId);
            }
        });
    }
    // Drops offers for lines that are now ticked; erase returns the next iterator, so the loop
    // moves forward in both branches.
    for (auto it = offers_.begin(); it != offers_.end();)
        it = matchOfLine_.contains(it.key()) ? offers_.erase(it) : std::next(it);
    fillStatement();
    fillJournal();
}

void Tfmyhdz::fillStatement()
{
    statement_->setRowCount(0);
    for (const StoredLine &s : lines_) {
        const bool matched = matchOfLine_.contains(s.id);
        // With "only unmatched" ticked, matched lines are left out of the table, but infoText
        // still counts them.
        if (matched && openOnly_->isChecked())
            continue;
        const StatementLine &l = s.line;
        // Shows matched, then waiting for confirmation, then unmatched, in that order of priority.
        const QString state = matched                  ? QStringLiteral("已勾对")
                              : offers_.contains(s.id) ? QStringLiteral("待确认")
                                                       : QStringLiteral("未达");
        const QColor bg = matched ? MatchedColor : offers_.contains(s.id) ? OfferColor : QColor();
        const int r = appendRow(statement_,
                                {cell(Dates::toText(l.date)), cell(inText(l.amount), true),
                                 cell(outText(l.amount), true),
                                 cell(l.balance ? Amounts::display(*l.balance) : QString(), true),
                                 cell(l.counterparty), cell(l.reference), cell(l.summary), cell(state)},
                                bg);
        // The id is stored on the row because hidden rows mean that row numbers do not line up
        // with lines_.
        statement_->item(r, 0)->setData(IdRole, s.id);
    }
    statement_->resizeColumnsToContents();
    info_->setText(infoText());
}

void Tfmyhdz::fillJournal()
{
    journal_->setRowCount(0);
    for (const JournalEntry &e : entries_) {
        const bool matched = lineOfJournal_.contains(e.key);
        if (matched && openOnly_->isChecked())
            continue;
        const int r =
            appendRow(journal_,
                      {cell(Dates::toText(e.date)), cell(inText(e.amount), true),
                       cell(outText(e.amount), true), cell(e.number), cell(e.counterparty), cell(e.summary),
                       cell(matched ? QStringLiteral("已勾对") : QStringLiteral("未达"))},
                      matched ? MatchedColor : QColor());
        // The key's id and table are both stored, so selectedJournal and followStatementSelection
        // can rebuild the JournalKey.
        journal_->item(r, 0)->setData(IdRole, e.key.id);
        journal_->item(r, 0)->setData(TableRole, e.key.table);
    }
    journal_->resizeColumnsToContents();
}

QString Tfmyhdz::infoText() const
{
    // Counts run over the full lists and not the visible rows; for example, 10 lines with 7 ticked
    // give 10, 7 and 3 whatever the filter shows.
    int lineOpen = 0, journalOpen = 0;
    for (const StoredLine &s : lines_)
        lineOpen += matchOfLine_.contains(s.id) ? 0 : 1;
    for (const JournalEntry &e : entries_)
        journalOpen += lineOfJournal_.contains(e.key) ? 0 : 1;
    return QStringLiteral("对帐单 %1 笔，已勾对 %2 笔，未达 %3 笔；日记帐 %4 笔，未达 %5 笔")
        .arg(lines_.size())
        .arg(lines_.size() - lineOpen)
        .arg(lineOpen)
        .arg(entries_.size())
        .arg(journalOpen);
}

// Selecting a statement row selects what it is ticked with, or what it
// could be.
void Tfmyhdz::followStatementSelection()
{
    // 0 when no statement row is selected; the lookups below then find nothing unless a line has
    // id 0.
    const qint64 id = selectedLine();
    QList<JournalKey> show;
    if (matchOfLine_.contains(id))
        show = matchOfLine_.value(id).journal;
    else
        show = offers_.value(id);
    journal_->clearSelection();
    if (show.isEmpty())
        return;
    // MultiSelection makes each selectRow add to the selection that was just cleared, instead of
    // replacing it as ExtendedSelection would; the mode is restored afterwards so the user's
    // clicks behave as before.
    journal_->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int r = 0; r < journal_->rowCount(); ++r) {
        const JournalKey k{journal_->item(r, 0)->data(TableRole).toString(),
                           journal_->item(r, 0)->data(IdRole).toLongLong()};
        if (show.contains(k)) {
            journal_->selectRow(r);
            // Each match scrolls into view in turn, so the last matching row is the one left
            // visible.
            journal_->scrollToItem(journal_->item(r, 0));
        }
    }
    journal_->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

qint64 Tfmyhdz::selectedLine() const
{
    const auto rows = statement_->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return 0;
    // Uses the first selected row; with single selection it is the only one.
    return statement_->item(rows.first().row(), 0)->data(IdRole).toLongLong();
}

QList<JournalKey> Tfmyhdz::selectedJournal() const
{
    QList<JournalKey> out;
    for (const QModelIndex &i : journal_->selectionModel()->selectedRows())
        out << JournalKey{journal_->item(i.row(), 0)->data(TableRole).toString(),
                          journal_->item(i.row(), 0)->data(IdRole).toLongLong()};
    return out;
}

void Tfmyhdz::importStatement()
{
    const BankAccount a = account();
    if (a.id == 0)
        return;
    // Shown through runModal so tests can drive the dialog; the import itself happens inside the
    // dialog's accept.
    Tfmyhdzdr dialog(ctx_, a, this);
    runModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return;
    MatchStore::AutoResult r;
    // Auto-matching runs right after the import with the current tolerance; if it fails, the
    // method returns here without a refresh or a summary.
    if (!guarded(*ctx_.dialogs, [&] { r = MatchStore(ctx_.db()).autoMatch(a, tolerance_->value(), user()); }))
        return;
    // New offers replace the old ones before refresh, which then drops any offer whose line is
    // already ticked.
    offers_.clear();
    for (const auto &o : r.offers)
        offers_.insert(o.first, o.second);
    refresh();
    const auto imported = dialog.imported();
    QString text = QStringLiteral("导入 %1 笔，跳过重复 %2 笔；自动勾对 %3 笔。")
                       .arg(imported.imported)
                       .arg(imported.skipped)
                       .arg(r.ticked);
    if (!r.offers.isEmpty())
        text += QStringLiteral("%1 笔有多个可能的帐目，请选中后手工勾对。").arg(r.offers.size());
    ctx_.dialogs->message(text);
}

void Tfmyhdz::autoMatch()
{
    const BankAccount a = account();
    if (a.id == 0)
        return;
    MatchStore::AutoResult r;
    if (!guarded(*ctx_.dialogs, [&] { r = MatchStore(ctx_.db()).autoMatch(a, tolerance_->value(), user()); }))
        return;
    offers_.clear();
    for (const auto &o : r.offers)
        offers_.insert(o.first, o.second);
    refresh();
    QString text = QStringLiteral("自动勾对 %1 笔。").arg(r.ticked);
    if (!r.offers.isEmpty())
        text += QStringLiteral("%1 笔有多个可能的帐目，请选中后手工勾对。").arg(r.offers.size());
    ctx_.dialogs->message(text);
}

void Tfmyhdz::matchSelected()
{
    const qint64 line = selectedLine();
    const QList<JournalKey> journal = selectedJournal();
    QString refusal;
    if (!guarded(*ctx_.dialogs, [&] {
            // Neither an unselected line (id 0) nor an empty journal selection is checked here;
            // whatever add returns is shown as the refusal.
            refusal = MatchStore(ctx_.db()).add(account(), line, journal, QStringLiteral("manual"), user());
        }))
        return;
    if (!refusal.isEmpty()) {
        ctx_.dialogs->message(refusal);
        return;
    }
    // Removed here as well, although refresh would also drop offers for a line that is now
    // matched.
    offers_.remove(line);
    refresh();
}

void Tfmyhdz::unmatchSelected()
{
    // If the selected statement line is not ticked, the first selected journal entry is used
    // instead; QHash::value gives 0 for an unticked key.
    qint64 line = selectedLine();
    if (!matchOfLine_.contains(line)) {
        const QList<JournalKey> journal = selectedJournal();
        line = journal.isEmpty() ? 0 : lineOfJournal_.value(journal.first());
    }
    if (line == 0 || !matchOfLine_.contains(line)) {
        ctx_.dialogs->message(QStringLiteral("请选择一条已勾对的记录"));
        return;
    }
    if (!ctx_.dialogs->confirm(QStringLiteral("确定要取消这笔勾对吗?")))
        return;
    if (guarded(*ctx_.dialogs, [&] { MatchStore(ctx_.db()).undo(line); }))
        refresh();
}

void Tfmyhdz::voucherFromLine()
{
    const qint64 id = selectedLine();
    // The line is searched for in lines_, so a selected row whose line was not loaded gives the
    // "select a line" message.
    const StoredLine *found = nullptr;
    for (const StoredLine &s : lines_)
        if (s.id == id)
            found = &s;
    if (!found) {
        ctx_.dialogs->message(QStringLiteral("请选择一条对帐单记录"));
        return;
    }
    if (matchOfLine_.contains(id)) {
        ctx_.dialogs->message(QStringLiteral("这条对帐单记录已经勾对"));
        return;
    }
    if (!ctx_.pickers)
        return;
    const StatementLine l = found->line;
    // A zero or positive amount is treated as income and chooses an income subject; a negative
    // amount chooses an expense subject.
    const bool in = !l.amount.isNegative();
    const std::optional<PickedNode> subject =
        in ? ctx_.pickers->pickIncomeSubject() : ctx_.pickers->pickExpenseSubject();
    if (!subject)
        return;
    VoucherPrefill p;
    p.date = l.date;
    // Posting refuses a date before the last voucher's; the bank's day may be.
    guarded(*ctx_.dialogs, [&] {
        // Takes the date of the voucher with the highest number. If the bank's day is, for
        // example, day 3 and that voucher is dated day 5, the prefilled date becomes day 5.
        const Row last =
            ctx_.db().selectOne(QStringLiteral("select 日期 from customer_lc order by 编号 desc limit 1"));
        const QDate lastDate = parseStoredDate(last.text(QStringLiteral("日期")));
        // An unreadable or missing stored date leaves the bank's date in place.
        if (lastDate.isValid() && lastDate > p.date)
            p.date = lastDate;
    });
    p.account = account().name;
    p.subject = subject->text;
    p.subjectId = QString::number(subject->id);
    p.amount = l.amount.abs();
    // Uses the counterparty as the summary when the statement line has none.
    p.summary = l.summary.trimmed().isEmpty() ? l.counterparty.trimmed() : l.summary.trimmed();
    const QString number =
        VoucherWindows::openPrefilled(ctx_, in ? VoucherKind::Income : VoucherKind::CashExpense, p, this);
    // An empty number means no voucher was posted, so nothing is tied to the line.
    if (number.isEmpty())
        return;
    QString refusal;
    guarded(*ctx_.dialogs,
            [&] { refusal = MatchStore(ctx_.db()).addVoucher(account(), id, number, user()); });
    // Refreshes even when addVoucher refuses, so the new journal entry appears in the table.
    refresh();
    // Posted to another amount or account: it stays for the user to tick.
    if (!refusal.isEmpty())
        ctx_.dialogs->message(QStringLiteral("单据已过帐，但与对帐单记录不一致，请手工勾对"));
}

void Tfmyhdz::openStatement()
{
    const BankAccount a = account();
    if (a.id == 0)
        return;
    // Opens the reconciliation statement for the current account, shown modally through runModal.
    Tfmyetjb window(ctx_, a, this);
    runModal(window);
}
