/*
 * Shows the operation log in a dialog with filters for date range, operator, kind and text. It has
 * a five-column table, a row count, and buttons for checking the chain and exporting. The
 * constructor fills the operator list and runs one query at once. Each successful query replaces
 * entries_, which the export then uses without reading the log again.
 */
#include "audit/windows/tfmczrz.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "audit/audit.h"
#include "common/dialogs.h"
#include "uikit/reportoutput.h"
#include "context/appcontext.h"
#include "uikit/buttons.h"
#include "uikit/guard.h"
#include "store/database.h"
#include "uikit/typeddateedit.h"

Tfmczrz::Tfmczrz(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("Tfmczrz"));
    setWindowTitle(QStringLiteral("操作日志"));

    const QDate today = ctx_.today();
    from_ = new TypedDateEdit(this);
    // By default the range runs from one month before ctx_.today() up to today.
    from_->setDate(today.addMonths(-1));
    from_->setObjectName(QStringLiteral("date_start"));
    from_->setCalendarPopup(true);
    from_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    to_ = new TypedDateEdit(this);
    to_->setDate(today);
    to_->setObjectName(QStringLiteral("date_end"));
    to_->setCalendarPopup(true);
    to_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    user_ = new QComboBox(this);
    user_->setObjectName(QStringLiteral("cb_user"));
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("cb_kind"));
    // The "全部" entry is at index 0, and filter() treats index 0 as meaning no filter.
    kind_->addItem(QStringLiteral("全部"));
    kind_->addItems(Audit::Kind::all());
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("edit_text"));
    text_->setPlaceholderText(QStringLiteral("单据编号、单位等"));
    auto *queryB = makeButton(this, "btn_query", QStringLiteral("查询"));
    connect(queryB, &QPushButton::clicked, this, &Tfmczrz::query);

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("日期："), this));
    filters->addWidget(from_);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(to_);
    filters->addWidget(new QLabel(QStringLiteral("操作员："), this));
    filters->addWidget(user_);
    filters->addWidget(new QLabel(QStringLiteral("操作类型："), this));
    filters->addWidget(kind_);
    filters->addWidget(new QLabel(QStringLiteral("包含："), this));
    filters->addWidget(text_, 1);
    filters->addWidget(queryB);

    list_ = new QTableWidget(0, 5, this);
    list_->setObjectName(QStringLiteral("lv_czrz"));
    list_->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("操作员"),
                                      QStringLiteral("操作类型"), QStringLiteral("对象"),
                                      QStringLiteral("内容")});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setColumnWidth(0, 140);
    list_->setColumnWidth(1, 130);
    list_->setColumnWidth(2, 80);
    list_->setColumnWidth(3, 130);

    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("lbl_count"));
    auto *checkB = makeButton(this, "btn_check", QStringLiteral("校验日志"));
    auto *exportB = makeButton(this, "btn_export", QStringLiteral("导出"));
    auto *closeB = makeButton(this, "btn_close", QStringLiteral("关闭"));
    connect(checkB, &QPushButton::clicked, this, &Tfmczrz::checkChain);
    connect(exportB, &QPushButton::clicked, this, &Tfmczrz::exportList);
    connect(closeB, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(count_);
    buttons->addStretch();
    for (QPushButton *b : {checkB, exportB, closeB})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    resize(960, 560);

    // If reading the users fails, the operator list stays empty, with current index −1; that is
    // not > 0, so no user filter applies.
    guarded(*ctx_.dialogs, [&] {
        user_->addItem(QStringLiteral("全部"));
        user_->addItems(AuditLog::users(ctx_.db()));
    });
    query();
}

AuditLog::Filter Tfmczrz::filter() const
{
    AuditLog::Filter f;
    f.from = from_->date();
    f.to = to_->date();
    // Only a real entry past index 0 narrows the list by user or kind.
    if (user_->currentIndex() > 0)
        f.user = user_->currentText();
    if (kind_->currentIndex() > 0)
        f.kind = kind_->currentText();
    // The text is trimmed, so text of spaces alone applies no text filter.
    f.text = text_->text().trimmed();
    return f;
}

void Tfmczrz::query()
{
    // A failed query returns early, leaving the previous rows and entries_ in place.
    if (!guarded(*ctx_.dialogs, [&] { entries_ = AuditLog::list(ctx_.db(), filter()); }))
        return;
    // Setting the row count trims or extends the table, and every row is then rewritten with new
    // items.
    list_->setRowCount(int(entries_.size()));
    for (int i = 0; i < entries_.size(); ++i) {
        const AuditLog::Entry &e = entries_[i];
        const QStringList cells{e.time, e.user, e.kind, e.object, e.detail};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Reversals and failed logins are shown in red in every cell of their row.
            if (e.kind == Audit::Kind::Reversal || e.kind == Audit::Kind::LoginFailed)
                item->setForeground(Qt::red);
            list_->setItem(i, c, item);
        }
    }
    count_->setText(QStringLiteral("共 ") + QString::number(entries_.size()) + QStringLiteral(" 条"));
}

void Tfmczrz::exportList()
{
    // The export uses the rows of the last successful query and adds the key column that the table
    // does not show.
    ReportOutput::exportTable(AuditLog::shape(entries_), *ctx_.dialogs, this);
}

void Tfmczrz::checkChain()
{
    QString text;
    // The message is shown only when the check ran without an error.
    if (guarded(*ctx_.dialogs, [&] { text = AuditLog::checkText(ctx_.db()); }))
        ctx_.dialogs->message(text);
}
