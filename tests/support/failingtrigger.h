#pragma once

#include <QString>

#include "store/database.h"
#include "store/dialect.h"

// A trigger that makes a write fail midway, on either engine: the test's way
// to see that an all-or-nothing write leaves the book as it was.
//   timing: "before insert", "before update of 金额", "after delete", ...
//   when:   an optional condition on new./old. ("new.kjkm='支出'")
// The write fails with the trigger's name as its message.
inline void failingTrigger(Database &db, const QString &name, const QString &timing, const QString &table,
                           const QString &when = {})
{
    if (db.engine() == Engine::Postgres) {
        db.exec(QStringLiteral("create or replace function %1_raise() returns trigger language plpgsql as "
                               "$f$ begin raise exception '%1'; end $f$")
                    .arg(name));
        db.exec(QStringLiteral("create trigger %1 %2 on %3 for each row %4 execute function %1_raise()")
                    .arg(name, timing, table,
                         when.isEmpty() ? QString() : QStringLiteral("when (%1)").arg(when)));
        return;
    }
    db.exec(QStringLiteral("create trigger %1 %2 on %3 %4 begin select raise(abort, '%1'); end")
                .arg(name, timing, table, when.isEmpty() ? QString() : QStringLiteral("when %1").arg(when)));
}

inline void dropTrigger(Database &db, const QString &name, const QString &table)
{
    if (db.engine() == Engine::Postgres)
        db.exec(QStringLiteral("drop trigger if exists %1 on %2").arg(name, table));
    else
        db.exec(QStringLiteral("drop trigger if exists %1").arg(name));
}
