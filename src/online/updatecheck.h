#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>

class ServerClient;

namespace Online {
struct CheckResult {
    QString newerVersion; // empty: nothing to offer
    QString newsDate;     // empty: no news date
};
// The version list, then the news date. Failures give empty fields.
CheckResult runCheck(ServerClient &client, double ownVersion);
} // namespace Online

// The check on a thread of its own at idle priority, with its own network
// access object. It touches no window and no database; the results come back
// as signals, delivered on the thread that started it.
class BackgroundCheck : public QObject {
    Q_OBJECT
public:
    BackgroundCheck(QUrl base, double ownVersion, int timeoutMs, QObject *parent = nullptr);
    ~BackgroundCheck() override;
    void start();
    bool isRunning() const;
    // Waits for the thread (tests and shutdown).
    bool wait(int ms);

signals:
    void newerVersionFound(const QString &version);
    void newsDateFound(const QString &date);
    void finished();

private:
    QUrl base_;
    double own_;
    int timeoutMs_;
    QThread *thread_ = nullptr;
};
