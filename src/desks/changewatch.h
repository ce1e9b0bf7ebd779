#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class Database;

// Tells when the book changed, at this desk or another: every change leaves
// an entry in the operation log, so the newest entry's number is the book's
// stamp. Polled, because a desk hears nothing of another's commits.
class ChangeWatch : public QObject {
    Q_OBJECT
public:
    // stamp: the book's stamp now, or nothing while the book is closed.
    using Stamp = std::function<std::optional<qint64>()>;
    explicit ChangeWatch(Stamp stamp, int intervalMs = 5000, QObject *parent = nullptr);

    // The newest operation log entry's number; 0 for an empty log.
    static qint64 stampOf(const Database &db);

    // Reads the stamp now; emits changed() when it moved since the last look.
    void check();

signals:
    void changed();

private:
    Stamp stamp_;
    std::optional<qint64> last_;
    QTimer timer_;
};
