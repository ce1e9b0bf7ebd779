/*
 * Gathers the close date and month name for a month-end close, shows the chosen date in a large
 * calendar panel, and runs MonthClose with a busy gauge that turns determinate. The constructor
 * reads the current period start and the last close number once. dateEntered checks the date field
 * on Enter, and a calendar popup, built on first use, can also set it. startClose passes the month
 * name, date text, period start and kept-apart expense id to MonthClose::run; on success it stores
 * the new period start in ctx_.state and accepts. viewRequested is only emitted, and the receiver
 * decides what opens.
 */
#include "closing/windows/tfmyuejie.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "closing/monthclose.h"
#include "store/dates.h"
#include "common/dialogs.h"
#include "uikit/buttons.h"
#include "uikit/guard.h"
#include "store/settings.h"

namespace {
// The twelve month names in calendar order; index 0 is January, so month number m maps to at(m -
// 1).
const QStringList &monthNames()
{
    static const QStringList names{
        QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"),   QStringLiteral("四月"),
        QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"),   QStringLiteral("八月"),
        QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};
    return names;
}
} // namespace

Tfmyuejie::Tfmyuejie(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("Tfmyuejie"));
    setWindowTitle(QStringLiteral("月结算"));

    QString lastNo;
    // A failure before either assignment leaves start_ a null date and lastNo empty.
    guarded(*ctx_.dialogs, [&] {
        start_ = MonthClose::periodStart(ctx_.db(), ctx_.today());
        lastNo = Settings(ctx_.db()).text(QStringLiteral("lastdjno")).trimmed();
    });

    // The calendar panel.
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnl_calendar"));
    panel->setFrameShape(QFrame::StyledPanel);
    year_ = new QLabel(panel);
    year_->setObjectName(QStringLiteral("lbl_year"));
    monthLabel_ = new QLabel(panel);
    monthLabel_->setObjectName(QStringLiteral("lbl_month"));
    day_ = new QLabel(panel);
    day_->setObjectName(QStringLiteral("lbl_day"));
    auto *panelLayout = new QVBoxLayout(panel);
    for (QLabel *l : {year_, monthLabel_, day_}) {
        l->setAlignment(Qt::AlignCenter);
        panelLayout->addWidget(l);
    }
    panel->setFixedWidth(110);

    auto *startLabel =
        new QLabel(QStringLiteral("本月开始：") + start_.toString(QStringLiteral("yyyy年MM月dd日")), this);
    startLabel->setObjectName(QStringLiteral("lbl_start"));
    date_ = new QLineEdit(Dates::toText(ctx_.today()), this);
    date_->setObjectName(QStringLiteral("edit_date"));
    auto *drop = makeButton(this, "btn_calendar", QStringLiteral("▼"));
    drop->setFixedWidth(28);
    drop->setFocusPolicy(Qt::NoFocus);
    month_ = new QComboBox(this);
    month_->setObjectName(QStringLiteral("cb_month"));
    month_->setEditable(true);
    month_->addItems(monthNames());
    // No month is preselected and the edit text is cleared, so the user must choose or type a
    // name.
    month_->setCurrentIndex(-1);
    month_->setEditText(QString());
    bool ok = false;
    // The next number is the last one plus one, padded to ten digits: "0000000041" reads as 41 and
    // gives "0000000042". An empty last number shows as ten zeros, and an empty or non-numeric one
    // gives "0000000001" as the next.
    const qint64 n = lastNo.toLongLong(&ok);
    auto *numbers = new QLabel(QStringLiteral("结算单号：%1    下一单号：%2")
                                   .arg(lastNo.isEmpty() ? QStringLiteral("0000000000") : lastNo,
                                        QString::number(ok ? n + 1 : 1).rightJustified(10, u'0')),
                               this);
    numbers->setObjectName(QStringLiteral("lbl_lastdjno"));

    auto *fields = new QGridLayout;
    fields->addWidget(startLabel, 0, 0, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("结算日期："), this), 1, 0);
    auto *dateRow = new QHBoxLayout;
    dateRow->setSpacing(0);
    dateRow->addWidget(date_);
    dateRow->addWidget(drop);
    fields->addLayout(dateRow, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("月份名称："), this), 2, 0);
    fields->addWidget(month_, 2, 1);
    fields->addWidget(numbers, 3, 0, 1, 2);

    auto *work = new QGroupBox(QStringLiteral("月结算工作："), this);
    auto *workLayout = new QVBoxLayout(work);
    for (const char *line :
         {"·保存当月损益表.", "·保存当月资产总计表.", "·月结后的单据将不允许进行红字反冲.",
          "·自动调整查询和统计的默认时间范围.", "  (用户可以自行放宽时间范围,以查询以往的数据记录)"})
        workLayout->addWidget(new QLabel(QString::fromUtf8(line), work));

    progress_ = new QFrame(this);
    progress_->setObjectName(QStringLiteral("pnl_progress"));
    auto *progressLayout = new QHBoxLayout(progress_);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(new QLabel(QStringLiteral("结算中..."), progress_));
    gauge_ = new QProgressBar(progress_);
    gauge_->setObjectName(QStringLiteral("gauge"));
    gauge_->setTextVisible(false);
    progressLayout->addWidget(gauge_, 1);
    // The panel keeps its place while hidden, so the window does not jump.
    QSizePolicy keep = progress_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keep);
    progress_->hide();

    auto *start = makeButton(this, "btn_start", QStringLiteral("开始月结算"));
    auto *view = makeButton(this, "btn_view", QStringLiteral("查看结算报表"));
    auto *close = makeButton(this, "btn_close", QStringLiteral("关闭"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(view);
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(close);

    auto *right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(work);
    right->addWidget(progress_);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(right);

    connect(date_, &QLineEdit::returnPressed, this, &Tfmyuejie::dateEntered);
    connect(drop, &QPushButton::clicked, this, &Tfmyuejie::pickFromCalendar);
    connect(start, &QPushButton::clicked, this, &Tfmyuejie::startClose);
    connect(view, &QPushButton::clicked, this, &Tfmyuejie::viewRequested);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The panel starts on today, matching the date field's initial text.
    showInPanel(ctx_.today());
}

// Fills the three panel labels from date; a date in March shows 三月.
void Tfmyuejie::showInPanel(const QDate &date)
{
    year_->setText(QString::number(date.year()));
    monthLabel_->setText(monthNames().at(date.month() - 1));
    day_->setText(QString::number(date.day()));
}

void Tfmyuejie::dateEntered()
{
    // An unreadable date or one before start_ gets a message, and the panel keeps its previous
    // date.
    const QDate d = MonthClose::readDate(date_->text());
    if (!d.isValid())
        ctx_.dialogs->message(QStringLiteral("日期输入错误，请检查。"));
    else if (d < start_)
        ctx_.dialogs->message(QStringLiteral("结算日期不能小于本月开始日期。"));
    else
        showInPanel(d);
}

void Tfmyuejie::pickFromCalendar()
{
    // The popup is built once and reused. Its click handler writes the date back to the field in
    // Dates::toText form and updates the panel, without the start-date check that dateEntered
    // applies.
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setObjectName(QStringLiteral("cal_popup"));
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setLocale(QLocale(QLocale::Chinese, QLocale::China));
        calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar_->setFixedSize(calendar_->sizeHint().expandedTo(QSize(260, 190)));
        connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate d) {
            date_->setText(Dates::toText(d));
            showInPanel(d);
            calendar_->hide();
        });
    }
    const QDate d = MonthClose::readDate(date_->text());
    // The popup opens on the field's date when it parses, otherwise on today, and is placed just
    // under the field.
    calendar_->setSelectedDate(d.isValid() ? d : ctx_.today());
    calendar_->move(date_->mapToGlobal(QPoint(0, date_->height())));
    calendar_->show();
}

bool Tfmyuejie::startClose()
{
    MonthClose close(ctx_.db(), *ctx_.dialogs);
    close.onBegin = [this] {
        // A range of 0 to 0 makes the bar a busy indicator until the first step reports a total.
        gauge_->setRange(0, 0);
        progress_->show();
        QApplication::processEvents();
    };
    // The gauge is painted at once, without handling any event: an event
    // handled inside the close's transaction would hold the book's write lock
    // and join the close.
    close.onStep = [this](int done, int total) {
        gauge_->setRange(0, total);
        gauge_->setValue(done);
        gauge_->repaint();
    };
    // The kept-apart expense id comes from ctx_.state when present, otherwise from a fixed
    // fallback.
    MonthClose::Input input{month_->currentText(), date_->text(), start_,
                            ctx_.state ? ctx_.state->keptApartExpenseId : QStringLiteral("9527")};
    MonthClose::Result result;
    // ok is guarded's result. A false ok or a false done leaves the dialog open, with the progress
    // panel hidden just below.
    const bool ok = guarded(*ctx_.dialogs, [&] { result = close.run(input); });
    progress_->hide();
    if (!ok || !result.done)
        return false;
    // A full bar while the completion message is shown.
    gauge_->setRange(0, 1);
    gauge_->setValue(1);
    // The shared period start moves forward, so later windows begin at the new one.
    if (ctx_.state)
        ctx_.state->periodStart = result.newPeriodStart;
    ctx_.dialogs->message(QStringLiteral("月结算完毕。"));
    accept();
    return true;
}
