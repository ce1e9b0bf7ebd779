/*
 * Searches partners by code (exact) or by a combination of contact fields (fuzzy) in a two-page
 * dialog with a criteria page and a results grid. search() stores the criteria it ran with, so
 * runQuery() repeats that same query after changeCurrent() edits a hit, even if the fields have
 * changed since. Results are held in hits_, whose row order matches the grid. A double click
 * either opens the ledger or, when the partner window is open for picking, locates the hit there
 * and closes both windows as accepted.
 */
#include "masterdata/windows/tfmwldwsearch.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/dialogs.h"
#include "masterdata/windows/tfminputwldw.h"
#include "masterdata/windows/tfmwldw.h"
#include "context/appcontext.h"
#include "uikit/buttons.h"
#include "uikit/guard.h"

namespace {
QLineEdit *field(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// Section title: the label's font is made bold and 2 points larger.
QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    l->setFont(f);
    return l;
}
} // namespace

Tfmwldwsearch::Tfmwldwsearch(AppContext &ctx, Tfmwldw *partners,
                             std::function<void(int, const QString &)> ledger, QWidget *parent)
    : QDialog(parent), ctx_(ctx), partners_(partners), ledger_(std::move(ledger))
{
    setObjectName(QStringLiteral("Tfmwldwsearch"));
    setWindowTitle(QStringLiteral("往来单位搜索"));
    // Page 0 is the criteria page and page 1 the results page, in the order they are added below;
    // onResults() and back() rely on these indexes.
    pages_ = new QStackedWidget(this);

    // Criteria page.
    auto *criteria = new QWidget(pages_);
    exact_ = new QRadioButton(QStringLiteral("精确查找"), criteria);
    exact_->setObjectName(QStringLiteral("rb_exact"));
    fuzzy_ = new QRadioButton(QStringLiteral("模糊组合查找"), criteria);
    fuzzy_->setObjectName(QStringLiteral("rb_fuzzy"));
    code_ = field(criteria, "edit_code");
    phone_ = field(criteria, "edit_phone");
    contact_ = field(criteria, "edit_contact");
    name_ = field(criteria, "edit_name");
    bank_ = field(criteria, "edit_bank");
    address_ = field(criteria, "edit_address");
    auto *exactBox = new QFormLayout;
    exactBox->addRow(QStringLiteral("编号："), code_);
    auto *fuzzyBox = new QFormLayout;
    fuzzyBox->addRow(QStringLiteral("联系电话："), phone_);
    fuzzyBox->addRow(QStringLiteral("联系人："), contact_);
    fuzzyBox->addRow(QStringLiteral("单位名称："), name_);
    fuzzyBox->addRow(QStringLiteral("银行帐号："), bank_);
    fuzzyBox->addRow(QStringLiteral("联系地址："), address_);
    auto *next = makeButton(criteria, "btn_next", QStringLiteral("下一步"), true);
    auto *close1 = makeButton(criteria, "btn_close", QStringLiteral("关闭"));
    auto *cl = new QVBoxLayout(criteria);
    cl->addWidget(heading(QStringLiteral("搜索条件"), criteria));
    cl->addWidget(exact_);
    cl->addLayout(exactBox);
    cl->addWidget(fuzzy_);
    cl->addLayout(fuzzyBox);
    cl->addStretch();
    auto *cb = new QHBoxLayout;
    cb->addStretch();
    cb->addWidget(next);
    cb->addWidget(close1);
    cl->addLayout(cb);

    // Results page.
    auto *results = new QWidget(pages_);
    // Five columns, in the order showHits writes its cells: code, name, contact, phone, address.
    grid_ = new QTableWidget(0, 5, results);
    grid_->setObjectName(QStringLiteral("dg_result"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("单位名称"),
                                      QStringLiteral("联系人"), QStringLiteral("联系电话"),
                                      QStringLiteral("联系地址")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(1, 180);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A double click activates the hit; the context menu offers only editing of the current row.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row) { activate(row); });
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("修改"), this, &Tfmwldwsearch::changeCurrent);
        menu.exec(grid_->viewport()->mapToGlobal(p));
    });
    count_ = new QLabel(results);
    count_->setObjectName(QStringLiteral("lbl_count"));
    auto *edit = makeButton(results, "btn_edit", QStringLiteral("修改"));
    auto *ledgerB = makeButton(results, "btn_ledger", QStringLiteral("往来明细帐"));
    auto *backB = makeButton(results, "btn_back", QStringLiteral("上一步"));
    auto *close2 = makeButton(results, "btn_close2", QStringLiteral("关闭"));
    auto *rl = new QVBoxLayout(results);
    rl->addWidget(heading(QStringLiteral("搜索结果"), results));
    rl->addWidget(grid_, 1);
    auto *rb = new QHBoxLayout;
    rb->addWidget(count_);
    rb->addStretch();
    for (QPushButton *b : {edit, ledgerB, backB, close2})
        rb->addWidget(b);
    rl->addLayout(rb);

    pages_->addWidget(criteria);
    pages_->addWidget(results);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages_);

    // toggled fires for both radio buttons on a switch; acting only on the one turned on runs
    // setExact once per switch.
    connect(exact_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setExact(true);
    });
    connect(fuzzy_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setExact(false);
    });
    connect(next, &QPushButton::clicked, this, [this] { search(); });
    connect(close1, &QPushButton::clicked, this, &QDialog::reject);
    connect(close2, &QPushButton::clicked, this, &QDialog::reject);
    connect(edit, &QPushButton::clicked, this, &Tfmwldwsearch::changeCurrent);
    connect(ledgerB, &QPushButton::clicked, this, &Tfmwldwsearch::openLedger);
    connect(backB, &QPushButton::clicked, this, &Tfmwldwsearch::back);
    // Codes are uppercased as they are typed, with the cursor kept in place; textEdited fires only
    // on user edits, so the setText here does not trigger it again, and text set through setCode
    // stays as given.
    connect(code_, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = code_->cursorPosition();
        code_->setText(t.toUpper());
        code_->setCursorPosition(pos);
    });

    // The dialog starts in exact mode.
    setExact(true);
    resize(620, 420);
}

void Tfmwldwsearch::setExact(bool exact)
{
    // Only the active mode's fields are enabled: the code in exact mode, the five contact fields
    // otherwise; focus goes to the first enabled field.
    exact_->setChecked(exact);
    fuzzy_->setChecked(!exact);
    code_->setEnabled(exact);
    for (QLineEdit *e : {phone_, contact_, name_, bank_, address_})
        e->setEnabled(!exact);
    (exact ? code_ : phone_)->setFocus();
}

bool Tfmwldwsearch::isExact() const
{
    return exact_->isChecked();
}
void Tfmwldwsearch::setCode(const QString &code)
{
    code_->setText(code);
}

void Tfmwldwsearch::setFuzzy(const PartnerFuzzy &f)
{
    phone_->setText(f.phone);
    contact_->setText(f.contact);
    name_->setText(f.name);
    bank_->setText(f.bankAccount);
    address_->setText(f.address);
}

bool Tfmwldwsearch::onResults() const
{
    return pages_->currentIndex() == 1;
}
QString Tfmwldwsearch::countText() const
{
    return count_->text();
}
int Tfmwldwsearch::currentRow() const
{
    return grid_->currentRow();
}

void Tfmwldwsearch::setCurrentRow(int row)
{
    grid_->setCurrentCell(row, 0);
    grid_->selectRow(row);
}

QList<PartnerHit> Tfmwldwsearch::runQuery() const
{
    // Runs the last searched criteria, not the current field contents.
    return lastExact_ ? PartnerSearch::exact(ctx_.db(), lastCode_)
                      : PartnerSearch::fuzzy(ctx_.db(), lastFuzzy_);
}

bool Tfmwldwsearch::search()
{
    const bool exact = isExact();
    // An empty code is refused in exact mode; empty fuzzy fields are passed on to the query as
    // they are.
    if (exact && code_->text().isEmpty()) {
        ctx_.dialogs->message(PartnerSearch::NoCode);
        return false;
    }
    // The criteria are saved before querying; after a failed or empty query, hits_ and the grid
    // keep the previous results and the criteria page stays shown.
    lastExact_ = exact;
    lastCode_ = code_->text();
    lastFuzzy_ = {phone_->text(), contact_->text(), name_->text(), bank_->text(), address_->text()};
    QList<PartnerHit> hits;
    if (!guarded(*ctx_.dialogs, [&] { hits = runQuery(); }))
        return false;
    if (hits.isEmpty()) {
        ctx_.dialogs->message(exact ? PartnerSearch::NoExactHit : PartnerSearch::NoFuzzyHit);
        return false;
    }
    hits_ = hits;
    showHits();
    pages_->setCurrentIndex(1);
    return true;
}

void Tfmwldwsearch::showHits()
{
    // setRowCount also drops rows left over from a longer earlier result.
    grid_->setRowCount(int(hits_.size()));
    for (int i = 0; i < hits_.size(); ++i) {
        const PartnerDetails &d = hits_[i].details;
        const QStringList cells{d.code, d.name, d.contact, d.phone, d.address};
        for (int c = 0; c < 5; ++c)
            grid_->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    // The first hit is selected, so the edit and ledger buttons act on it at once.
    if (!hits_.isEmpty())
        setCurrentRow(0);
    count_->setText(QStringLiteral("记录总数：") + QString::number(hits_.size()));
}

void Tfmwldwsearch::back()
{
    pages_->setCurrentIndex(0);
    (isExact() ? code_ : phone_)->setFocus();
}

void Tfmwldwsearch::changeCurrent()
{
    const int row = currentRow();
    // The current row is checked against hits_ because the grid may have no current row, which
    // gives -1.
    if (hits_.isEmpty() || row < 0 || row >= hits_.size()) {
        ctx_.dialogs->message(QStringLiteral("没有往来单位记录"));
        return;
    }
    // A copy, because hits_ is replaced after the update.
    const PartnerHit hit = hits_[row];
    Tfminputwldw dialog(ctx_, Tfminputwldw::Change, this);
    PartnerDetails shown = hit.details;
    shown.sex.clear(); // the dialog offers its default
    dialog.setDetails(shown);
    if (runModal_(dialog) != QDialog::Accepted)
        return;
    const PartnerDetails d = dialog.details();
    QString refusal;
    // PartnerSearch checks the edited details against the database for this id; a non-empty text
    // is the refusal to show.
    if (!guarded(*ctx_.dialogs, [&] { refusal = PartnerSearch::refusal(ctx_.db(), hit.id, d); }))
        return;
    if (!refusal.isEmpty()) {
        ctx_.dialogs->message(refusal);
        return;
    }
    QList<PartnerHit> hits;
    // The update and the re-query run in one guarded call; the refreshed hits may differ from the
    // old ones, and showHits selects the first row again.
    if (!guarded(*ctx_.dialogs, [&] {
            PartnerSearch::update(ctx_.db(), hit.id, d);
            hits = runQuery();
        }))
        return;
    // The partner window may be absent; when it is present, its tree is marked for a rebuild.
    if (partners_)
        partners_->setTreeLoaded(false);
    hits_ = hits;
    showHits();
}

void Tfmwldwsearch::openLedger()
{
    const int row = currentRow();
    if (hits_.isEmpty() || row < 0 || row >= hits_.size()) {
        ctx_.dialogs->message(QStringLiteral("没有往来单位记录"));
        return;
    }
    // Without a ledger callback the button does nothing.
    if (ledger_)
        ledger_(hits_[row].id, hits_[row].details.name);
}

void Tfmwldwsearch::activate(int row)
{
    if (row < 0 || row >= hits_.size())
        return;
    setCurrentRow(row);
    // Picking applies only when the partner window exists, is visible and is not in the management
    // mode; in every other case a double click opens the ledger.
    const bool picking = partners_ && partners_->isVisible() && partners_->mode() != Tfmwldw::ShowMode;
    if (!picking) {
        openLedger();
        return;
    }
    const PartnerHit hit = hits_[row];
    // locatePartner selects the hit's line in the partner window, loading the tree first if
    // needed; when no group node matches, both windows stay open.
    if (!partners_->locatePartner(hit.parentId, hit.id))
        return;
    // This dialog is accepted first, and then the partner window is closed as Accepted, so its
    // caller can read the selected line through pickedItem().
    accept();
    partners_->done(QDialog::Accepted);
}
