// Work that runs alone and a close's hold, as the main window's entries use
// them: another desk on the book is named, and postings wait for a close.
#include <QSysInfo>
#include <QTest>

#include "app/deskwiring.h"
#include "desks/deskpresence.h"
#include "desks/desks.h"
#include "store/database.h"
#include "support/bookcontext.h"
#include "vouchers/postingengine.h"
#include "../vouchers/voucherfixture.h"

namespace {
QDateTime now()
{
    return QDateTime::currentDateTimeUtc();
}

qint64 otherDesk(Database &db, const QString &name)
{
    Desks::ensureSchema(db);
    QString refusal;
    return *Desks::begin(
        db, {0, QStringLiteral("0002"), name, QStringLiteral("财务电脑"), QStringLiteral("dunvell")}, now(),
        &refusal);
}

Voucher expense(const QString &number)
{
    Voucher v =
        VoucherFixture::lines(VoucherKind::CashExpense, QDate::currentDate(), number, {{"房租", 50, "10"}});
    v.handler = QStringLiteral("qorvu-超级管理员");
    return v;
}
} // namespace

class TestDeskWiring : public QObject {
    Q_OBJECT
private slots:
    void workAloneOnlyWhenAlone()
    {
        BookContext b;
        QVERIFY(aloneOnTheBook(b.ctx, QStringLiteral("系统重建")));
        QVERIFY(b.dialogs.messages.isEmpty());
        otherDesk(b.book.db(), QStringLiteral("李四"));
        QVERIFY(!aloneOnTheBook(b.ctx, QStringLiteral("系统重建")));
        QCOMPARE(b.dialogs.lastMessage(),
                 QStringLiteral("李四在财务电脑上登录中…\n系统重建只能在其他电脑都退出后进行。"));
    }

    // While a close holds the book, another desk's posting is refused whole
    // and says why; once the close is over it goes through.
    void aCloseHoldsPostingsOffAtOtherDesks()
    {
        BookContext b;
        VoucherFixture::setBalances(b.book.db(), "500", "0");
        Database &db = b.book.db();
        const qint64 li = otherDesk(db, QStringLiteral("李四"));
        QString refusal;
        b.state.deskId = *Desks::begin(db,
                                       {0, QStringLiteral("0001"), QStringLiteral("张三"),
                                        QStringLiteral("前台电脑"), QStringLiteral("dunvell")},
                                       now(), &refusal);
        const qint64 vouchersBefore = db.selectOne("select count(*) as n from customer_lc").integer("n");
        {
            const PostingHold hold(b.ctx, QStringLiteral("月结"));
            QVERIFY(hold.taken());
            FakeDialogs elsewhere;
            QCOMPARE(PostingEngine(db, elsewhere, QDate::currentDate()).post(expense("XF1")).outcome,
                     OkOutcome::Stopped);
            QCOMPARE(elsewhere.lastMessage(),
                     QStringLiteral("张三在前台电脑上正在月结，这段时间不能过帐，请稍后再试。"));
            QCOMPARE(db.selectOne("select count(*) as n from customer_lc").integer("n"), vouchersBefore);
            // A second close elsewhere is refused too.
            QCOMPARE(Desks::take(db, li, QStringLiteral("年结"), now()).value_or(QString()),
                     QStringLiteral("张三在前台电脑上正在月结，请稍后再试。"));
        }
        FakeDialogs elsewhere;
        QCOMPARE(PostingEngine(db, elsewhere, QDate::currentDate()).post(expense("XF2")).outcome,
                 OkOutcome::Posted);
    }

    void aHoldElsewhereRefusesAClose()
    {
        BookContext b;
        const qint64 li = otherDesk(b.book.db(), QStringLiteral("李四"));
        QVERIFY(!Desks::take(b.book.db(), li, QStringLiteral("月结"), now()));
        const PostingHold hold(b.ctx, QStringLiteral("年结"));
        QVERIFY(!hold.taken());
        QCOMPARE(b.dialogs.lastMessage(), QStringLiteral("李四在财务电脑上正在月结，请稍后再试。"));
    }

    // The program's own entry: registered, refused a second time for the
    // same user on this computer, gone when it ends.
    void presenceComesAndGoes()
    {
        BookContext b;
        Database &db = b.book.db();
        auto book = [&db]() -> Database * { return &db; };
        {
            DeskPresence first(book, &now);
            QVERIFY(!first.begin(QStringLiteral("0001"), QStringLiteral("张三")));
            QVERIFY(first.id() != 0);
            DeskPresence second(book, &now);
            const auto again = second.begin(QStringLiteral("0001"), QStringLiteral("张三"));
            if (TestBook::onPostgres()) {
                QCOMPARE(again.value_or(QString()),
                         QStringLiteral("张三已在%1上登录，同一用户在同一台电脑上只能登录一次。"
                                        "（程序若是异常退出的，请一分半钟后再试。）")
                             .arg(QSysInfo::machineHostName()));
            } else {
                // A file book's own lock keeps a second program out: this is a
                // crashed run's entry, taken over.
                QVERIFY(!again);
                QCOMPARE(Desks::others(db, 0, now()).size(), 1);
            }
            QVERIFY(!second.begin(QStringLiteral("0002"), QStringLiteral("李四")));
            // The taken-over entry was the second's, and it left it for 李四.
            QCOMPARE(Desks::others(db, 0, now()).size(), TestBook::onPostgres() ? 2 : 1);
        }
        QCOMPARE(Desks::others(db, 0, now()).size(), 0);
    }
};

QTEST_MAIN(TestDeskWiring)
#include "tst_deskwiring.moc"
