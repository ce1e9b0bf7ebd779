/*
 * Checks the home screen's quick search: findVoucher looks in customer_lc by 单据编号, and findPartner
 * looks in customer_wldw by 简称, so that text typed in lower case still matches. Each test fills a
 * fresh TestBook with raw rows and then reads the Outcome of the result together with the ids,
 * kind, hint or message it carries.
 */
#include <QTest>

#include "home/quicksearch.h"
#include "support/testbook.h"

using namespace QuickSearch;

class TestQuickSearch : public QObject {
    Q_OBJECT
private:
    // Inserts a bare voucher row, always with the same date, and returns its new id.
    qint64 addVoucher(TestBook &book, const QString &number, const QString &kind)
    {
        book.db().exec(QStringLiteral("insert into customer_lc(日期, 单据编号, 单据类型) "
                                      "values('2026-12-12', ?, ?)"),
                       {number, kind});
        return book.db().lastInsertId();
    }
    // Inserts a partner whose 简称 is the code typed into the search; in these tests pro "det" is a
    // partner and "class" a group.
    int addPartner(TestBook &book, const QString &code, const QString &parent, const QString &pro)
    {
        book.db().exec(QStringLiteral("insert into customer_wldw(单位名称, 简称, parentid, pro) "
                                      "values('某公司', ?, ?, ?)"),
                       {code, parent, pro});
        return static_cast<int>(book.db().lastInsertId());
    }

private slots:
    void voucherFoundByLowerCaseNumber()
    {
        TestBook book;
        addVoucher(book, QStringLiteral("XF20261211001"), QStringLiteral("现金支出"));
        // Only this id counts as the hit; the later row with the same number must not be the one
        // returned.
        const qint64 first = addVoucher(book, QStringLiteral("YF20261212001"), QStringLiteral("往来支出"));
        // The reversal carries the same number; the first row is opened.
        addVoucher(book, QStringLiteral("YF20261212001"), QStringLiteral("往来支出"));

        const VoucherResult r = findVoucher(book.db(), QStringLiteral("yf20261212001"));
        QCOMPARE(r.outcome, Outcome::Found);
        QCOMPARE(r.kind, QStringLiteral("往来支出"));
        QCOMPARE(r.voucherId, first);
        QVERIFY(r.message.isEmpty());
    }

    void voucherEmptyAndUnknown()
    {
        TestBook book;
        addVoucher(book, QStringLiteral("QT20261212001"), QStringLiteral("收入单"));

        const VoucherResult empty = findVoucher(book.db(), QString());
        QCOMPARE(empty.outcome, Outcome::EmptyField);
        // The hint keeps its two leading and two trailing spaces.
        QCOMPARE(empty.hint, QStringLiteral("  单据编号不能为空  "));

        const VoucherResult unknown = findVoucher(book.db(), QStringLiteral("QT20261212002"));
        QCOMPARE(unknown.outcome, Outcome::NotFound);
        QCOMPARE(unknown.message, QStringLiteral("没有找到对应的单据"));
    }

    void voucherNumberIsNotSqlText()
    {
        TestBook book;
        addVoucher(book, QStringLiteral("QT20261212001"), QStringLiteral("收入单"));
        // The typed text is compared as a plain value: a quoted always-true condition finds
        // nothing, even though a voucher exists.
        const VoucherResult r = findVoucher(book.db(), QStringLiteral("\" OR \"1\"=\"1"));
        QCOMPARE(r.outcome, Outcome::NotFound);
    }

    void partner_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("exact") << "KH001" << true;
        QTest::newRow("lower case") << "kh001" << true;
        QTest::newRow("unknown") << "KH999" << false;
        // A group's code is never offered as a found partner.
        QTest::newRow("a group's code") << "GRP1" << false;
    }
    void partner()
    {
        QFETCH(QString, typed);
        QFETCH(bool, found);
        TestBook book;
        // Both rows hang under parentid 22.
        const int id = addPartner(book, QStringLiteral("KH001"), QStringLiteral("22"), QStringLiteral("det"));
        addPartner(book, QStringLiteral("GRP1"), QStringLiteral("22"), QStringLiteral("class"));

        const PartnerResult r = findPartner(book.db(), typed);
        if (!found) {
            QCOMPARE(r.outcome, Outcome::NotFound);
            QCOMPARE(r.message, QStringLiteral("没有找到相应的往来单位"));
            return;
        }
        QCOMPARE(r.outcome, Outcome::Found);
        QCOMPARE(r.partnerId, id);
        // parentId comes back as the stored text, and groupNodeId as its number.
        QCOMPARE(r.parentId, QStringLiteral("22"));
        QCOMPARE(r.groupNodeId, 22);
    }

    void partnerEmptyHint()
    {
        TestBook book;
        const PartnerResult r = findPartner(book.db(), QString());
        QCOMPARE(r.outcome, Outcome::EmptyField);
        QCOMPARE(r.hint, QStringLiteral("  编号不能为空  "));
    }

    void topLevelPartnerSelectsRoot()
    {
        TestBook book;
        // With the parentid "mother", the group node chosen is RootNodeId.
        const int id =
            addPartner(book, QStringLiteral("TOP1"), QStringLiteral("mother"), QStringLiteral("det"));
        const PartnerResult r = findPartner(book.db(), QStringLiteral("top1"));
        QCOMPARE(r.outcome, Outcome::Found);
        QCOMPARE(r.partnerId, id);
        QCOMPARE(r.groupNodeId, RootNodeId);
    }
};

QTEST_GUILESS_MAIN(TestQuickSearch)
#include "tst_quicksearch.moc"
