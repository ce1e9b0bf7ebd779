/*
 * Checks bank reconciliation statements built over a small book of vouchers and an imported bank
 * statement. SmallBook prepares the book. Each test calls Reconciliation::make for a cut-off date,
 * then compares the two balances, the four groups of items that only one side has, the adjusted
 * balances and the report table. Later tests post and tick a bank charge, or keep statements and
 * reload them, to show which results change and which stay fixed. groupText turns each group into
 * date|amount|number strings, so a whole group compares in one step.
 */
#include <QTest>

#include "bank/bankschema.h"
#include "bank/matchstore.h"
#include "bank/reconciliation.h"
#include "bankfixture.h"
#include "support/testbook.h"

using namespace BankFixture;

namespace {
// Opening bank 10000; two vouchers the bank also has, one receipt and one
// payment it has not yet; interest and a charge only the bank has.
struct SmallBook {
    TestBook book;
    Database &db = book.db();
    // The order matters. The schema must exist before balances, vouchers and lines are written,
    // and the automatic match runs last so that it sees all four vouchers and all four imported
    // lines.
    SmallBook()
    {
        BankSchema::ensure(db);
        VoucherFixture::setBalances(db, "0", "10000");
        const QString p = VoucherFixture::addPartner(db, "甲公司");
        QVERIFY(income(db, p, 2, "QT001", "5000"));
        QVERIFY(payment(db, p, 5, "YF001", "1200"));
        QVERIFY(income(db, p, 28, "QT002", "800"));
        QVERIFY(payment(db, p, 29, "YF002", "300"));
        StatementStore(db).import(bank(), linesOfShapeA(), "a.csv", "UTF-8", "qorvu");
        // The receipt and payment of the 28th and 29th have no bank line, and T003 and T004 have
        // no voucher, so those four stay unticked, as the first test's groups show.
        MatchStore(db).autoMatch(bank(), 3, "qorvu");
    }
    // Reads shapeA, guesses its column mapping and keeps the line of every mapped row, without
    // filtering rows that carry an error.
    static QList<StatementLine> linesOfShapeA()
    {
        const StatementFile::Parsed p = StatementFile::read(shapeA());
        QList<StatementLine> out;
        for (const MappedRow &r : StatementParsing::apply(p.rows, ColumnMapping::guess(p.rows)))
            out << r.line;
        return out;
    }
};

QStringList groupText(const QList<ReconItem> &items)
{
    QStringList out;
    for (const ReconItem &i : items)
        out << i.date.toString(Qt::ISODate) + u'|' + i.amount.toTwoDecimals() + u'|' + i.number;
    return out;
}
} // namespace

class TestReconciliation : public QObject {
    Q_OBJECT
private slots:
    void everyGroupHasAnItemAndTheBalancesAgree()
    {
        SmallBook b;
        // The journal holds 10000 + 5000 - 1200 + 800 - 300 = 14300. The statement balance
        // 13787.34 is the balance printed on the last bank line, T004.
        const ReconStatement s = Reconciliation::make(b.db, bank(), nov(30));
        QCOMPARE(s.journalBalance.toTwoDecimals(), QStringLiteral("14300.00"));
        QCOMPARE(s.statementBalance.toTwoDecimals(), QStringLiteral("13787.34"));
        QCOMPARE(groupText(s.bankInOnly), QStringList{"2026-11-20|12.34|T003"});
        QCOMPARE(groupText(s.bankOutOnly), QStringList{"2026-11-25|25.00|T004"});
        QCOMPARE(groupText(s.bookInOnly), QStringList{"2026-11-28|800.00|QT002"});
        QCOMPARE(groupText(s.bookOutOnly), QStringList{"2026-11-29|300.00|YF002"});
        // Both sides come to one figure: 14300 + 12.34 - 25 = 14287.34 and 13787.34 + 800 - 300 =
        // 14287.34, so agrees() holds.
        QCOMPARE(s.adjustedJournal().toTwoDecimals(), QStringLiteral("14287.34"));
        QCOMPARE(s.adjustedStatement().toTwoDecimals(), QStringLiteral("14287.34"));
        QVERIFY(s.agrees());

        // Each side's balance comes first, then one heading per group carrying the group total,
        // followed by one row per item, then the adjusted balance. The fifth column carries every
        // amount.
        const ReportTable t = s.table(QStringLiteral("测试公司"));
        QCOMPARE(t.title, QStringLiteral("银行存款余额调节表"));
        QCOMPARE(t.headings.size(), 5);
        QStringList firstColumn, amounts;
        for (const QStringList &r : t.rows) {
            firstColumn << r[0];
            amounts << r[4];
        }
        QCOMPARE(firstColumn, (QStringList{"企业银行存款日记帐余额", "加：银行已收，企业未收", "",
                                           "减：银行已付，企业未付", "", "调节后的存款余额", "银行对帐单余额",
                                           "加：企业已收，银行未收", "", "减：企业已付，银行未付", "",
                                           "调节后的存款余额"}));
        QCOMPARE(amounts, (QStringList{"14300.00", "12.34", "12.34", "25.00", "25.00", "14287.34", "13787.34",
                                       "800.00", "800.00", "300.00", "300.00", "14287.34"}));
        QCOMPARE(t.totals.first().first(), QStringLiteral("调节后余额相符"));
    }

    void anEarlierDayShowsWhatWasOutstandingThen()
    {
        SmallBook b;
        // The payment of the 5th reached the bank on the 6th.
        const ReconStatement s = Reconciliation::make(b.db, bank(), nov(5));
        // By the 5th the journal holds 10000 + 5000 - 1200 = 13800, while the bank has seen only
        // the receipt, giving 15000. YF001 is the one outstanding item, and 15000 - 1200 = 13800.
        QCOMPARE(s.journalBalance.toTwoDecimals(), QStringLiteral("13800.00"));
        QCOMPARE(s.statementBalance.toTwoDecimals(), QStringLiteral("15000.00"));
        QVERIFY(s.bankInOnly.isEmpty());
        QVERIFY(s.bankOutOnly.isEmpty());
        QVERIFY(s.bookInOnly.isEmpty());
        QCOMPARE(groupText(s.bookOutOnly), QStringList{"2026-11-05|1200.00|YF001"});
        QVERIFY(s.agrees());
    }

    void aBankChargeEnteredFromTheStatementMatches()
    {
        SmallBook b;
        QVERIFY(charge(b.db, 30, "XF001", "25"));
        // The charge leaves the bank, not the cash.
        QCOMPARE(VoucherFixture::setting(b.db, "bankmoney"), QStringLiteral("14275.00"));
        QCOMPARE(VoucherFixture::setting(b.db, "yecash"), QStringLiteral("0"));
        QCOMPARE(VoucherFixture::dump(b.db,
                                      "select 客户名称,收支种类,金额,余额,类别,单据编号,realje,softcraft "
                                      "from customer_lsz_bank where 单据编号='XF001'"),
                 QStringList{"-|现金支出|-25|14275|银行存款|XF001|-25|yes"});
        QCOMPARE(VoucherFixture::dump(b.db, "select count(*) from customer_lsz_xj").first(),
                 QStringLiteral("0"));
        // Dated after the last voucher, five days after the bank's line: too far
        // for the automatic run, so the row it was made from takes it.
        MatchStore matches(b.db);
        QCOMPARE(matches.autoMatch(bank(), 3, "qorvu").ticked, 0);
        const qint64 line = b.db.selectOne("select id from customer_yhdzd where lsh='T004'").integer("id");
        QCOMPARE(matches.addVoucher(bank(), line, "XF001", "qorvu"), QString());
        const ReconStatement s = Reconciliation::make(b.db, bank(), nov(30));
        QVERIFY(s.bankOutOnly.isEmpty());
        QCOMPARE(s.journalBalance.toTwoDecimals(), QStringLiteral("14275.00"));
        // Only the bank-in item is left to add on the journal side: 14275 + 12.34 = 14287.34, the
        // same figure as before the charge.
        QCOMPARE(s.adjustedJournal().toTwoDecimals(), QStringLiteral("14287.34"));
        QVERIFY(s.agrees());
    }

    void statementsOfPastDatesAreKept()
    {
        SmallBook b;
        const ReconStatement early = Reconciliation::make(b.db, bank(), nov(5));
        const ReconStatement late = Reconciliation::make(b.db, bank(), nov(30));
        Reconciliation::keep(b.db, early, "qorvu");
        const qint64 lateId = Reconciliation::keep(b.db, late, "qorvu");
        // Later work does not change a kept statement.
        QVERIFY(charge(b.db, 30, "XF001", "25"));
        const qint64 line = b.db.selectOne("select id from customer_yhdzd where lsh='T004'").integer("id");
        QCOMPARE(MatchStore(b.db).addVoucher(bank(), line, "XF001", "qorvu"), QString());
        const auto kept = Reconciliation::kept(b.db, bank());
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.first().date, nov(30));
        QVERIFY(kept.first().agrees);
        const auto again = Reconciliation::keptStatement(b.db, lateId);
        QVERIFY(again);
        // The reloaded statement matches the table made before the charge and still lists T004 as
        // bank-out only, so keeping stores the results as they were.
        QCOMPARE(again->table().toText(), late.table().toText());
        QCOMPARE(groupText(again->bankOutOnly), QStringList{"2026-11-25|25.00|T004"});
    }

    void withoutBalancesTheStatementStartsFromTheOpeningAmount()
    {
        TestBook book;
        Database &db = book.db();
        BankSchema::ensure(db);
        VoucherFixture::setBalances(db, "0", "1000");
        StatementStore(db).import(bank(),
                                  {{nov(3), Money::fromFen(-10000), {}, "", "", ""},
                                   {nov(4), Money::fromFen(2550), {}, "", "", ""}},
                                  "a.csv", "UTF-8", "");
        // With no bank balances to read, the balance is the opening amount plus every line up to
        // the date: 1000 - 100.00 + 25.50 = 925.50.
        QCOMPARE(Reconciliation::statementBalanceAt(db, bank(), nov(30)).toTwoDecimals(),
                 QStringLiteral("925.50"));
        // A balance passed to make is used as the statement balance in place of the computed
        // 925.50.
        const ReconStatement s = Reconciliation::make(db, bank(), nov(30), Money::fromFen(50000));
        QCOMPARE(s.statementBalance.toTwoDecimals(), QStringLiteral("500.00"));
    }
};

QTEST_GUILESS_MAIN(TestReconciliation)
#include "tst_reconciliation.moc"
