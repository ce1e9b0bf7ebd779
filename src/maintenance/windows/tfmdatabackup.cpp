/*
 * Runs a manual backup once, shortly after the window is shown. The BackupFlow chooses the folder
 * and makes the archive while the gauge follows its progress. The result is then reported, and the
 * window accepts on success and rejects otherwise.
 */
#include "maintenance/windows/tfmdatabackup.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "common/dialogs.h"
#include "context/appcontext.h"

Tfmdatabackup::Tfmdatabackup(AppContext &ctx, FolderChooser chooser, QWidget *parent)
    : QDialog(parent), ctx_(ctx), flow_(ctx, std::move(chooser))
{
    setObjectName(QStringLiteral("Tfmdatabackup"));
    setWindowTitle(QStringLiteral("数据备份"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *wait = new QLabel(QStringLiteral("请稍侯..."), this);
    wait->setObjectName(QStringLiteral("lbl_wait"));
    gauge_ = new QProgressBar(this);
    gauge_->setObjectName(QStringLiteral("pb_gauge"));
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(wait);
    layout->addWidget(gauge_);
    setFixedSize(320, 90);
}

void Tfmdatabackup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!started_)
        QTimer::singleShot(100, this, &Tfmdatabackup::run);
}

void Tfmdatabackup::run()
{
    if (started_)
        return;
    started_ = true;
    const std::optional<QString> folder = flow_.folder();
    if (!folder) {
        // A cancelled folder choice closes the window without a message.
        reject();
        return;
    }
    const Backup::Result r = flow_.make(*folder, [this](int p) {
        gauge_->setValue(p);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (r.ok) {
        ctx_.dialogs->message(BackupFlow::Succeeded);
        accept();
    } else {
        ctx_.dialogs->message(BackupFlow::failed(r));
        reject();
    }
}
