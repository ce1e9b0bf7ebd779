#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

#include "online/onlineconfig.h"

#include "online/updatecheck.h"
class Database;
class Dialogs;

// The update offer and the news, on the window thread. Windows and the end
// of the program are reached through the hooks, so that tests can stand in.
class OnlineService : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(bool)> downloading; // the update window shown / gone
        std::function<void()> showNews;        // opens the news window
        std::function<void()> endProgram;
        // Starts program detached in folder; false when it did not start.
        std::function<bool(const QString &program, const QString &folder)> startProgram;
    };

    // Each download gets a private folder of its own below updateParent.
    OnlineService(Database &db, Dialogs &dialogs, QString updateParent, Hooks hooks,
                  QObject *parent = nullptr);
    ~OnlineService() override;

    void setTrustedKey(const QByteArray &key) { trustedKey_ = key; }
    void setOwnVersion(double version) { ownVersion_ = version; }
    void setTimeout(int ms) { timeoutMs_ = ms; }
    void setSizeLimit(qint64 bytes) { sizeLimit_ = bytes; }
    void setHandBackDelays(int offerMs, int newsMs);

    // The base address from the settings; empty when the check is off.
    QUrl baseAddress() const;

    // Starts the background check, once per run; nothing when switched off.
    void startCheck();
    BackgroundCheck *backgroundCheck() const { return check_; }

    // Asks whether to update to version; on yes downloads, unpacks and ends
    // the program, or says that the download failed and keeps running.
    void offerUpdate(const QString &version);
    // Shows the news window when date differs from the last one shown.
    void receiveNews(const QString &date);

    QString pendingVersion() const { return pendingVersion_; }
    bool updateDownloaded() const { return updateDownloaded_; }
    // The folder the update was unpacked into; empty before.
    QString updateFolder() const { return updateFolder_; }
    // When the main window is destroyed.
    bool startUpdaterIfDownloaded();

signals:
    void offerHandled();
    void newsHandled();

private:
    Database &db_;
    Dialogs &dialogs_;
    QString updateParent_;
    QString updateFolder_;
    Hooks hooks_;
    QByteArray trustedKey_;
    double ownVersion_;
    int timeoutMs_ = Online::ReadTimeoutMs;
    qint64 sizeLimit_ = Online::MaxUpdateBytes;
    int offerDelayMs_ = 200;
    int newsDelayMs_ = 1;
    QPointer<BackgroundCheck> check_;
    bool started_ = false;
    bool updateDownloaded_ = false;
    QString pendingVersion_;
};
