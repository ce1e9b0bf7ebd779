/*
 * Tests VoucherKinds and VoucherGrid: the text, number prefix and window class of each voucher
 * kind, and the round trip of grid lines to stored text and ids. Lines are encoded as ↑-separated
 * fields with ↓ closing each row, and ids as a |-terminated list. Also covered are totals computed
 * in whole fen, rejection of bad amount cells, normalization of a typed amount, placing and
 * removing rows, and the summary a voucher generates when posted or saved as a draft.
 */
#include <QTest>

#include "support/fakedialogs.h"
#include "vouchers/vouchergrid.h"
#include "voucherfixture.h"

using namespace VoucherFixture;

class TestVoucherGrid : public QObject {
    Q_OBJECT
private slots:
    void kinds()
    {
        struct K {
            VoucherKind kind;
            const char *type, *prefix, *window;
        };
        // Each entry gives the expected type text, number prefix and window class of one kind.
        // fromTypeText must map the text back to the same kind.
        for (const K &k : {K{VoucherKind::Income, "收入单", "QT", "Tfmqtsr"},
                           K{VoucherKind::CashExpense, "现金支出", "XF", "Tfmxjfyd"},
                           K{VoucherKind::PartnerPayment, "往来支出", "YF", "Tfmybfy"},
                           K{VoucherKind::Transfer, "提现转帐", "TX", "Tfmtxzz"}}) {
            QCOMPARE(VoucherKinds::typeText(k.kind), QString::fromUtf8(k.type));
            QCOMPARE(VoucherKinds::prefix(k.kind), QString::fromUtf8(k.prefix));
            QCOMPARE(VoucherKinds::windowClass(k.kind), QString::fromUtf8(k.window));
            QCOMPARE(VoucherKinds::fromTypeText(QString::fromUtf8(k.type)), std::optional(k.kind));
        }
        // Only an exact type text maps to a kind; "收入", which lacks 单, gives nullopt.
        QCOMPARE(VoucherKinds::fromTypeText("收入"), std::nullopt);
    }

    void encoding_data()
    {
        QTest::addColumn<Voucher>("voucher");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("ids");
        // A missing remark still leaves its trailing ↑. Ids are joined with | and end with one.
        QTest::newRow("two lines, one remark")
            << lines(VoucherKind::Income, {}, "", {{"办公用品", 52, "120.5", "发票"}, {"水电费", 61, "80"}})
            << "办公用品↑120.5↑发票↓水电费↑80↑↓"
            << "52|61|";
        QTest::newRow("empty grid") << lines(VoucherKind::Income, {}, "", {}) << ""
                                    << "";
        Voucher gap =
            lines(VoucherKind::CashExpense, {}, "", {{"房租", 50, "1"}, {"", 0, ""}, {"税费", 56, "2"}});
        // The middle row is reset to an empty line, and both encodings skip it.
        gap.lines[1] = VoucherLine{};
        QTest::newRow("empty row skipped") << gap << "房租↑1↑↓税费↑2↑↓"
                                           << "50|56|";
        // A transfer row missing only its amount is still encoded, leaving an empty field between
        // ↑↑. Transfers have no ids.
        QTest::newRow("transfer") << transfer(
            {}, "", {{"现金", "银行存款", "100", "存"}, {"银行存款", "现金", "", ""}})
                                  << "现金↑银行存款↑100↑存↓银行存款↑现金↑↑↓"
                                  << "";
        // A row missing its destination account is left out of the text entirely.
        Voucher half = transfer({}, "", {{"现金", "", "5"}, {"工行", "现金", "7"}});
        QTest::newRow("transfer incomplete row left out") << half << "工行↑现金↑7↑↓"
                                                          << "";
    }
    void encoding()
    {
        QFETCH(Voucher, voucher);
        QFETCH(QString, data);
        QFETCH(QString, ids);
        // For transfers, decoding and re-encoding must reproduce the text and keep the same count
        // of complete rows.
        if (voucher.kind == VoucherKind::Transfer) {
            QCOMPARE(VoucherGrid::encodeTransfers(voucher.transfers), data);
            const TransferLines back = VoucherGrid::decodeTransfers(data);
            QCOMPARE(VoucherGrid::encodeTransfers(back), data);
            QCOMPARE(VoucherGrid::completeCount(back), VoucherGrid::completeCount(voucher.transfers));
            return;
        }
        QCOMPARE(VoucherGrid::encodeData(voucher.lines), data);
        QCOMPARE(VoucherGrid::encodeIds(voucher.lines), ids);
        // Decoding packs the used lines from row 0, so gaps vanish. All rows after them up to
        // VoucherRowCount must stay unused.
        const VoucherLines back = VoucherGrid::decode(data, ids);
        // Loading packs the lines from row 0, each with its own id.
        int row = 0;
        for (const VoucherLine &l : voucher.lines)
            if (l.isUsed())
                QCOMPARE(back[row++], l);
        for (; row < VoucherRowCount; ++row)
            QVERIFY(!back[row].isUsed());
    }

    void decodeToleratesOddTexts()
    {
        // More pieces than rows and a line without marks still load safely.
        QString data;
        for (int i = 0; i < 20; ++i)
            data += QStringLiteral("科目%1↑%1↑↓").arg(i + 1);
        // Twenty pieces are given and row 14 holds the fifteenth. Only two ids are given, so row 2
        // gets an empty id.
        const VoucherLines l = VoucherGrid::decode(data, "1|2|");
        QCOMPARE(l[14].subject, QStringLiteral("科目15"));
        QCOMPARE(l[0].subjectId, QStringLiteral("1"));
        QCOMPARE(l[2].subjectId, QString());
        // Text without any mark loads as a subject with an empty amount.
        const VoucherLines single = VoucherGrid::decode("房租", "");
        QCOMPARE(single[0].subject, QStringLiteral("房租"));
        QCOMPARE(single[0].amount, QString());
    }

    void total_data()
    {
        QTest::addColumn<Voucher>("voucher");
        QTest::addColumn<QString>("total"); // empty: refused
        QTest::addColumn<int>("badRow");
        // The sum is 30 + 20.5 = 50.50. badRow −1 means every cell parsed.
        QTest::newRow("sum") << lines(VoucherKind::Income, {}, "", {{"a", 1, "30"}, {"b", 2, "20.5"}})
                             << "50.50" << -1;
        // 0.1 + 0.2 adds to exactly 0.30 because the sum is kept in fen.
        QTest::newRow("cents exact") << lines(VoucherKind::Income, {}, "", {{"a", 1, "0.1"}, {"b", 2, "0.2"}})
                                     << "0.30" << -1;
        // Rows with an empty amount or "1..2" give no total, and badRow names the first such row.
        // An empty grid totals 0.00.
        QTest::newRow("empty amount")
            << lines(VoucherKind::Income, {}, "", {{"a", 1, "1"}, {"b", 2, ""}}) << "" << 1;
        QTest::newRow("not a number") << lines(VoucherKind::Income, {}, "", {{"a", 1, "1..2"}}) << "" << 0;
        QTest::newRow("nothing") << lines(VoucherKind::Income, {}, "", {}) << "0.00" << -1;
    }
    void total()
    {
        QFETCH(Voucher, voucher);
        QFETCH(QString, total);
        QFETCH(int, badRow);
        const auto r = VoucherGrid::total(voucher.lines);
        QCOMPARE(r.badRow, badRow);
        QCOMPARE(r.total ? r.total->toTwoDecimals() : QString(), total);
        if (r.total)
            QCOMPARE(VoucherGrid::totalCaption(*r.total), QStringLiteral("合计金额： ") + total);
    }

    void recalculationEmptiesTheBadCell()
    {
        Voucher v = lines(VoucherKind::Income, {}, "", {{"a", 1, "30"}, {"b", 2, ""}, {"c", 3, "x"}});
        Money total = Money::fromFen(700);
        FakeDialogs dialogs;
        // Row 1 is the first bad cell: it is emptied and one message is shown. Row 2's "x" is not
        // reached, and the previous total of 700 fen is kept.
        QVERIFY(!VoucherGrid::recalculate(v.lines, total, dialogs));
        QCOMPARE(dialogs.messages, QStringList{"金额格式不正确"});
        QCOMPARE(total, Money::fromFen(700));
        QCOMPARE(v.lines[1].amount, QString());
        QCOMPARE(v.lines[2].amount, QStringLiteral("x")); // only the first bad cell
        v.lines[1].amount = "20";
        v.lines[2].amount = "0.5";
        QVERIFY(VoucherGrid::recalculate(v.lines, total, dialogs));
        // 30 + 20 + 0.5 = 50.50, which is 5050 fen.
        QCOMPARE(total, Money::fromFen(5050));
    }

    void transferTotalCountsCompleteRows()
    {
        // The row with no destination and the row with no amount are not counted, so 10 + 0.5
        // gives 1050 fen.
        const Voucher v = transfer({}, "",
                                   {{"现金", "银行存款", "10"},
                                    {"现金", "", "99"},
                                    {"银行存款", "现金", ""},
                                    {"工行", "现金", "0.5"}});
        QCOMPARE(VoucherGrid::transferTotal(v.transfers), Money::fromFen(1050));
        // For a transfer voucher, gridTotal gives the same figure as transferTotal.
        QCOMPARE(v.gridTotal(), Money::fromFen(1050));
    }

    void amountCell_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept"); // "!" for refused
        // Leading zeros are kept as typed. Trailing zeros after the point and a bare point are
        // dropped, and a third decimal is cut rather than rounded. A lone point, two points and
        // empty text are refused.
        QTest::newRow("whole") << "30"
                               << "30";
        QTest::newRow("leading zeros kept as typed") << "007"
                                                     << "007";
        QTest::newRow("trailing zero") << "12.50"
                                       << "12.5";
        QTest::newRow("cut, not rounded") << "1.239"
                                          << "1.23";
        QTest::newRow("point only after digits") << "12."
                                                 << "12";
        QTest::newRow("zero cents") << "3.00"
                                    << "3";
        QTest::newRow("lone point") << "."
                                    << "!";
        QTest::newRow("two points") << "1.2.3"
                                    << "!";
        QTest::newRow("empty") << ""
                               << "!";
    }
    void amountCell()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        const auto r = VoucherGrid::normalizeAmountCell(typed);
        QCOMPARE(r.value_or(QStringLiteral("!")), kept);
    }

    void placeAndRemoveLines()
    {
        VoucherLines l;
        // Selected row 5 is empty, so the line goes to the first empty row, 0. Selecting the used
        // row 0 replaces it and resets the amount to "0". With −1, or an empty row 9, the line
        // goes to the next empty row.
        QCOMPARE(VoucherGrid::placeSubject(l, 5, "房租", "50"), 0);   // empty selected row: first empty
        QCOMPARE(VoucherGrid::placeSubject(l, 0, "水电费", "51"), 0); // used selected row: replaced
        QCOMPARE(l[0], (VoucherLine{"水电费", "51", "0", ""}));
        QCOMPARE(VoucherGrid::placeSubject(l, -1, "税费", "56"), 1);
        QCOMPARE(VoucherGrid::placeSubject(l, 9, "办公费", "52"), 2);
        l[2].amount = "9";
        // Removing row 1 shifts the later rows up, so 办公费 moves to row 1 with its amount and row 2
        // empties.
        VoucherGrid::removeLine(l, 1);
        QCOMPARE(l[0].subjectId, QStringLiteral("51"));
        QCOMPARE(l[1], (VoucherLine{"办公费", "52", "9", ""}));
        QVERIFY(!l[2].isUsed());
        QCOMPARE(VoucherGrid::encodeIds(l), QStringLiteral("51|52|"));
        // Fills the grid; placements past the last row fail. Once full, placing with −1 returns
        // −1.
        for (int i = 0; i < VoucherRowCount; ++i)
            VoucherGrid::placeSubject(l, -1, "x", QString::number(i));
        QCOMPARE(VoucherGrid::usedCount(l), VoucherRowCount);
        QCOMPARE(VoucherGrid::placeSubject(l, -1, "y", "1"), -1);

        TransferLines t = transfer({}, "", {{"现金", "银行存款", "1"}, {"银行存款", "现金", "2"}}).transfers;
        // Removing a transfer row shifts the rest up and empties the last used row.
        VoucherGrid::removeTransferLine(t, 0);
        QCOMPARE(t[0].amount, QStringLiteral("2"));
        QVERIFY(t[1].isEmpty());
    }

    void generatedSummaries_data()
    {
        QTest::addColumn<Voucher>("voucher");
        QTest::addColumn<bool>("posting");
        QTest::addColumn<QString>("summary");
        // When posting, an income summary uses the received 60, not the line sum of 100, and a
        // typed summary overrides it.
        Voucher inc = withPartner(VoucherKind::Income, {}, "", "甲", "1", "现金", "60",
                                  {{"销售收入", 40, "70"}, {"服务收入", 41, "30"}});
        QTest::newRow("income uses the received amount") << inc << true << "【销售收入】等收入共60.00元";
        inc.summary = "货款";
        QTest::newRow("typed wins") << inc << true << "货款";
        // An expense summary names the first subject and the line sum, 10 + 2.5 = 12.50.
        QTest::newRow("expense") << lines(VoucherKind::CashExpense, {}, "",
                                          {{"房租", 50, "10"}, {"税费", 56, "2.5"}})
                                 << true << "现金付【房租】等费用共12.50元";
        // A payment uses the line sum of 500 even for a draft. An empty draft leaves the brackets
        // empty and shows 0.00.
        QTest::newRow("payment") << withPartner(VoucherKind::PartnerPayment, {}, "", "乙", "2", "现金", "0",
                                                {{"采购支出", 48, "500"}})
                                 << false << "往来支出【采购支出】等费用共500.00元";
        QTest::newRow("empty draft") << lines(VoucherKind::CashExpense, {}, "", {}) << false
                                     << "现金付【】等费用共0.00元";
        Voucher tx = transfer({}, "", {{"现金", "", ""}, {"工行", "现金", "1"}});
        tx.summary = "手写";
        // When posting, a transfer ignores the typed text and names the first complete row; a
        // draft keeps the typed text.
        QTest::newRow("transfer posting ignores typed") << tx << true << "从【工行】转款到【现金】";
        QTest::newRow("transfer draft keeps typed") << tx << false << "手写";
    }
    void generatedSummaries()
    {
        QFETCH(Voucher, voucher);
        QFETCH(bool, posting);
        QFETCH(QString, summary);
        QCOMPARE(voucher.effectiveSummary(posting), summary);
    }
};

QTEST_GUILESS_MAIN(TestVoucherGrid)
#include "tst_vouchergrid.moc"
