#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

#include "desks/desks.h"

class Database;

// This program's place in the list of desks: registered once the book is
// open, kept alive by a beat, removed at logout or when the program ends.
class DeskPresence : public QObject {
    Q_OBJECT
public:
    using Book = std::function<Database *()>; // nothing while the book is closed
    using Clock = std::function<QDateTime()>;
    DeskPresence(Book book, Clock clock, QObject *parent = nullptr);
    ~DeskPresence() override;

    // Registers the desk; the refusal when the same user works on this
    // computer already.
    std::optional<QString> begin(const QString &staffNo, const QString &staffName,
                                 const QString &program = QStringLiteral("dunvell"));
    void end();
    // The desk's id; 0 while not registered.
    qint64 id() const { return id_; }
    QString staffNo() const { return desk_.staffNo; }
    // Shows the desk is alive; called by the timer.
    void beat();

private:
    Book book_;
    Clock clock_;
    Desks::Desk desk_;
    qint64 id_ = 0;
    QTimer timer_;
};
