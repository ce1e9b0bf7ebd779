/*
 * Handles the update offer and the news notice on the window thread. startCheck launches at most
 * one BackgroundCheck per run, whose signals reach offerUpdate and receiveNews through single-shot
 * timers. offerUpdate downloads a signed update with its own client, records the unpacked folder
 * and ends the program through a hook; startUpdaterIfDownloaded later launches the updater from
 * that folder. Every offer and news item ends with offerHandled or newsHandled.
 */
#include "online/onlineservice.h"

#include <QDir>
#include <QTimer>

#include "common/dialogs.h"
#include "online/serverclient.h"
#include "online/signature.h"
#include "online/updatecheck.h"
#include "online/updatedownload.h"
#include "online/updatefolder.h"
#include "store/database.h"
#include "store/dblog.h"
#include "store/settings.h"

OnlineService::OnlineService(Database &db, Dialogs &dialogs, QString updateParent, Hooks hooks,
                             QObject *parent)
    : QObject(parent), db_(db), dialogs_(dialogs), updateParent_(std::move(updateParent)),
      hooks_(std::move(hooks)), trustedKey_(Signature::shippedPublicKey()), ownVersion_(Online::ownVersion())
{
}

OnlineService::~OnlineService() = default;

void OnlineService::setHandBackDelays(int offerMs, int newsMs)
{
    offerDelayMs_ = offerMs;
    newsDelayMs_ = newsMs;
}

QUrl OnlineService::baseAddress() const
{
    // A database error while reading the settings counts as the check being off.
    try {
        return Online::baseAddress(Settings(db_));
    } catch (const DbError &) {
        return {};
    }
}

void OnlineService::startCheck()
{
    // started_ is set before the address test, so a run with the check off never tries again.
    if (started_)
        return;
    started_ = true;
    const QUrl base = baseAddress();
    if (base.isEmpty())
        return;
    check_ = new BackgroundCheck(base, ownVersion_, timeoutMs_, this);
    connect(check_, &BackgroundCheck::newerVersionFound, this, [this](const QString &v) {
        pendingVersion_ = v;
        // The offer runs from a single-shot timer after offerDelayMs_ rather than inside the
        // signal handler, with the version captured by value; since this object is the timer's
        // context, the call is dropped if the service is destroyed first.
        QTimer::singleShot(offerDelayMs_, this, [this, v] { offerUpdate(v); });
    });
    connect(check_, &BackgroundCheck::newsDateFound, this, [this](const QString &d) {
        QTimer::singleShot(newsDelayMs_, this, [this, d] { receiveNews(d); });
    });
    check_->start();
}

void OnlineService::offerUpdate(const QString &version)
{
    pendingVersion_ = version;
    // Declining leaves pendingVersion_ set to the offered version.
    if (!dialogs_.confirm(Online::OfferQuestion)) {
        emit offerHandled();
        return;
    }
    if (hooks_.downloading)
        hooks_.downloading(true);
    // Its own client: the background check may still be waiting on its own.
    ServerClient client(baseAddress(), timeoutMs_);
    const Online::Download download =
        Online::downloadUpdate(client, version, updateParent_, trustedKey_, sizeLimit_);
    // On failure the error goes to the database log folder, the user sees DownloadFailed, the
    // download window is dropped and the pending version is cleared.
    if (!download.ok) {
        DbLog::write(db_.logFolder(), QStringLiteral("update: ") + download.error);
        dialogs_.message(Online::DownloadFailed);
        if (hooks_.downloading)
            hooks_.downloading(false);
        pendingVersion_.clear();
        emit offerHandled();
        return;
    }
    updateFolder_ = download.folder;
    // offerHandled is emitted before endProgram, so listeners see it while the program still runs.
    updateDownloaded_ = true;
    emit offerHandled();
    if (hooks_.endProgram)
        hooks_.endProgram();
}

void OnlineService::receiveNews(const QString &date)
{
    bool show = false;
    try {
        Settings settings(db_);
        // A date that differs from the stored one, including the first one ever, is stored and
        // then shown; on a database error nothing is shown, but newsHandled is still emitted.
        if (settings.text(Online::NewsSetting) != date) {
            settings.set(Online::NewsSetting, date);
            show = true;
        }
    } catch (const DbError &e) {
        dialogs_.message(e.message());
    }
    if (show && hooks_.showNews)
        hooks_.showNews();
    emit newsHandled();
}

bool OnlineService::startUpdaterIfDownloaded()
{
    // Needs both a finished download and a startProgram hook.
    if (!updateDownloaded_ || !hooks_.startProgram)
        return false;
    // Started only from the folder this run made and still ours alone.
    if (!Online::isPrivateFolder(updateFolder_))
        return false;
    return hooks_.startProgram(QDir(updateFolder_).filePath(Online::updaterFileName()), updateFolder_);
}
