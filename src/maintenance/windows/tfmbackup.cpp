/*
 * Offers a backup as the program closes and records in closeProgram whether the main window should
 * go on closing. Backing up asks the BackupFlow for a folder, grows the window to show the gauge
 * and makes the archive with progress. On failure it asks whether to close anyway. Closing
 * directly, the frame button and a finished backup all leave closeProgram true; only the cancel
 * button makes it false.
 */
#include "maintenance/windows/tfmbackup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "common/dialogs.h"
#include "context/appcontext.h"
#include "uikit/buttons.h"

namespace {
// The starting height; grow adds 34 pixels to it.
constexpr int BaseHeight = 150;
}

Tfmbackup::Tfmbackup(AppContext &ctx, FolderChooser chooser, QWidget *parent)
    : QDialog(parent), ctx_(ctx), flow_(ctx, std::move(chooser))
{
    setObjectName(QStringLiteral("Tfmbackup"));
    setWindowTitle(QStringLiteral("在关闭前备份数据"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *intro = new QLabel(QStringLiteral("系统当前的设置会在您每次关闭程序时进行一次数据备份。"), this);
    intro->setObjectName(QStringLiteral("lbl_intro"));
    auto *hint = new QLabel(QStringLiteral("取消备份并在下一次关闭程序时再次提醒，请点击"), this);
    hint->setObjectName(QStringLiteral("lbl_hint"));
    auto *hintButton = new QLabel(QStringLiteral("直接关闭"), this);
    hintButton->setObjectName(QStringLiteral("lbl_hint_close"));
    hintButton->setStyleSheet(QStringLiteral("font-weight: bold;"));
    QPushButton *now = makeButton(this, "btn_backup", QStringLiteral("现在就备份"), true);
    QPushButton *direct = makeButton(this, "btn_close", QStringLiteral("直接关闭"));
    QPushButton *cancel = makeButton(this, "btn_cancel", QStringLiteral("取消关闭"));
    now->setDefault(true);
    connect(now, &QPushButton::clicked, this, &Tfmbackup::backupNow);
    connect(direct, &QPushButton::clicked, this, &Tfmbackup::closeDirectly);
    connect(cancel, &QPushButton::clicked, this, &Tfmbackup::cancelClose);
    gauge_ = new QProgressBar(this);
    gauge_->setObjectName(QStringLiteral("pb_gauge"));
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    gauge_->hide();

    auto *hintRow = new QHBoxLayout;
    hintRow->addWidget(hint);
    hintRow->addWidget(hintButton);
    hintRow->addStretch();
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(now);
    row->addWidget(direct);
    row->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 10);
    layout->addWidget(intro);
    layout->addLayout(hintRow);
    layout->addStretch();
    layout->addLayout(row);
    layout->addWidget(gauge_);
    // With no size constraint the layout does not pin the window's size, so grow can change the
    // height.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    resize(430, BaseHeight);
}

void Tfmbackup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    findChild<QPushButton *>(QStringLiteral("btn_backup"))->setFocus();
}

void Tfmbackup::grow()
{
    // Grows only once per window, so a retried backup after a failure keeps the gauge where it is.
    if (grown_)
        return;
    grown_ = true;
    // 34 pixels downwards, 17 steps of 2.
    for (int i = 0; i < 17; ++i) {
        resize(width(), height() + 2);
        // Each step is painted before the next. The 10 ms pause applies only to a visible window,
        // so a window that is never shown grows without waiting.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (isVisible())
            QThread::msleep(10);
    }
    gauge_->show();
}

void Tfmbackup::backupNow()
{
    // Disabled while the flow asks and works, so the buttons cannot start a second backup and
    // closeEvent refuses to close.
    setEnabled(false);
    const std::optional<QString> folder = flow_.folder();
    if (!folder) {
        setEnabled(true);
        return;
    }
    grow();
    const Backup::Result r = flow_.make(*folder, [this](int p) {
        gauge_->setValue(p);
        // Lets the gauge repaint during the archive work without accepting clicks or keys.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (!r.ok) {
        // A failed backup is never passed over in silence.
        ctx_.dialogs->message(BackupFlow::failed(r));
        // Declining keeps the window open with the gauge reset, ready for another attempt or
        // another button.
        if (!ctx_.dialogs->confirm(CloseAnyway)) {
            gauge_->setValue(0);
            setEnabled(true);
            return;
        }
    }
    setEnabled(true);
    closeProgram_ = true;
    accept();
}

void Tfmbackup::closeDirectly()
{
    closeProgram_ = true;
    accept();
}

void Tfmbackup::cancelClose()
{
    closeProgram_ = false;
    reject();
}

void Tfmbackup::closeEvent(QCloseEvent *event)
{
    // While a backup runs the window is disabled and the close is ignored. Otherwise the frame
    // button counts as closing directly.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    closeProgram_ = true;
    QDialog::closeEvent(event);
}
