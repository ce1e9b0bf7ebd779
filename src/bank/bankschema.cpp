#include "bank/bankschema.h"

#include "store/database.h"
#include "context/rights.h"
#include "users/rightsstore.h"

namespace {
const char *const Tables =
    // Statement rows, one per line of a bank statement; amounts in fen,
    // money in positive, out negative. `rq` is the day number of `idate`.
    "CREATE TABLE IF NOT EXISTS customer_yhdzd ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT, zhid TEXT NOT NULL, idate TEXT, rq INTEGER,"
    "  jefen INTEGER NOT NULL, yefen INTEGER, dfmc TEXT, lsh TEXT, zy TEXT,"
    "  zw TEXT NOT NULL, drid INTEGER);"
    "CREATE INDEX IF NOT EXISTS ix_yhdzd_zh ON customer_yhdzd(zhid, rq);"
    "CREATE INDEX IF NOT EXISTS ix_yhdzd_zw ON customer_yhdzd(zhid, zw);"
    // One row per import.
    "CREATE TABLE IF NOT EXISTS customer_yhdz_dr ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT, zhid TEXT, wjm TEXT, bm TEXT, drsj TEXT,"
    "  czy TEXT, hs INTEGER, tg INTEGER);"
    // Column-mapping profiles, remembered per account by the user's name.
    "CREATE TABLE IF NOT EXISTS customer_yhdz_gs ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT, zhid TEXT NOT NULL, mc TEXT NOT NULL, gs TEXT,"
    "  UNIQUE(zhid, mc));"
    // Matches: a statement row with one or more journal rows. A journal row
    // belongs to one match at most.
    "CREATE TABLE IF NOT EXISTS customer_yhdz_pp ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT, dzdid INTEGER NOT NULL, jb TEXT NOT NULL,"
    "  jid INTEGER NOT NULL, lx TEXT, sj TEXT, czy TEXT, UNIQUE(jb, jid));"
    "CREATE INDEX IF NOT EXISTS ix_yhdz_pp_dzd ON customer_yhdz_pp(dzdid);"
    // Reconciliation statements kept as they were made.
    "CREATE TABLE IF NOT EXISTS customer_yhdz_tjb ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT, zhid TEXT, zhmc TEXT, idate TEXT, sj TEXT,"
    "  czy TEXT, qyye INTEGER, yhye INTEGER, qytz INTEGER, yhtz INTEGER, nr TEXT);";
}

void BankSchema::ensure(Database &db)
{
    db.transaction([&] {
        db.execScript(QString::fromUtf8(Tables));
        RightsStore::ensureAddedColumns(db);
    });
}
