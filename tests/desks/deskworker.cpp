// One desk of the concurrency tests: posts, reverses and saves drafts on the
// book its data folder names, as fast as it can, and prints what it did:
//   deskworker <folder> <desk number> <operations> <partner id> [<last day of a month being closed>]
// Output: one line per posted voucher "posted <number> <date> <fen>", per
// reversal "reversed <number>", per draft "draft <key>", then
// "renumbered <n>" (generated numbers another desk took first, replaced
// unseen) and "retries <n>" (refusals the user would have seen).
// With a month being closed it only posts: dated on its last day until the
// month is closed ("closed" for each refusal of the closed date), then on
// the next day for <operations> more postings, trying the closed day again
// now and then; "held" for each posting refused while another desk holds
// the book for the close.
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

#include "common/dialogs.h"
#include "desks/deskvoucher.h"
#include "store/dates.h"
#include "store/datamodule.h"
#include "vouchers/closedperiod.h"
#include "vouchers/draftstore.h"
#include "vouchers/postingengine.h"
#include "vouchers/reversalengine.h"
#include "vouchers/vouchernumbers.h"

namespace {
class Yes : public Dialogs {
public:
    void message(const QString &text) override { last = text; }
    bool confirm(const QStringList &) override { return true; }
    int threeAsk(const ThreeAskPrompt &) override { return First; }
    bool nameAndRemark(QString &, QString &, const QString &) override { return false; }
    QString last;
};

// The refusal of a posting while another desk holds the book for a close.
bool heldForClose(const QString &message)
{
    return message.endsWith(QStringLiteral("这段时间不能过帐，请稍后再试。"));
}

struct Desk {
    Desk(Database &d, const QString &p, int seed) : db(d), partner(p), rng(seed) {}
    Database &db;
    QString partner;
    QRandomGenerator rng;
    Yes dialogs;
    int renumbered = 0;
    int retries = 0;

    Voucher voucher(const QDate &day, bool income)
    {
        Voucher v = deskVoucher(rng, day, income, partner);
        // As a voucher window shows it: the next free number, generated.
        v.number = VoucherNumbers::next(db, VoucherKinds::prefix(v.kind), day);
        v.numberGenerated = true;
        return v;
    }

    // Posts; the result, with the refusal in dialogs.last when stopped.
    OkResult post(const Voucher &v)
    {
        dialogs.last.clear();
        const OkResult r = PostingEngine(db, dialogs, QDate::currentDate(), 100000).post(v);
        if (r.outcome == OkOutcome::Posted) {
            if (r.renumbered)
                ++renumbered;
            const Money amount = v.kind == VoucherKind::Income ? *Money::parse(v.paidAmount) : v.gridTotal();
            std::printf("posted %s %s %lld\n", qPrintable(r.number), qPrintable(Dates::toText(v.date)),
                        static_cast<long long>(amount.fen()));
        }
        return r;
    }

    [[noreturn]] void fail(const char *what)
    {
        std::fprintf(stderr, "%s: %s\n", what, qPrintable(dialogs.last));
        std::exit(1);
    }
};

int work(Desk &d, int operations)
{
    const QDate day = QDate::currentDate();
    QStringList mine;
    for (int i = 0; i < operations; ++i) {
        const int roll = d.rng.bounded(10);
        if (roll < 2 && !mine.isEmpty()) {
            const QString number = mine.takeAt(d.rng.bounded(int(mine.size())));
            const auto key =
                d.db.selectOne(QStringLiteral("select 编号 from customer_lc where 单据编号=?"), {number})
                    .integer(QStringLiteral("编号"));
            if (ReversalEngine(d.db, d.dialogs, day).reverse(key) == 0)
                d.fail("reversal refused");
            std::printf("reversed %s\n", qPrintable(number));
            continue;
        }
        const Voucher v = d.voucher(day, roll % 2 == 0);
        if (roll == 9) {
            const qint64 key = DraftStore(d.db).save(v, std::nullopt);
            std::printf("draft %lld\n", static_cast<long long>(key));
            continue;
        }
        // A number the user would have to change is a retry they see.
        OkResult r;
        for (r = d.post(v); r.outcome != OkOutcome::Posted && d.dialogs.last == PostingEngine::NumberTaken;
             r = d.post(d.voucher(day, roll % 2 == 0)))
            ++d.retries;
        if (r.outcome != OkOutcome::Posted)
            d.fail("posting refused");
        mine << r.number;
    }
    return 0;
}

int workThroughClose(Desk &d, int operations, const QDate &monthEnd)
{
    constexpr int MostBeforeClose = 100000; // a close that never comes ends the run
    bool closed = false;
    int after = 0;
    for (int i = 0; i < MostBeforeClose && after < operations; ++i) {
        const bool intoClosed = !closed || d.rng.bounded(5) == 0;
        const OkResult r = d.post(d.voucher(intoClosed ? monthEnd : monthEnd.addDays(1), i % 2 == 0));
        if (r.outcome == OkOutcome::Posted) {
            if (closed)
                ++after;
            continue;
        }
        if (d.dialogs.last == ClosedPeriod::DateClosed && intoClosed) {
            std::printf("closed\n");
            closed = true;
        } else if (heldForClose(d.dialogs.last)) {
            std::printf("held\n");
            QThread::msleep(5);
        } else {
            d.fail("posting refused");
        }
    }
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    // The test reads the lines while the desk works.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int desk = QByteArray(argv[2]).toInt();
    const int operations = QByteArray(argv[3]).toInt();
    DataModule dm(folder);
    QString error;
    if (!dm.connect(&error)) {
        std::fprintf(stderr, "connect: %s\n", qPrintable(error));
        return 1;
    }
    Desk d(dm.db(), QString::fromLocal8Bit(argv[4]), 1000 + desk);
    const int result = argc > 5
                           ? workThroughClose(d, operations, Dates::readStored(QString::fromLatin1(argv[5])))
                           : work(d, operations);
    std::printf("renumbered %d\nretries %d\n", d.renumbered, d.retries);
    return result;
}
