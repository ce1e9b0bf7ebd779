// A month-end close at one desk while four others post into the month and
// after it. The close holds postings off while it runs; it sees the book as
// the postings before it left it, and none dated in the month gets in
// after it. Every posting a desk reported is in the book, once.
#include <QProcess>
#include <QTest>

#include "audit/audit.h"
#include "deskvoucher.h"
#include "closing/closeviewer.h"
#include "common/amounts.h"
#include "closing/monthclose.h"
#include "desks/desks.h"
#include "maintenance/bookaudit.h"
#include "store/database.h"
#include "store/dates.h"
#include "store/settings.h"
#include "support/fakedialogs.h"
#include "support/testbook.h"

namespace {
constexpr int DeskCount = 4;
constexpr int AfterClose = 40; // postings each desk makes once the month is closed
const qint64 OpeningFen = 1000000000;
const QDate MonthStart(2026, 3, 1);
const QDate MonthEnd(2026, 3, 31);

struct Posting {
    QString number;
    QDate date;
    qint64 fen = 0;
};

// The figure of a statement row, by its label.
qint64 figure(const StatementTable &table, const QString &label, int column)
{
    for (const QStringList &row : table.rows)
        if (row.value(0).trimmed() == label)
            return Amounts::parseEntered(row.value(column)).value_or(Money::fromFen(-1)).fen();
    return -1;
}
} // namespace

class TestCloseAmongDesks : public QObject {
    Q_OBJECT
private slots:
    void closeWhileFourDesksPost()
    {
        TestBook book;
        Database &db = book.db();
        const QString partner = prepareDeskBook(db);
        Settings s(db);
        s.setDate(QStringLiteral("opendate"), MonthStart);

        // This desk closes; its hold counts only while it is in the list.
        Desks::ensureSchema(db);
        QString refusal;
        const auto self = Desks::begin(db,
                                       {0,
                                        QStringLiteral("qorvu"),
                                        QStringLiteral("超级管理员"),
                                        QStringLiteral("结算电脑"),
                                        QStringLiteral("dunvell"),
                                        {},
                                        {}},
                                       QDateTime::currentDateTimeUtc(), &refusal);
        QVERIFY2(self, qPrintable(refusal));

        QList<QProcess *> desks;
        QList<QString> output;
        for (int i = 0; i < DeskCount; ++i) {
            auto *p = new QProcess(this);
            p->start(QStringLiteral(DESKWORKER),
                     {book.folder(), QString::number(i), QString::number(AfterClose), partner,
                      Dates::toText(MonthEnd)});
            desks << p;
            output << QString();
        }
        auto seen = [&](const QString &line) {
            bool found = false;
            for (int i = 0; i < desks.size(); ++i) {
                output[i] += QString::fromUtf8(desks[i]->readAllStandardOutput());
                found =
                    found || output[i].contains(u'\n' + line + u'\n') || output[i].startsWith(line + u'\n');
            }
            return found;
        };
        auto count = [&] {
            return db.selectOne(QStringLiteral("select count(*) as n from customer_lc"))
                .integer(QStringLiteral("n"));
        };

        // The desks are posting into the month; the close takes the book.
        QTRY_VERIFY_WITH_TIMEOUT(count() >= 20, 120000);
        QCOMPARE(Desks::take(db, *self, QStringLiteral("月结"), QDateTime::currentDateTimeUtc()),
                 std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(seen(QStringLiteral("held")), 120000);
        FakeDialogs dialogs;
        MonthClose close(db, dialogs);
        const MonthClose::Result closed =
            close.run({QStringLiteral("三月"), Dates::toText(MonthEnd), MonthStart, QStringLiteral("9527")});
        Desks::release(db, *self);
        QVERIFY2(closed.done, qPrintable(dialogs.messages.join(u'\n')));

        QList<Posting> posted;
        for (int i = 0; i < desks.size(); ++i) {
            QProcess *p = desks[i];
            // One that ended while the test waited above is finished already.
            QVERIFY(p->state() == QProcess::NotRunning || p->waitForFinished(240000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            output[i] += QString::fromUtf8(p->readAllStandardOutput());
            const QStringList lines = output[i].split(u'\n');
            // Every desk found the month closed; none saw a retry.
            QVERIFY(lines.contains(QStringLiteral("closed")));
            QVERIFY(lines.contains(QStringLiteral("retries 0")));
            for (const QString &line : lines) {
                const QStringList w = line.split(u' ');
                if (w[0] == u"posted")
                    posted.append({w.value(1), Dates::readStored(w.value(2)), w.value(3).toLongLong()});
            }
        }

        // The book holds exactly the reported postings.
        QStringList reported, inBook;
        for (const Posting &p : posted)
            reported << p.number + u' ' + Dates::toText(p.date);
        db.forEach(QStringLiteral("select 单据编号, 日期 from customer_lc"), {}, [&](const QSqlQuery &q) {
            inBook << q.value(0).toString() + u' ' + q.value(1).toString();
        });
        reported.sort();
        inBook.sort();
        QCOMPARE(inBook, reported);

        // In the operation log every posting into the month comes before
        // the close, every one after it after.
        QHash<QString, qint64> logged;
        qint64 closeEntry = 0;
        db.forEach(QStringLiteral("select 编号, kind, object from customer_czrz order by 编号"), {},
                   [&](const QSqlQuery &q) {
                       if (q.value(1).toString() == Audit::Kind::MonthClose)
                           closeEntry = q.value(0).toLongLong();
                       else if (q.value(1).toString() == Audit::Kind::Posting)
                           logged.insert(q.value(2).toString(), q.value(0).toLongLong());
                   });
        QVERIFY(closeEntry > 0);
        qint64 income = 0, expense = 0;
        int inMonth = 0, afterMonth = 0;
        for (const Posting &p : posted) {
            QVERIFY2(logged.contains(p.number), qPrintable(p.number));
            if (p.date <= MonthEnd) {
                QVERIFY2(logged.value(p.number) < closeEntry, qPrintable(p.number));
                (p.number.startsWith(u"QT") ? income : expense) += p.fen;
                ++inMonth;
            } else {
                QVERIFY2(logged.value(p.number) > closeEntry, qPrintable(p.number));
                ++afterMonth;
            }
        }
        qInfo("%d postings before the close, %d after", inMonth, afterMonth);
        QVERIFY(inMonth >= 20);
        QCOMPARE(afterMonth, DeskCount * AfterClose);

        // The close's statements are the month's postings, no more, no less.
        const QList<CloseViewer::Close> closes = CloseViewer::closes(db, CloseViewer::years(db).value(0));
        QCOMPARE(closes.size(), 1);
        const StatementTable profitLoss = CloseViewer::profitLoss(closes[0]);
        QCOMPARE(figure(profitLoss, QStringLiteral("【 收入类 】"), 1), income);
        QCOMPARE(figure(profitLoss, QStringLiteral("【 支出类 】"), 1), expense);
        const StatementTable assets = CloseViewer::assets(closes[0]);
        QCOMPARE(figure(assets, QStringLiteral("现金"), 1), OpeningFen + income - expense);

        QVERIFY(Audit::check(db).whole());
        book.dm().disconnect();
        const BookAudit::Report report = BookAudit::run(book.folder());
        QStringList findings;
        for (const BookAudit::Finding &f : report.findings)
            findings << f.line();
        QVERIFY2(report.ok(), qPrintable(report.error + findings.join(u'\n')));
    }
};

QTEST_MAIN(TestCloseAmongDesks)
#include "tst_closeamongdesks.moc"
