#include "accessories/windows/tfmwnl.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "accessories/accessories.h"
#include "common/dialogs.h"
#include "shell/windows/staysusable.h"

Tfmwnl::Tfmwnl(Dialogs &dialogs, QString dataFolder, QString tempFolder, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs), dataFolder_(std::move(dataFolder)), tempFolder_(std::move(tempFolder)),
      usable_(new StaysUsable(this))
{
    setObjectName(QStringLiteral("Tfmwnl"));
    setWindowTitle(QStringLiteral("万年历"));
    setModal(false);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("wb_wnl"));
    browser_->setFixedSize(540, 433);
    browser_->setOpenLinks(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    setFixedSize(sizeHint());
}

bool Tfmwnl::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowBlocked)
        usable_->windowBlocked();
    return handled;
}

void Tfmwnl::showCalendar()
{
    browser_->clear();
    const QString page = Accessories::unpackCalendar(dataFolder_, tempFolder_);
    if (page.isEmpty()) {
        // Nothing to show: an empty window would only have to be closed.
        dialogs_.message(Accessories::CalendarMissing);
        close();
        return;
    }
    browser_->setSource(QUrl::fromLocalFile(page));
    show();
    raise();
    activateWindow();
}

void Tfmwnl::removePage()
{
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
    removePage();
    QDialog::done(result);
}
