/*
 * Lists the business partners whose receivables or payables exceed the reminder limits, in a
 * non-modal tool window that stays on top and sits at the bottom right of the screen.
 * ReminderRunner reads the two limits from ctx_.state, or from the settings when there is no
 * state. It looks for lines under guarded() and creates a Tfmcy only when some are found. The
 * window deletes itself on close, and its destroyed signal clears the runner's busy_ flag, so the
 * next run can start. Inside the window, reload() repeats the same search with the limits it was
 * built with and restores the selection by partner id.
 */
#include "app/tfmcy.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "context/appcontext.h"
#include "common/dialogs.h"
#include "uikit/guard.h"
#include "uikit/refreshoffer.h"
#include "uikit/staysusable.h"
#include "store/datamodule.h"
#include "store/settings.h"

// Both limits are stored so that reload() can search under the same limits that produced the first
// lines; usable_ is parented to the dialog and goes with it.
Tfmcy::Tfmcy(AppContext &ctx, Money receivableLimit, Money payableLimit, const QList<ReminderLine> &lines,
             QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), ctx_(ctx), receivableLimit_(receivableLimit),
      payableLimit_(payableLimit), usable_(new StaysUsable(this))
{
    setObjectName(QStringLiteral("Tfmcy"));
    setWindowTitle(QStringLiteral("应收应付款提醒"));
    setWindowModality(Qt::NonModal);
    setModal(false);
    // Closing deletes the window, and ReminderRunner depends on that deletion: only its destroyed
    // signal resets busy_.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *label = new QLabel(QStringLiteral("以下往来单位应收或应付款超过预计提醒金额："), this);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lv_cy"));
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHeaderLabels({QStringLiteral("客户编号"), QStringLiteral("单位名称"),
                            QStringLiteral("办公电话"), QStringLiteral("联系人"), QStringLiteral("应收款"),
                            QStringLiteral("应付款")});
    // The header of the two money columns (4 and 5) is right-aligned to match the cells that
    // showLines aligns the same way.
    list_->headerItem()->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    list_->headerItem()->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
    showLines(lines);
    // All six columns fit the window; the last takes what is left.
    list_->header()->setStretchLastSection(true);
    list_->setColumnWidth(0, 80);
    list_->setColumnWidth(1, 150);
    list_->setColumnWidth(2, 100);
    list_->setColumnWidth(3, 70);
    list_->setColumnWidth(4, 90);

    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btn_close"));
    // With auto-default off, the button does not become the dialog's default, so pressing Enter in
    // the list does not close the window.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    // The lines were found just before the window was made.
    offer_ = new RefreshOffer(
        ctx_, [this] { reload(); }, this);
    // The refresh offer sits above everything else, so it shows at the top of the window.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(offer_);
    layout->addWidget(label);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    // The size is set before show(), and showEvent places the window from its frame size.
    resize(640, 260);
}

void Tfmcy::showLines(const QList<ReminderLine> &lines)
{
    // The list is rebuilt from scratch each time, so a reload leaves no stale rows.
    list_->clear();
    for (const ReminderLine &l : lines) {
        auto *item = new QTreeWidgetItem(
            list_, {l.code, l.name, l.phone, l.contact, l.receivableText(), l.payableText()});
        // The partner id kept in column 0 is how reload() finds the same partner again once the
        // rows have been rebuilt.
        item->setData(0, Qt::UserRole, l.partnerId);
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void Tfmcy::reload()
{
    // The offer is told about the reload before the search runs.
    offer_->reloading();
    // The partner is read before showLines clears the list, because clearing deletes the current
    // item.
    const QTreeWidgetItem *current = list_->currentItem();
    const QVariant partner = current ? current->data(0, Qt::UserRole) : QVariant();
    QList<ReminderLine> lines;
    // If the search fails, the method returns before showLines, and the old lines stay on screen.
    if (!guarded(*ctx_.dialogs,
                 [&] { lines = Reminder::findLines(ctx_.db(), receivableLimit_, payableLimit_); }))
        return;
    showLines(lines);
    // With no current item, partner is invalid and the loop never runs. The loop does not stop at
    // a match, so if two rows carry the same id, the later row becomes current.
    for (int i = 0; partner.isValid() && i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->data(0, Qt::UserRole) == partner)
            list_->setCurrentItem(list_->topLevelItem(i));
}

// The bottom right corner: at the top right it would cover the main window's
// title-bar buttons (close, lock, log-out), and the main window keeps only
// its logo and company name down there.
void Tfmcy::placeAtBottomRight()
{
    // Before the window is on a screen, it falls back to the primary screen; with neither screen,
    // the window stays where it is.
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame is known only once shown; before that it equals the client size.
    const QRect frame = frameGeometry();
    // Example: a work area at 0,0 sized 1920×1040 and a frame of 646×290 give x = 1920−646−5 =
    // 1269 and y = 1040−290−5 = 745.
    move(area.x() + area.width() - frame.width() - 5, area.y() + area.height() - frame.height() - 5);
}

void Tfmcy::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    placeAtBottomRight();
}

bool Tfmcy::event(QEvent *e)
{
    // A modal dialog blocks every other window of the program; this one has to
    // stay usable, so it attaches itself to the modal window that blocked it.
    if (e->type() == QEvent::WindowBlocked) {
        // The base class handles the blocking first; only then is StaysUsable told.
        const bool handled = QDialog::event(e);
        usable_->windowBlocked();
        return handled;
    }
    return QDialog::event(e);
}

ReminderRunner::ReminderRunner(AppContext &ctx, QWidget *mainWindow)
    : QObject(mainWindow), ctx_(ctx), mainWindow_(mainWindow)
{
}

bool ReminderRunner::run()
{
    // While a window from an earlier run is still open, run() does no search and returns false.
    if (busy_)
        return false;
    busy_ = true;

    Money receivable, payable;
    // Limits held in ctx_.state take priority over the stored settings "ysksx" and "yfksx".
    if (ctx_.state) {
        receivable = ctx_.state->receivableLimit;
        payable = ctx_.state->payableLimit;
    } else {
        Settings settings(ctx_.db());
        receivable = settings.money(QStringLiteral("ysksx"));
        payable = settings.money(QStringLiteral("yfksx"));
    }

    QList<ReminderLine> lines;
    const bool ok =
        guarded(*ctx_.dialogs, [&] { lines = Reminder::findLines(ctx_.db(), receivable, payable); });
    // A failed search and an empty result both release busy_, because no window will be created to
    // release it later.
    if (!ok || lines.isEmpty()) {
        busy_ = false;
        return false;
    }

    window_ = new Tfmcy(ctx_, receivable, payable, lines, mainWindow_);
    // The lambda is tied to this runner as context, so it does not run after the runner is gone;
    // window_ is a QPointer and becomes null once the window is deleted.
    connect(window_, &QObject::destroyed, this, [this] { busy_ = false; });
    window_->show();
    window_->raise();
    return true;
}

void ReminderRunner::runFromMenu()
{
    // The message appears only when run() returns false.
    if (!run())
        ctx_.dialogs->message(Reminder::NothingFound);
}
