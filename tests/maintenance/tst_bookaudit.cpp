// The book check against files damaged byte by byte: whatever SQLite's
// integrity check of the whole file reports, the check reports too.
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include "maintenance/bookaudit.h"
#include "store/files.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"
#include "vouchers/postingengine.h"
#include "vouchers/reversalengine.h"
#include "vouchers/voucherfixture.h"
#include "vouchers/vouchernumbers.h"

using namespace VoucherFixture;

namespace {
// A read-only look at the book as SQLite alone sees it.
class Look {
public:
    explicit Look(const QString &path) { BookAudit::openReadOnly(name_, path, nullptr); }
    ~Look()
    {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    QStringList lines(const QString &sql)
    {
        QStringList out;
        QSqlQuery q(QSqlDatabase::database(name_, false));
        if (!q.exec(sql))
            return {QStringLiteral("error")};
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    QString value(const QString &sql) { return lines(sql).value(0); }

private:
    QString name_ = QStringLiteral("look");
};

// Rewrites the first copy of from inside a page with to (same length).
bool patchPage(const QString &path, int page, const QByteArray &from, const QByteArray &to)
{
    int size = 0;
    {
        Look l(path);
        size = l.value(QStringLiteral("pragma page_size")).toInt();
    }
    QFile f(path);
    if (size <= 0 || from.size() != to.size() || !f.open(QIODevice::ReadWrite))
        return false;
    f.seek(qint64(page - 1) * size);
    QByteArray bytes = f.read(size);
    const qsizetype at = bytes.indexOf(from);
    if (at < 0)
        return false;
    f.seek(qint64(page - 1) * size + at);
    return f.write(to) == to.size();
}
} // namespace

class TestBookAudit : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBook> book;
    QString path;

    int rootOf(const QString &name)
    {
        Look l(path);
        return l.value(QStringLiteral("select rootpage from sqlite_schema where name='%1'").arg(name))
            .toInt();
    }

private slots:
    // Six receipts from two partners in cash: rows in the vouchers, the
    // journal, the cash journal and the partner ledger.
    void init()
    {
        book = std::make_unique<TestBook>();
        Database &db = book->db();
        setBalances(db, "1000", "500");
        const QString a = addPartner(db, QStringLiteral("华南商行"));
        const QString b = addPartner(db, QStringLiteral("北方五金"));
        FakeDialogs dialogs;
        const QDate day(2026, 3, 2);
        PostingEngine engine(db, dialogs, day);
        for (int i = 0; i < 6; ++i) {
            const bool first = i % 2 == 0;
            const Voucher v =
                withPartner(VoucherKind::Income, day, VoucherNumbers::next(db, QStringLiteral("QT"), day),
                            first ? QStringLiteral("华南商行") : QStringLiteral("北方五金"), first ? a : b,
                            QStringLiteral("现金"), QStringLiteral("100"), {{"销售收入", 40, "100"}});
            QCOMPARE(engine.post(v).outcome, OkOutcome::Posted);
        }
        // Free pages for the free list.
        if (!TestBook::onPostgres())
            db.execScript(
                QStringLiteral("create table scratch(x); insert into scratch values(zeroblob(20000));"
                               " drop table scratch;"));
        book->dm().disconnect();
        path = QDir(book->folder()).filePath(Files::MainBook);
    }

    void cleanup() { book.reset(); }

    // A change made behind the check's back, on whichever engine holds the book.
    void change(const QString &sql, const QVariantList &params = {})
    {
        QVERIFY(book->dm().connect());
        book->db().exec(sql, params);
        book->dm().disconnect();
    }

    // Every kind, the longest grid, transfers that move no journal and
    // reversals: each voucher's lines match its journal rows.
    void soundGridsOfEveryKindPass()
    {
        QVERIFY(book->dm().connect());
        Database &db = book->db();
        addAccount(db, QStringLiteral("门店现金"), 24);
        addAccount(db, QStringLiteral("分店现金"), 24);
        const QDate day(2026, 3, 2);
        FakeDialogs dialogs;
        PostingEngine engine(db, dialogs, day);
        Voucher many = lines(VoucherKind::CashExpense, day, QStringLiteral("XF1"), {});
        for (int i = 0; i < VoucherRowCount; ++i)
            many.lines[i] = VoucherLine{QStringLiteral("房租"), QStringLiteral("50"), QString::number(i + 1),
                                        QStringLiteral("第%1笔").arg(i + 1)};
        const QString partner = addPartner(db, QStringLiteral("西城物业"));
        const Voucher vouchers[] = {
            many,
            withPartner(VoucherKind::PartnerPayment, day, QStringLiteral("YF1"), QStringLiteral("西城物业"),
                        partner, QStringLiteral("银行存款"), QStringLiteral("30"),
                        {{"房租", 50, "20"}, {"水电费", 51, "10.5"}}),
            transfer(
                day, QStringLiteral("TX1"),
                {{"现金", "银行存款", "100"}, {"银行存款", "现金", "40.5"}, {"门店现金", "分店现金", "7"}}),
            transfer(day, QStringLiteral("TX2"), {{"门店现金", "分店现金", "7"}}),
        };
        QList<qint64> keys;
        for (const Voucher &v : vouchers) {
            const OkResult r = engine.post(v);
            QVERIFY2(r.outcome == OkOutcome::Posted, qPrintable(dialogs.lastMessage()));
            keys << r.postedKey;
        }
        for (qint64 key : {keys[0], keys[2], qint64(1)})
            QVERIFY2(ReversalEngine(db, dialogs, day).reverse(key) > 0, qPrintable(dialogs.lastMessage()));
        book->dm().disconnect();
        const BookAudit::Report r = BookAudit::run(book->folder());
        QVERIFY2(r.ok(), qPrintable(r.findings.isEmpty() ? r.error : r.findings.first().line()));
    }

    // A grid broken by hand, as a mark inside a cell once broke it.
    void brokenGridIsReported_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("finding");
        QTest::newRow("a remark split by the line mark")
            << "销售收入↑100↑发票↓第二张↓"
            << "单据 QT20260302001（收入单）的明细解析出 2 行，但流水帐中有 1 行记录";
        QTest::newRow("a remark cut by the field mark")
            << "销售收入↑100↑发票↑第二张↓"
            << "单据 QT20260302001（收入单）的明细第 1 行有 4 个栏目，应为 3 个";
        QTest::newRow("an amount that is no number")
            << "销售收入↑一百↑↓"
            << "单据 QT20260302001（收入单）的明细第 1 行的金额“一百”不是数字";
        QTest::newRow("an amount changed")
            << "销售收入↑90↑↓"
            << "单据 QT20260302001（收入单）的明细金额合计 90.00 与流水帐中的合计 100.00 不符";
        QTest::newRow("a line lost")
            << ""
            << "单据 QT20260302001（收入单）的明细解析出 0 行，但流水帐中有 1 行记录";
    }
    void brokenGridIsReported()
    {
        QFETCH(QString, grid);
        QFETCH(QString, finding);
        change(QStringLiteral("update customer_lc set d_data=? where 单据编号='QT20260302001'"), {grid});
        const BookAudit::Report r = BookAudit::run(book->folder());
        QVERIFY(r.opened);
        QCOMPARE(r.findings.size(), 1);
        QVERIFY2(r.findings.first().what.startsWith(finding), qPrintable(r.findings.first().line()));
        QVERIFY(r.findings.first().where.contains(QStringLiteral("customer_lc 表")));
    }

    void aSoundBookPasses()
    {
        QList<int> seen;
        const BookAudit::Report r = BookAudit::run(book->folder(), [&](int p) {
            QCOMPARE(QThread::currentThread(), thread());
            seen << p;
        });
        QVERIFY2(r.ok(), qPrintable(r.findings.isEmpty() ? r.error : r.findings.first().line()));
        QVERIFY(seen.size() >= 2);
        QCOMPARE(seen.first(), 0);
        QCOMPARE(seen.last(), 100);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        // The file checks are only for a file, and the user is told so.
        QCOMPARE(r.note.contains(QStringLiteral("只适用于SQLite帐本")), TestBook::onPostgres());
    }

    // A journal amount half a fen off: summed in fen, the half goes away
    // from zero on both engines, as the balance was kept.
    void halfAFenRoundsAwayFromZero_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<bool>("holds");
        QTest::newRow("rounded up") << "1600.13" << true;
        QTest::newRow("rounded to even") << "1600.12" << false;
    }
    void halfAFenRoundsAwayFromZero()
    {
        QFETCH(QString, cash);
        QFETCH(bool, holds);
        change(QStringLiteral("update customer_lsz_xj set 金额=100.125 where 单据编号='QT20260302001'"));
        change(QStringLiteral("update setting set restr=? where setname='yecash'"), {cash});
        const BookAudit::Report r = BookAudit::run(book->folder());
        QVERIFY(r.opened);
        if (holds) {
            QVERIFY2(r.ok(), qPrintable(r.findings.value(0).line()));
        } else {
            QCOMPARE(r.findings.size(), 1);
            QVERIFY2(r.findings.first().what.startsWith(QStringLiteral("现金余额 yecash=1600.12")),
                     qPrintable(r.findings.first().line()));
        }
    }

    // Each damage is one only part of the check sees: an index entry or a
    // row no longer matching (the per-table part), pages lost from the free
    // list (the whole-file part), a page header broken (both).
    void damageIsReported_data()
    {
        QTest::addColumn<QString>("object"); // whose page is damaged; empty: the file header
        QTest::addColumn<bool>("quickSees"); // whether the quick check alone sees it
        QTest::newRow("index entry") << "ix_wlfx_no" << false;
        QTest::newRow("table row") << "customer_lsz_wlfx" << false;
        QTest::newRow("free list") << "" << true;
        QTest::newRow("index page header") << "ix_xj_no" << true;
    }

    void damageIsReported()
    {
        SKIP_ON_POSTGRES("damage to the book file");
        QFETCH(QString, object);
        QFETCH(bool, quickSees);
        const QString number = QStringLiteral("QT20260302001");
        if (object.isEmpty()) {
            QVERIFY(Look(path).value(QStringLiteral("pragma freelist_count")).toInt() > 0);
            // The free list's first page and length, forgotten.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(32);
            f.write(QByteArray(8, '\0'));
        } else if (object == u"ix_xj_no") {
            QFile f(path);
            const int size = Look(path).value(QStringLiteral("pragma page_size")).toInt();
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(qint64(rootOf(object) - 1) * size + 3);
            f.write(QByteArray(2, '\x7f')); // the cell count
        } else {
            QVERIFY(patchPage(path, rootOf(object), number.toLatin1(), QByteArrayLiteral("QT20260302009")));
        }

        QStringList whole;
        {
            Look l(path);
            whole = l.lines(QStringLiteral("pragma integrity_check"));
            QCOMPARE(l.lines(QStringLiteral("pragma quick_check")) != QStringList{QStringLiteral("ok")},
                     quickSees);
        }
        QVERIFY(whole != QStringList{QStringLiteral("ok")});

        const BookAudit::Report r = BookAudit::run(book->folder());
        QVERIFY(r.opened);
        QStringList reported;
        for (const BookAudit::Finding &f : r.findings) {
            // Rules read on a damaged file would only mislead.
            QCOMPARE(f.book, Files::MainBook);
            QVERIFY2(f.what.startsWith(QStringLiteral("数据库结构损坏：")), qPrintable(f.line()));
            reported << f.what.mid(8);
        }
        for (const QString &line : whole)
            QVERIFY2(reported.contains(line), qPrintable(line + u'\n' + reported.join(u'\n')));
        QCOMPARE(reported.size(), QSet<QString>(reported.begin(), reported.end()).size());

        // The same lines in the same order every time.
        const BookAudit::Report again = BookAudit::run(book->folder());
        QCOMPARE(again.findings.size(), r.findings.size());
        for (int i = 0; i < r.findings.size(); ++i)
            QCOMPARE(again.findings[i].line(), r.findings[i].line());
    }
};

QTEST_GUILESS_MAIN(TestBookAudit)
#include "tst_bookaudit.moc"
