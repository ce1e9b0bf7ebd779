#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

class Database;
struct AppContext;

// Tells when the book changed, at this desk or another: every change leaves
// an entry in the operation log, so the newest entry's number is the book's
// stamp. Polled, because a desk hears nothing of another's commits.
class ChangeWatch : public QObject {
    Q_OBJECT
public:
    // stamp: the book's stamp now, or nothing while the book is closed.
    using Stamp = std::function<std::optional<qint64>()>;
    // intervalMs <= 0: no timer, only check() looks.
    explicit ChangeWatch(Stamp stamp, int intervalMs = 5000, QObject *parent = nullptr);

    // The newest operation log entry's number; 0 for an empty log.
    static qint64 stampOf(const Database &db);
    // The stamp of the context's book; nothing while it is closed, busy or
    // lost, so that a timer's look never throws.
    static Stamp bookStamp(const AppContext &ctx);

    // Reads the stamp now; emits changed() when it moved since the last look.
    void check();
    // What changed until now is known: only later changes are told.
    void rebase();

signals:
    void changed();

private:
    Stamp stamp_;
    std::optional<qint64> last_;
    QTimer timer_;
};
