// One desk of the concurrency test: posts, reverses and saves drafts on the
// book its data folder names, as fast as it can, and prints what it did:
//   deskworker <folder> <desk number> <operations> <partner id>
// Output: one line per posted voucher "posted <number>", per reversal
// "reversed <number>", per draft "draft <key>", then "retries <n>".
#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

#include "common/dialogs.h"
#include "store/datamodule.h"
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
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    const QString partner = QString::fromLocal8Bit(argv[4]);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int desk = QByteArray(argv[2]).toInt();
    const int operations = QByteArray(argv[3]).toInt();
    DataModule dm(folder);
    QString error;
    if (!dm.connect(&error)) {
        std::fprintf(stderr, "connect: %s\n", qPrintable(error));
        return 1;
    }
    Database &db = dm.db();
    QRandomGenerator rng(1000 + desk);
    const QDate day = QDate::currentDate();
    Yes dialogs;
    QStringList mine;
    int retries = 0;
    for (int i = 0; i < operations; ++i) {
        const int roll = rng.bounded(10);
        if (roll < 2 && !mine.isEmpty()) {
            const QString number = mine.takeAt(rng.bounded(int(mine.size())));
            const auto key =
                db.selectOne(QStringLiteral("select 编号 from customer_lc where 单据编号=?"), {number})
                    .integer(QStringLiteral("编号"));
            if (ReversalEngine(db, dialogs, day).reverse(key) == 0) {
                std::fprintf(stderr, "reversal refused: %s\n", qPrintable(dialogs.last));
                return 1;
            }
            std::printf("reversed %s\n", qPrintable(number));
            continue;
        }
        Voucher v;
        v.kind = roll % 2 ? VoucherKind::CashExpense : VoucherKind::Income;
        v.date = day;
        v.handler = QStringLiteral("qorvu-超级管理员");
        const QString amount = QString::number(rng.bounded(1, 100000) / 100.0, 'f', 2);
        if (v.kind == VoucherKind::Income) {
            v.partnerId = partner;
            v.partnerName = QStringLiteral("甲公司");
            v.account = QStringLiteral("现金");
            v.paidAmount = amount;
            v.lines[0] = VoucherLine{QStringLiteral("销售收入"), QStringLiteral("40"), amount, {}};
        } else {
            v.lines[0] = VoucherLine{QStringLiteral("房租"), QStringLiteral("50"), amount, {}};
        }
        if (roll == 9) {
            const qint64 key = DraftStore(db).save(v, std::nullopt);
            std::printf("draft %lld\n", static_cast<long long>(key));
            continue;
        }
        // Another desk may take the number between the look and the posting:
        // the next one is taken then.
        for (;;) {
            v.number = VoucherNumbers::next(
                db, v.kind == VoucherKind::Income ? QStringLiteral("QT") : QStringLiteral("XF"), day);
            const OkResult r = PostingEngine(db, dialogs, day, 100000).post(v);
            if (r.outcome == OkOutcome::Posted)
                break;
            if (dialogs.last != PostingEngine::NumberTaken) {
                std::fprintf(stderr, "posting refused: %s\n", qPrintable(dialogs.last));
                return 1;
            }
            ++retries;
        }
        mine << v.number;
        std::printf("posted %s\n", qPrintable(v.number));
    }
    std::printf("retries %d\n", retries);
    return 0;
}
