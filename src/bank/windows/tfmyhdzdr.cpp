/*
 * Imports a bank statement file into one account. The user picks a file, maps its columns to
 * statement fields, previews each row as new, duplicate or unreadable, and then imports. loadFile
 * parses the file and chooses a mapping: a saved profile when it reads at least as many good rows
 * as the automatic guess, otherwise the guess. setMapping then pushes that mapping into the
 * widgets. Every widget change rebuilds mapping() and calls updatePreview, which fills mapped_ and
 * duplicate_ in step with each other; the filling_ flag keeps these handlers quiet while the code
 * itself fills the widgets. accept imports the good rows and saves the named profile in one
 * transaction, leaving result_ for the caller.
 */
#include "bank/windows/tfmyhdzdr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "store/dates.h"
#include "common/dialogs.h"
#include "context/appcontext.h"
#include "uikit/buttons.h"
#include "uikit/guard.h"

namespace {
// The enum order indexes FieldNames, FieldLabels and columns_ alike; FieldCount is eight.
enum Field { Date, Amount, In, Out, Balance, Counterparty, Reference, Summary, FieldCount };
const char *const FieldNames[] = {"cb_rq", "cb_je", "cb_sr", "cb_zc", "cb_ye", "cb_dfhm", "cb_lsh", "cb_zy"};
const char *const FieldLabels[] = {"日期：", "金额（有正负）：", "收入金额：", "支出金额：",
                                   "余额：", "对方户名：",       "流水号：",   "摘要："};

// Returns a reference so that loops over the fields can both read and write the mapping; any value
// outside the listed cases falls through to summary.
int &fieldOf(ColumnMapping &m, int f)
{
    switch (f) {
    case Date: return m.date;
    case Amount: return m.amount;
    case In: return m.in;
    case Out: return m.out;
    case Balance: return m.balance;
    case Counterparty: return m.counterparty;
    case Reference: return m.reference;
    default: return m.summary;
    }
}
} // namespace

Tfmyhdzdr::Tfmyhdzdr(AppContext &ctx, const BankAccount &account, QWidget *parent)
    : QDialog(parent), ctx_(ctx), account_(account)
{
    setObjectName(QStringLiteral("Tfmyhdzdr"));
    setWindowTitle(QStringLiteral("导入银行对帐单 - ") + account.name);
    setStyleSheet(QStringLiteral("QDialog { background: #dbe8f7; }"));

    file_ = new QLineEdit(this);
    file_->setObjectName(QStringLiteral("edit_file"));
    // Read-only, so only a successful loadFile sets it.
    file_->setReadOnly(true);
    QPushButton *browseButton = makeButton(this, "btn_browse", QStringLiteral("浏览..."));
    encoding_ = new QLabel(this);
    encoding_->setObjectName(QStringLiteral("lbl_encoding"));
    profile_ = new QComboBox(this);
    profile_->setObjectName(QStringLiteral("cb_gs"));
    profile_->setEditable(true);
    // A name typed into the combo is not added to the list; saveProfile adds it once it has been
    // saved.
    profile_->setInsertPolicy(QComboBox::NoInsert);
    profile_->setMinimumWidth(160);
    profile_->lineEdit()->setPlaceholderText(QStringLiteral("如：工商银行网银"));
    QPushButton *saveButton = makeButton(this, "btn_savegs", QStringLiteral("保存格式"));
    headerRow_ = new QSpinBox(this);
    headerRow_->setObjectName(QStringLiteral("se_btl"));
    // Shown 1-based in the widget; the mapping holds the row 0-based, so setMapping adds 1 and
    // mapping() subtracts 1.
    headerRow_->setRange(1, 100);
    outPositive_ = new QCheckBox(QStringLiteral("金额列中支出为正数"), this);
    outPositive_->setObjectName(QStringLiteral("cb_zczs"));

    auto *mapBox = new QGroupBox(QStringLiteral("列的对应"), this);
    auto *grid = new QGridLayout(mapBox);
    grid->addWidget(new QLabel(QStringLiteral("标题所在行："), mapBox), 0, 0);
    grid->addWidget(headerRow_, 0, 1);
    grid->addWidget(outPositive_, 0, 2, 1, 2);
    for (int f = 0; f < FieldCount; ++f) {
        auto *box = new QComboBox(mapBox);
        box->setObjectName(QLatin1String(FieldNames[f]));
        box->setMinimumWidth(150);
        columns_ << box;
        // Two fields per grid row: field f goes to row 1+f/2, with its label in column (f%2)*2 and
        // its box next to it. For example, Out (3) lands on row 2, in columns 2 and 3.
        grid->addWidget(new QLabel(QString::fromUtf8(FieldLabels[f]), mapBox), 1 + f / 2, (f % 2) * 2);
        grid->addWidget(box, 1 + f / 2, (f % 2) * 2 + 1);
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!filling_)
                updatePreview();
        });
    }
    // A new header row changes the headings, so the column labels are rebuilt before the preview.
    connect(headerRow_, &QSpinBox::valueChanged, this, [this] {
        if (filling_)
            return;
        fillColumnChoices();
        updatePreview();
    });
    connect(outPositive_, &QCheckBox::toggled, this, [this] {
        if (!filling_)
            updatePreview();
    });

    // A state column comes first and is followed by the fields; income and expense are split from
    // the mapped amount.
    preview_ = new QTableWidget(0, 8, this);
    preview_->setObjectName(QStringLiteral("lv_preview"));
    preview_->setHorizontalHeaderLabels({QStringLiteral("状态"), QStringLiteral("日期"),
                                         QStringLiteral("收入"), QStringLiteral("支出"),
                                         QStringLiteral("余额"), QStringLiteral("对方户名"),
                                         QStringLiteral("流水号"), QStringLiteral("摘要")});
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_->setSelectionBehavior(QAbstractItemView::SelectRows);
    preview_->verticalHeader()->hide();
    preview_->horizontalHeader()->setStretchLastSection(true);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("lbl_summary"));

    QPushButton *importButton = makeButton(this, "btn_ok", QStringLiteral("导入"));
    QPushButton *cancel = makeButton(this, "btn_cancel", QStringLiteral("取消"));

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("对帐单文件："), this));
    fileRow->addWidget(file_, 1);
    fileRow->addWidget(browseButton);
    auto *profileRow = new QHBoxLayout;
    profileRow->addWidget(encoding_, 1);
    profileRow->addWidget(new QLabel(QStringLiteral("格式名称："), this));
    profileRow->addWidget(profile_);
    profileRow->addWidget(saveButton);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(summary_, 1);
    buttons->addWidget(importButton);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addLayout(profileRow);
    layout->addWidget(mapBox);
    layout->addWidget(preview_, 1);
    layout->addLayout(buttons);
    resize(900, 620);

    connect(browseButton, &QPushButton::clicked, this, &Tfmyhdzdr::browse);
    connect(saveButton, &QPushButton::clicked, this, &Tfmyhdzdr::saveProfile);
    connect(importButton, &QPushButton::clicked, this, &Tfmyhdzdr::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only on the user's choice, so setCurrentText in loadFile does not load the
    // profile a second time.
    connect(profile_, &QComboBox::activated, this, [this] { useProfile(profile_->currentText()); });

    guarded(*ctx_.dialogs, [&] { profile_->addItems(StatementStore(ctx_.db()).profileNames(account_)); });
    // No profile is selected at the start; with nothing parsed yet, the first preview has no rows.
    profile_->setCurrentIndex(-1);
    fillColumnChoices();
    updatePreview();
}

void Tfmyhdzdr::browse()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择银行对帐单"), QString(),
                                                      QStringLiteral("对帐单 (*.csv *.txt);;所有文件 (*)"));
    // A cancelled file dialog returns an empty path and changes nothing.
    if (!path.isEmpty())
        loadFile(path);
}

bool Tfmyhdzdr::loadFile(const QString &path)
{
    StatementFile::Parsed p = StatementFile::readFile(path);
    // On a read error, the previous file and parse stay in place.
    if (!p.error.isEmpty()) {
        ctx_.dialogs->message(p.error);
        return false;
    }
    path_ = path;
    parsed_ = std::move(p);
    file_->setText(QFileInfo(path).fileName());
    encoding_->setText(encodingText());

    // A mapping kept for this account that reads the file best wins over the guess.
    ColumnMapping best = ColumnMapping::guess(parsed_.rows);
    int bestRows = goodRows(best);
    QString bestName;
    guarded(*ctx_.dialogs, [&] {
        StatementStore store(ctx_.db());
        for (const QString &name : store.profileNames(account_)) {
            const auto m = store.profile(account_, name);
            // The first profile in profileNames order that reads more than zero rows and at least
            // as many as the guess wins, and the loop stops there. For example, if the guess reads
            // 40 rows, profile A reads 38 and profile B reads 40, then B is chosen, because a tie
            // favours the profile.
            if (m && goodRows(*m) >= bestRows && goodRows(*m) > 0) {
                best = *m;
                bestRows = goodRows(*m);
                bestName = name;
                break;
            }
        }
    });
    // The profile name is shown only when a profile won over the guess.
    if (!bestName.isEmpty())
        profile_->setCurrentText(bestName);
    setMapping(best);
    return true;
}

QString Tfmyhdzdr::encodingText() const
{
    // Shows tab or semicolon when detected, and comma for anything else.
    const QString delimiter = parsed_.delimiter == u'\t'  ? QStringLiteral("制表符")
                              : parsed_.delimiter == u';' ? QStringLiteral("分号")
                                                          : QStringLiteral("逗号");
    return QStringLiteral("编码：%1　分隔符：%2　共 %3 行")
        .arg(StatementFile::encodingName(parsed_.encoding), delimiter)
        .arg(parsed_.rows.size());
}

int Tfmyhdzdr::goodRows(const ColumnMapping &m) const
{
    // An incomplete mapping scores zero, so it can never beat a complete one.
    if (!m.isComplete())
        return 0;
    int n = 0;
    for (const MappedRow &r : StatementParsing::apply(parsed_.rows, m))
        n += r.error.isEmpty() ? 1 : 0;
    return n;
}

void Tfmyhdzdr::fillColumnChoices()
{
    // The previous flag is restored instead of cleared, because setMapping calls this while it is
    // already filling.
    const bool wasFilling = filling_;
    filling_ = true;
    const int header = headerRow_->value() - 1;
    // A header row beyond the end of the file gives columns without heading text.
    const QStringList headings = header < parsed_.rows.size() ? parsed_.rows[header] : QStringList();
    // Uses the widest row, so every column that appears in any row is offered.
    int width = 0;
    for (const QStringList &r : parsed_.rows)
        width = qMax(width, int(r.size()));
    for (QComboBox *box : columns_) {
        // Keeps each box's chosen column across the refill; a column that no longer exists makes
        // findData return -1, which falls back to index 0, meaning none.
        const int was = box->currentData().isValid() ? box->currentData().toInt() : -1;
        box->clear();
        box->addItem(QStringLiteral("（无）"), -1);
        for (int c = 0; c < width; ++c)
            box->addItem(
                QStringLiteral("第%1列 %2").arg(c + 1).arg(c < headings.size() ? headings[c] : QString()), c);
        box->setCurrentIndex(qMax(0, box->findData(was)));
    }
    filling_ = wasFilling;
}

void Tfmyhdzdr::setMapping(const ColumnMapping &m)
{
    // Keeps the handlers from previewing at each step; a single preview runs at the end.
    filling_ = true;
    headerRow_->setValue(m.headerRow + 1);
    fillColumnChoices();
    // A copy is made because fieldOf needs a non-const mapping.
    ColumnMapping copy = m;
    for (int f = 0; f < FieldCount; ++f)
        columns_[f]->setCurrentIndex(qMax(0, columns_[f]->findData(fieldOf(copy, f))));
    outPositive_->setChecked(m.outPositive);
    filling_ = false;
    updatePreview();
}

ColumnMapping Tfmyhdzdr::mapping() const
{
    ColumnMapping m;
    m.headerRow = headerRow_->value() - 1;
    for (int f = 0; f < FieldCount; ++f)
        fieldOf(m, f) = columns_[f]->currentData().isValid() ? columns_[f]->currentData().toInt() : -1;
    // A signed amount column takes precedence over in and out.
    if (m.amount >= 0)
        m.in = m.out = -1;
    m.outPositive = outPositive_->isChecked();
    return m;
}

void Tfmyhdzdr::useProfile(const QString &name)
{
    std::optional<ColumnMapping> m;
    guarded(*ctx_.dialogs, [&] { m = StatementStore(ctx_.db()).profile(account_, name); });
    if (m)
        setMapping(*m);
}

void Tfmyhdzdr::saveProfile()
{
    const QString name = profile_->currentText().trimmed();
    if (name.isEmpty()) {
        ctx_.dialogs->message(QStringLiteral("请输入格式名称"));
        return;
    }
    if (!mapping().isComplete()) {
        ctx_.dialogs->message(QStringLiteral("请至少指定日期列和金额列"));
        return;
    }
    // The name is added to the list only after a successful save, and only if it is not already
    // there.
    if (guarded(*ctx_.dialogs, [&] { StatementStore(ctx_.db()).saveProfile(account_, name, mapping()); })
        && profile_->findText(name) < 0)
        profile_->addItem(name);
}

void Tfmyhdzdr::updatePreview()
{
    const ColumnMapping m = mapping();
    // An incomplete mapping gives no rows at all, so the preview and the summary show zeros.
    mapped_ = m.isComplete() ? StatementParsing::apply(parsed_.rows, m) : QList<MappedRow>();
    QList<StatementLine> good;
    for (const MappedRow &r : mapped_)
        if (r.error.isEmpty())
            good << r.line;
    QList<bool> dup;
    // Duplicates are checked for the good lines only, so dup lines up with good and not with
    // mapped_.
    guarded(*ctx_.dialogs, [&] { dup = StatementStore(ctx_.db()).duplicates(account_, good); });
    duplicate_.clear();
    int g = 0;
    // g advances only on good rows, which re-aligns dup with mapped_. For example, rows ok, bad,
    // ok with dup of false, true give duplicate_ of false, false, true.
    for (const MappedRow &r : mapped_)
        duplicate_ << (r.error.isEmpty() && g < dup.size() ? dup[g++] : false);

    preview_->setRowCount(0);
    for (int i = 0; i < mapped_.size(); ++i) {
        const MappedRow &r = mapped_[i];
        const int row = preview_->rowCount();
        preview_->insertRow(row);
        const QString state = !r.error.isEmpty() ? r.error
                              : duplicate_[i]    ? QStringLiteral("重复，跳过")
                                                 : QStringLiteral("新增");
        const StatementLine &l = r.line;
        const QStringList cells{
            state,
            l.date.isValid() ? Dates::toText(l.date) : QString(),
            r.error.isEmpty() && !l.amount.isNegative() ? l.amount.toTwoDecimals() : QString(),
            r.error.isEmpty() && l.amount.isNegative() ? l.amount.abs().toTwoDecimals() : QString(),
            l.balance ? l.balance->toTwoDecimals() : QString(),
            l.counterparty,
            l.reference,
            l.summary};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c >= 2 && c <= 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Unreadable rows are shown in red and duplicates in grey.
            if (!r.error.isEmpty())
                item->setForeground(Qt::red);
            else if (duplicate_[i])
                item->setForeground(Qt::gray);
            preview_->setItem(row, c, item);
        }
    }
    preview_->resizeColumnsToContents();
    summary_->setText(summaryText());
}

QString Tfmyhdzdr::summaryText() const
{
    int fresh = 0, dup = 0, bad = 0;
    // Uses the same three-way split as the preview, with errors taking priority over the duplicate
    // mark.
    for (int i = 0; i < mapped_.size(); ++i) {
        if (!mapped_[i].error.isEmpty())
            ++bad;
        else if (duplicate_[i])
            ++dup;
        else
            ++fresh;
    }
    return QStringLiteral("新增 %1 笔，重复 %2 笔，无法读取 %3 行").arg(fresh).arg(dup).arg(bad);
}

void Tfmyhdzdr::accept()
{
    if (path_.isEmpty()) {
        ctx_.dialogs->message(QStringLiteral("请选择对帐单文件"));
        return;
    }
    if (!mapping().isComplete()) {
        ctx_.dialogs->message(QStringLiteral("请至少指定日期列和金额列"));
        return;
    }
    // good keeps duplicates as well; only fresh, the count of non-duplicates, decides whether
    // there is anything to import.
    QList<StatementLine> good;
    int bad = 0, fresh = 0;
    for (int i = 0; i < mapped_.size(); ++i) {
        if (!mapped_[i].error.isEmpty()) {
            ++bad;
            continue;
        }
        good << mapped_[i].line;
        fresh += duplicate_[i] ? 0 : 1;
    }
    if (fresh == 0) {
        ctx_.dialogs->message(QStringLiteral("没有需要导入的新记录"));
        return;
    }
    // Unreadable rows are left out only after the user confirms.
    if (bad > 0
        && !ctx_.dialogs->confirm(
            {QStringLiteral("有 %1 行无法读取，将不导入。").arg(bad), QStringLiteral("是否继续？")}))
        return;
    const QString user = ctx_.state ? ctx_.state->user.staffNo : QString();
    const QString name = profile_->currentText().trimmed();
    const bool ok = guarded(*ctx_.dialogs, [&] {
        // The import and the profile save commit or fail together.
        ctx_.db().transaction([&] {
            StatementStore store(ctx_.db());
            result_ = store.import(account_, good, QFileInfo(path_).fileName(),
                                   StatementFile::encodingName(parsed_.encoding), user);
            // The mapping used is remembered under the name given.
            if (!name.isEmpty())
                store.saveProfile(account_, name, mapping());
        });
    });
    // The dialog closes as Accepted only when the transaction succeeded; on failure it stays open.
    if (ok)
        QDialog::accept();
}
