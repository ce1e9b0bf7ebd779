/*
 * Shows today's date for the user to confirm or correct, and writes the system clock only when a
 * different day is chosen. The text field is the single source of the date. The big calendar panel
 * and the popup calendar both follow it through followField, and the popup writes back into the
 * field. OK, Escape and any close event all go through tryClose, so an unreadable date keeps the
 * window open.
 */
#include "maintenance/windows/tfmsetdate.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/clock.h"
#include "store/dates.h"
#include "common/dialogs.h"

namespace {
// Indexed by month minus one, so month 1 gives the first name and month 12 the last.
const QString MonthNames[12] = {QStringLiteral("一月"), QStringLiteral("二月"),   QStringLiteral("三月"),
                                QStringLiteral("四月"), QStringLiteral("五月"),   QStringLiteral("六月"),
                                QStringLiteral("七月"), QStringLiteral("八月"),   QStringLiteral("九月"),
                                QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};
}

Tfmsetdate::Tfmsetdate(Dialogs &dialogs, ClockSetter *clock, const QDate &today, QWidget *parent)
    : QDialog(parent), dialogs_(dialogs), clock_(clock), today_(today)
{
    setObjectName(QStringLiteral("Tfmsetdate"));
    setWindowTitle(QStringLiteral("日期设置"));
    // A caption without frame buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto *intro1 = new QLabel(QStringLiteral("准确的设置日期时间能够有效的帮助您管理好各项工作"), this);
    auto *intro2 = new QLabel(QStringLiteral("记录。"), this);
    auto *current = new QLabel(QStringLiteral("目前系统的日期："), this);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnl_calendar"));
    panel->setFrameShape(QFrame::StyledPanel);
    year_ = new QLabel(panel);
    year_->setObjectName(QStringLiteral("lbl_year"));
    month_ = new QLabel(panel);
    month_->setObjectName(QStringLiteral("lbl_month"));
    day_ = new QLabel(panel);
    day_->setObjectName(QStringLiteral("lbl_day"));
    for (QLabel *l : {year_, month_, day_})
        l->setAlignment(Qt::AlignCenter);
    QFont big = day_->font();
    big.setPointSize(big.pointSize() * 3);
    big.setBold(true);
    day_->setFont(big);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(year_);
    panelLayout->addWidget(month_);
    panelLayout->addWidget(day_);
    panel->setFixedWidth(110);

    edit_ = new QLineEdit(Dates::toText(today_), this);
    edit_->setObjectName(QStringLiteral("edit_date"));
    auto *drop = new QPushButton(QStringLiteral("▼"), this);
    drop->setObjectName(QStringLiteral("btn_calendar"));
    drop->setFixedWidth(28);
    // The drop button takes no focus, so the field keeps it while the calendar opens.
    drop->setFocusPolicy(Qt::NoFocus);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btn_ok"));
    ok->setDefault(true);

    connect(edit_, &QLineEdit::textChanged, this, &Tfmsetdate::followField);
    connect(drop, &QPushButton::clicked, this, &Tfmsetdate::pickFromCalendar);
    connect(ok, &QPushButton::clicked, this, &Tfmsetdate::tryClose);

    auto *field = new QHBoxLayout;
    field->setSpacing(0);
    field->addWidget(edit_);
    field->addWidget(drop);
    auto *right = new QVBoxLayout;
    right->addWidget(intro1);
    right->addWidget(intro2);
    right->addSpacing(8);
    right->addWidget(current);
    right->addLayout(field);
    right->addStretch();
    auto *okRow = new QHBoxLayout;
    okRow->addStretch();
    okRow->addWidget(ok);
    right->addLayout(okRow);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(right);

    // Fills the panel from the starting text. The popup does not exist yet, so only the labels
    // change.
    followField();
}

void Tfmsetdate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    findChild<QPushButton *>(QStringLiteral("btn_ok"))->setFocus();
}

QDate Tfmsetdate::chosenDate() const
{
    // The format also reads a leading minus as a year before Christ; no clock
    // can be set there.
    const QDate d = QDate::fromString(edit_->text().trimmed(), QStringLiteral("yyyy-M-d"));
    // An unreadable text gives an invalid date whose year() is 0, so it also falls to QDate(). M
    // and d accept one or two digits, so months and days read with or without a leading zero.
    return d.year() >= 1 ? d : QDate();
}

void Tfmsetdate::followField()
{
    const QDate d = chosenDate();
    // Text that does not read as a date leaves the panel and popup at the last valid date while
    // the user types.
    if (!d.isValid())
        return;
    year_->setText(QString::number(d.year()));
    month_->setText(MonthNames[d.month() - 1]);
    day_->setText(QString::number(d.day()));
    if (calendar_)
        calendar_->setSelectedDate(d);
}

void Tfmsetdate::pickFromCalendar()
{
    // The popup is made on first use and kept; later openings only reselect and move it.
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setObjectName(QStringLiteral("cal_popup"));
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setLocale(QLocale(QLocale::Chinese, QLocale::China));
        calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar_->setGridVisible(false);
        calendar_->setFixedSize(calendar_->sizeHint().expandedTo(QSize(260, 190)));
        connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate d) {
            // Setting the text fires textChanged, so followField updates the panel and reselects
            // this day in the popup.
            edit_->setText(Dates::toText(d));
            calendar_->hide();
        });
    }
    const QDate d = chosenDate();
    // An unreadable field opens the popup on the starting day.
    calendar_->setSelectedDate(d.isValid() ? d : today_);
    calendar_->move(edit_->mapToGlobal(QPoint(0, edit_->height())));
    calendar_->show();
}

bool Tfmsetdate::tryClose()
{
    const QDate d = chosenDate();
    if (!d.isValid()) {
        dialogs_.message(QStringLiteral("日期格式不正确。"));
        return false;
    }
    // The clock is written only for a different day and only when a setter was given. The time of
    // day is taken now and cut to whole seconds, so 14:30:15.7 becomes 14:30:15.
    if (d != today_ && clock_) {
        const QTime now = QTime::currentTime();
        clock_->setLocalTime(QDateTime(d, QTime(now.hour(), now.minute(), now.second())));
        clockWritten_ = true;
    }
    // closing_ lets a close event that arrives after this accept pass without checking the date
    // again.
    closing_ = true;
    QDialog::accept();
    return true;
}

void Tfmsetdate::accept()
{
    // Both accept and reject go through tryClose, so Escape also checks the date and, when it is
    // readable, closes as accepted.
    tryClose();
}

void Tfmsetdate::reject()
{
    tryClose();
}

void Tfmsetdate::closeEvent(QCloseEvent *event)
{
    if (closing_ || tryClose())
        event->accept();
    else
        event->ignore();
}
