/*
 * Runs the perpetual calendar as a non-modal window that stays on top. showCalendar unpacks the
 * calendar page into the temp folder, reads it into page_ and picks today. From then on the arrow
 * buttons, year box, month box, Today button and day links all lead to pick or showMonth. Those
 * update year_, month_ and picked_, then call render, which rebuilds the browser's HTML from
 * page_. The unpacked page is deleted again when the window closes or finishes.
 */
#include "accessories/windows/tfmwnl.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "accessories/accessories.h"
#include "accessories/lunar.h"
#include "accessories/monthpage.h"
#include "common/dialogs.h"
#include "uikit/staysusable.h"

namespace {
// Nav buttons take no focus and are not auto-default, so pressing Enter in the year box never
// triggers one.
QPushButton *navButton(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

Tfmwnl::Tfmwnl(Dialogs &dialogs, QString dataFolder, QString tempFolder, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint), dialogs_(dialogs),
      dataFolder_(std::move(dataFolder)), tempFolder_(std::move(tempFolder)), usable_(new StaysUsable(this))
{
    setObjectName(QStringLiteral("Tfmwnl"));
    setWindowTitle(QStringLiteral("万年历"));
    setModal(false);

    auto *prevYear = navButton(this, "btn_prevyear", QStringLiteral("<<"), QStringLiteral("上一年"));
    auto *prevMonth = navButton(this, "btn_prevmonth", QStringLiteral("<"), QStringLiteral("上一月"));
    auto *nextMonth = navButton(this, "btn_nextmonth", QStringLiteral(">"), QStringLiteral("下一月"));
    auto *nextYear = navButton(this, "btn_nextyear", QStringLiteral(">>"), QStringLiteral("下一年"));
    auto *today = navButton(this, "btn_today", QStringLiteral("今天"), QStringLiteral("回到今天"));
    for (QPushButton *b : {prevYear, prevMonth, nextMonth, nextYear})
        b->setMinimumWidth(36);
    yearBox_ = new QSpinBox(this);
    yearBox_->setObjectName(QStringLiteral("se_year"));
    // The range runs from 1901, the year after firstDay's year, up to lastDay's year, 2100.
    yearBox_->setRange(Lunar::firstDay().year() + 1, Lunar::lastDay().year());
    yearBox_->setSuffix(QStringLiteral(" 年"));
    monthBox_ = new QComboBox(this);
    monthBox_->setObjectName(QStringLiteral("cb_month"));
    for (int m = 1; m <= 12; ++m)
        monthBox_->addItem(QStringLiteral("%1 月").arg(m));

    connect(prevYear, &QPushButton::clicked, this, [this] { stepMonths(-12); });
    connect(prevMonth, &QPushButton::clicked, this, [this] { stepMonths(-1); });
    connect(nextMonth, &QPushButton::clicked, this, [this] { stepMonths(1); });
    connect(nextYear, &QPushButton::clicked, this, [this] { stepMonths(12); });
    connect(today, &QPushButton::clicked, this, [this] { pick(today_()); });
    // Both boxes go through showMonth, which ignores a month that has not changed.
    connect(yearBox_, &QSpinBox::valueChanged, this, [this](int y) { showMonth(y, month_); });
    connect(monthBox_, &QComboBox::currentIndexChanged, this, [this](int i) { showMonth(year_, i + 1); });

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("wb_wnl"));
    browser_->setFixedSize(540, 433);
    // With automatic link opening off, the browser does not follow day: links itself;
    // anchorClicked still fires and is turned into a pick.
    browser_->setOpenLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        const QDate d = MonthPage::dateOfLink(url.toString());
        if (d.isValid())
            pick(d);
    });

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(6, 6, 6, 0);
    bar->addWidget(prevYear);
    bar->addWidget(prevMonth);
    bar->addStretch();
    bar->addWidget(yearBox_);
    bar->addWidget(monthBox_);
    bar->addWidget(today);
    bar->addStretch();
    bar->addWidget(nextMonth);
    bar->addWidget(nextYear);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(browser_);
    setFixedSize(sizeHint());
}

bool Tfmwnl::event(QEvent *event)
{
    // The base handling runs first and its result is returned; only WindowBlocked, sent when a
    // modal window blocks this one, is passed on to usable_.
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowBlocked)
        usable_->windowBlocked();
    return handled;
}

void Tfmwnl::showCalendar()
{
    browser_->clear(); // about:blank
    // page_ is emptied too, so if the read below fails, render updates only the boxes.
    page_.clear();
    const QString path = Accessories::unpackCalendar(dataFolder_, tempFolder_);
    if (path.isEmpty()) {
        // Nothing to show: an empty window would only have to be closed.
        dialogs_.message(Accessories::CalendarMissing);
        close();
        return;
    }
    QFile f(path);
    // If the file cannot be opened, page_ stays empty and the browser stays blank, though the
    // window still opens.
    if (f.open(QIODevice::ReadOnly))
        page_ = QString::fromUtf8(f.readAll());
    // The base URL lets relative links and images in the page resolve beside the unpacked file.
    browser_->document()->setBaseUrl(QUrl::fromLocalFile(path));
    pick(today_());
    show();
    raise();
    activateWindow();
}

void Tfmwnl::showMonth(int year, int month)
{
    const QDate first(year, month, 1);
    // Refuses months outside the year box's range, from January of its minimum year to December of
    // its maximum year.
    if (!first.isValid() || first < QDate(yearBox_->minimum(), 1, 1)
        || first > QDate(yearBox_->maximum(), 12, 1))
        return;
    if (year == year_ && month == month_)
        return;
    year_ = year;
    month_ = month;
    // The picked day follows into the new month, held to its length.
    const int day = picked_.isValid() ? qMin(picked_.day(), first.daysInMonth()) : 1;
    // For example, 31 January moving to February 2024 becomes 29 February.
    picked_ = QDate(year, month, day);
    render();
}

void Tfmwnl::pick(const QDate &date)
{
    if (!date.isValid() || date < QDate(yearBox_->minimum(), 1, 1)
        || date > QDate(yearBox_->maximum(), 12, 31))
        return;
    year_ = date.year();
    month_ = date.month();
    picked_ = date;
    render();
}

void Tfmwnl::stepMonths(int months)
{
    // Stepping is refused while year_ is zero, because QDate has no year 0 to count from.
    if (!year_)
        return;
    // addMonths carries across years, so December 2024 plus one gives January 2025; a target past
    // the range is dropped by showMonth.
    const QDate target = QDate(year_, month_, 1).addMonths(months);
    showMonth(target.year(), target.month());
}

void Tfmwnl::render()
{
    {
        // Blocking the boxes' signals keeps these updates from calling showMonth again.
        const QSignalBlocker by(yearBox_), bm(monthBox_);
        yearBox_->setValue(year_);
        monthBox_->setCurrentIndex(month_ - 1);
    }
    if (page_.isEmpty())
        return;
    browser_->setHtml(MonthPage::render(page_, year_, month_, today_(), picked_));
}

void Tfmwnl::removePage()
{
    // Deletes the unpacked page from the temp folder; QFile::remove returns false if the file is
    // already gone.
    QFile::remove(QDir(tempFolder_).filePath(Accessories::CalendarPage));
}

void Tfmwnl::closeEvent(QCloseEvent *event)
{
    removePage();
    QDialog::closeEvent(event);
}

// Escape ends here.
void Tfmwnl::done(int result)
{
    // Escape, accept and reject end in done without a close event, so the page is removed here as
    // well as in closeEvent.
    removePage();
    QDialog::done(result);
}
