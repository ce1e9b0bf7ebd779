/*
 * Runs the update check as two server requests and delivers its results from a worker thread.
 * runCheck() asks for the version list first and then the news date. BackgroundCheck runs it once
 * on a QThread, with a ServerClient made on that thread, and emits what it finds back to the
 * thread that called start().
 */
#include "online/updatecheck.h"

#include "online/replies.h"
#include "online/serverclient.h"

namespace Online {

CheckResult runCheck(ServerClient &client, double ownVersion)
{
    CheckResult result;
    // A failed version request is handed to newerVersion() unchecked.
    result.newerVersion = newerVersion(client.versionList(), ownVersion);
    const QString reply = client.newsDateReply();
    // Only the news reply is screened for the NetworkError text.
    if (reply != NetworkError)
        result.newsDate = newsDate(reply);
    return result;
}

} // namespace Online

BackgroundCheck::BackgroundCheck(QUrl base, double ownVersion, int timeoutMs, QObject *parent)
    : QObject(parent), base_(std::move(base)), own_(ownVersion), timeoutMs_(timeoutMs)
{
}

BackgroundCheck::~BackgroundCheck()
{
    if (thread_) {
        // A check still waiting on the network must not outlive its receiver.
        thread_->requestInterruption();
        thread_->quit();
        // Blocks until the thread function has returned.
        thread_->wait();
    }
}

void BackgroundCheck::start()
{
    if (thread_)
        return;
    // Copies are captured so the worker reads no members of this object; it only uses the object
    // to emit signals.
    const QUrl base = base_;
    const double own = own_;
    const int timeout = timeoutMs_;
    thread_ = QThread::create([this, base, own, timeout] {
        // Made on the worker thread, which then owns the client's network access object.
        ServerClient client(base, timeout);
        const Online::CheckResult r = Online::runCheck(client, own);
        // Queued: the signals arrive on the starting thread.
        if (!r.newerVersion.isEmpty())
            emit newerVersionFound(r.newerVersion);
        if (!r.newsDate.isEmpty())
            emit newsDateFound(r.newsDate);
    });
    // Parented to this object, so the thread object is deleted with it, after the destructor has
    // waited.
    thread_->setParent(this);
    connect(thread_, &QThread::finished, this, &BackgroundCheck::finished);
    // thread_ stays set after the thread ends, so later start() calls return early and the check
    // runs once per object.
    thread_->start(QThread::IdlePriority);
}

bool BackgroundCheck::isRunning() const
{
    return thread_ && thread_->isRunning();
}

bool BackgroundCheck::wait(int ms)
{
    return !thread_ || thread_->wait(QDeadlineTimer(ms));
}
