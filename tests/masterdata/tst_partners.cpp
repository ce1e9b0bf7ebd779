/*
 * Exercises PartnerStore against a fresh TestBook database. It covers building the group tree,
 * listing a group, adding partners with a mirror row in Temployee, generating codes, computing
 * balances from customer_lsz_wlfx rows and deleting groups together with their contents. The
 * helpers in the anonymous namespace wrap addGroup and addPartner with fixed details and write
 * ledger rows directly, so each test sets up its data in a few lines. Every test builds its own
 * book, so nothing carries over between tests. The failing-trigger test puts a trigger on
 * Temployee to show that a partner write is undone as a whole when its mirror row is refused.
 */
#include <QRandomGenerator>
#include <QTest>

#include "masterdata/partners.h"
#include "store/database.h"
#include "support/failingtrigger.h"
#include "support/testbook.h"
#include "../maintenance/maintenancefixture.h"

namespace {
// The parent is passed as text: either a numeric id or a key such as "mother". The result is
// whatever id addGroup hands back.
int group(PartnerStore &s, const QString &parent, const QString &name)
{
    return s.addGroup(parent, name);
}

// Every partner gets the same contact, sex and creation date. mirrorClassFollowsTopLevelGroup
// later reads these back from the mirror row's FLinkman, Fsex and FCreatetime.
int partner(PartnerStore &s, const QString &parent, const QString &name, const QString &code)
{
    PartnerDetails d;
    d.name = name;
    d.code = code;
    d.contact = "张三";
    d.sex = "女";
    return s.addPartner(parent, d, QDate(2024, 3, 5));
}

// Writes one ledger row straight into the table, bypassing PartnerStore. j and d are the two sides
// the balance tests set against each other. hr defaults to 0, and
// reversedRowsLeftOutOfDirectBalanceOnly sets it to 1.
void ledger(Database &db, int id, double j, double d, int hr = 0)
{
    db.exec("insert into customer_lsz_wlfx(wldwid,j,d,hr) values(?,?,?,?)", {QString::number(id), j, d, hr});
}

// Only direct children are collected, in the order the tree holds them, so a comparison of
// captions also fixes the sibling order.
QStringList captions(const TreeNode &n)
{
    QStringList out;
    for (const TreeNode &c : n.children)
        out << c.text;
    return out;
}
} // namespace

class TestPartners : public QObject {
    Q_OBJECT
private slots:
    void treeOrder()
    {
        TestBook book;
        PartnerStore s(book.db());
        const int extra = group(s, "mother", "其他");
        const int a = group(s, "22", "华东");
        const int b = group(s, "22", "华南");
        const int a1 = group(s, QString::number(a), "上海");
        // A group whose parent has the larger id is not shown.
        book.db().exec("update customer_wldw set parentid=? where id=?", {QString::number(a1), b});
        // The tree holds groups only, so this partner under 22 must not appear among 22's children
        // below.
        partner(s, "22", "不在树里", "P1");

        const TreeNode root = s.loadTree();
        QCOMPARE(root.id, PartnerIds::Root);
        QCOMPARE(root.text, QString("往来单位"));
        // The group added under "mother" is expected first, ahead of the two built-in groups.
        // Group 22 sits third, as the next checks on children[2] show.
        QCOMPARE(captions(root), (QStringList{"其他", "供应商", "客户"}));
        QCOMPARE(root.children[0].id, extra);
        QCOMPARE(captions(root.children[2]), QStringList{"华东"});
        QCOMPARE(captions(root.children[2].children[0]), QStringList{"上海"});
        QVERIFY(!root.find(b));
        // b's parentid names a1, yet childGroups(a1) is empty and 22 lists only a. childGroups
        // therefore agrees with the loaded tree, not with the raw parentid column.
        QCOMPARE(s.childGroups(a1), QList<int>{});
        QCOMPARE(s.childGroups(22), QList<int>{a});
    }

    void listShowsGroupsAndPartners()
    {
        TestBook book;
        PartnerStore s(book.db());
        const int g = group(s, "22", "华东");
        const int p = partner(s, "22", "甲公司", "AB12");
        const QList<PartnerEntry> items = s.list("22");
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].id, g);
        QVERIFY(items[0].isGroup);
        // A group entry carries an empty code, while a partner entry carries its code and uses its
        // name as caption.
        QVERIFY(items[0].code.isEmpty());
        QCOMPARE(items[1].id, p);
        QCOMPARE(items[1].caption, QString("甲公司"));
        QCOMPARE(items[1].code, QString("AB12"));
        QVERIFY(!items[1].isGroup);
        // In a fresh book the top level lists two entries, since this test adds nothing directly
        // under "mother".
        QCOMPARE(s.list("mother").size(), 2);
    }

    void mirrorClassFollowsTopLevelGroup_data()
    {
        QTest::addColumn<QString>("under");
        QTest::addColumn<QString>("clientClass");
        QTest::addColumn<QString>("flag");
        QTest::newRow("top level") << "mother"
                                   << "other"
                                   << "excess";
        QTest::newRow("customers") << "22"
                                   << "成交客户"
                                   << "direct";
        QTest::newRow("below customers") << "sub22"
                                         << "成交客户"
                                         << "direct";
        QTest::newRow("suppliers") << "24"
                                   << "潜在客户"
                                   << "excess";
        QTest::newRow("own group") << "own"
                                   << "other"
                                   << "excess";
    }
    void mirrorClassFollowsTopLevelGroup()
    {
        QFETCH(QString, under);
        QFETCH(QString, clientClass);
        QFETCH(QString, flag);
        TestBook book;
        PartnerStore s(book.db());
        // The placeholders "sub22" and "own" are replaced with a real group id before the partner
        // is added. "sub22" becomes group b inside group a inside 22; "own" becomes a new
        // top-level group.
        if (under == "sub22")
            under = QString::number(group(s, QString::number(group(s, "22", "a")), "b"));
        else if (under == "own")
            under = QString::number(group(s, "mother", "自建"));
        const int id = partner(s, under, "乙", "X1");
        // The partner row in customer_wldw keeps the parent exactly as passed and is marked pro
        // "det" and sys "0". Its mirror in Temployee is found through selfid and repeats the same
        // parent.
        const Row w = book.db().selectOne("select * from customer_wldw where id=?", {id});
        QCOMPARE(w.text("parentid"), under);
        QCOMPARE(w.text("pro"), QString("det"));
        QCOMPARE(w.text("sys"), QString("0"));
        const Row m = book.db().selectOne("select * from Temployee where selfid=?", {QString::number(id)});
        QCOMPARE(m.text("FClientClass"), clientClass);
        QCOMPARE(m.text("khflag"), flag);
        QCOMPARE(m.text("parentid"), under);
        QCOMPARE(m.text("Fsex"), QString("女"));
        // QDate(2024, 3, 5) is stored without leading zeros.
        QCOMPARE(m.text("FCreatetime"), QString("2024-3-5"));
        QCOMPARE(m.text("FNY"), QString("否"));
        QCOMPARE(m.text("FDegree"), QString("请选择"));
        QCOMPARE(m.text("FLinkman"), QString("张三"));
    }

    void generatedCodesNeverHoldANineAndAreUnique()
    {
        TestBook book;
        PartnerStore s(book.db());
        // Both generators are seeded with 42, so the second call starts from the same candidate as
        // the first. Because that code is now taken by a partner, a different result shows
        // generateCode moves on past codes already in use.
        QRandomGenerator fixed(42);
        const QString first = s.generateCode(fixed);
        partner(s, "22", "占用", first);
        QRandomGenerator again(42);
        const QString second = s.generateCode(again);
        QVERIFY(second != first);
        QRandomGenerator random(7);
        // Three hundred draws from another seed each have to be nine characters, start with C and
        // contain no 9.
        for (int i = 0; i < 300; ++i) {
            const QString code = s.generateCode(random);
            QCOMPARE(code.size(), 9);
            QCOMPARE(code.front(), QChar('C'));
            QVERIFY2(!code.contains('9'), qPrintable(code));
            QVERIFY(code.mid(1).toInt() >= 0);
        }
    }

    void balancesAtCentPrecision_data()
    {
        // Each row is a flat list read two values at a time as j then d. The "float noise" row
        // sums 0.1 + 0.2 against 0.3. In doubles that difference is about 5.5e-17, which must
        // round to zero cents.
        QTest::addColumn<QList<double>>("rows"); // j, d pairs
        QTest::addColumn<bool>("zero");
        QTest::newRow("no rows") << QList<double>{} << true;
        QTest::newRow("a cent owed") << QList<double>{0.01, 0} << false;
        QTest::newRow("a cent payable") << QList<double>{100, 100.01} << false;
        QTest::newRow("cancels exactly") << QList<double>{150.5, 0, 0, 150.5} << true;
        QTest::newRow("cancels with float noise") << QList<double>{0.1, 0, 0.2, 0, 0, 0.3} << true;
    }
    void balancesAtCentPrecision()
    {
        QFETCH(QList<double>, rows);
        QFETCH(bool, zero);
        TestBook book;
        PartnerStore s(book.db());
        const int id = partner(s, "22", "丙", "B1");
        // Consumes the list in pairs; a lone trailing value would be skipped.
        for (int i = 0; i + 1 < rows.size(); i += 2)
            ledger(book.db(), id, rows[i], rows[i + 1]);
        QCOMPARE(s.balance(id).isZero(), zero);
        // A partner is deletable exactly when its balance is zero, so both checks share one
        // expected value.
        QCOMPARE(s.deletable(id, false), zero);
    }

    void reversedRowsLeftOutOfDirectBalanceOnly()
    {
        TestBook book;
        PartnerStore s(book.db());
        const int id = partner(s, "22", "丁", "D1");
        // A row with hr = 1 and j = 50 is left out of directBalance but still counted by balance,
        // which yields 5000 fen, that is 50.00.
        ledger(book.db(), id, 50, 0, 1);
        QVERIFY(s.directBalance(id).isZero());
        QCOMPARE(s.balance(id), Money::fromFen(5000));
    }

    void nestedOwingPartnerBlocksGroupDelete()
    {
        TestBook book;
        PartnerStore s(book.db());
        const int g = group(s, "22", "华东");
        const int g1 = group(s, QString::number(g), "上海");
        const int g2 = group(s, QString::number(g1), "浦东");
        const int fine = partner(s, QString::number(g), "无欠款", "F1");
        const int owing = partner(s, QString::number(g2), "欠款", "O1");
        ledger(book.db(), owing, 0.01, 0);
        // owing sits directly in g2, yet subtreeBalanced(g2) holds, while g, two levels up, does
        // not. The check looks at partners in groups below the given one. deletable with true also
        // counts the group's own partners, as the block after the next shows.
        QVERIFY(s.subtreeBalanced(g2));
        QVERIFY(!s.subtreeBalanced(g));
        QVERIFY(!s.deletable(g, true));
        QVERIFY(s.deletable(fine, false));

        // An equal d of 0.01 brings owing back to zero, which clears g for deletion.
        ledger(book.db(), owing, 0, 0.01);
        QVERIFY(s.deletable(g, true));
        // A partner directly in the group blocks it as well.
        ledger(book.db(), fine, 0, 0.02);
        QVERIFY(!s.deletable(g, true));
        ledger(book.db(), fine, 0.02, 0);
        QVERIFY(s.deletable(g, true));
        // The order is the group first, then its own partners, then each child group followed by
        // its own contents. For g that gives g, fine, g1, g2, owing.
        QCOMPARE(s.idsToDelete(g, true), (QList<int>{g, fine, g1, g2, owing}));
        s.deleteIds(s.idsToDelete(g, true), true);
        for (int id : {g, g1, g2, fine, owing})
            QVERIFY(!s.exists(id));
        // Passing true also removes the mirror rows, which leaves Temployee empty. Group 22 above
        // g survives.
        QVERIFY(book.db().select("select * from Temployee").isEmpty());
        QVERIFY(s.exists(22));
    }

    // A write refused halfway, at the mirror row, takes the partner row and
    // the log entry with it.
    void failedMirrorWriteChangesNothing_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("add") << "insert";
        QTest::newRow("edit") << "update";
        QTest::newRow("delete") << "delete";
    }
    void failedMirrorWriteChangesNothing()
    {
        QFETCH(QString, event);
        TestBook book;
        Database &db = book.db();
        PartnerStore s(db);
        const int id = partner(s, "22", "甲", "A1");
        failingTrigger(db, QStringLiteral("boom"), QStringLiteral("before ") + event,
                       QStringLiteral("Temployee"));
        // The snapshot is taken after the trigger is installed, so only the refused write could
        // make the two dumps differ.
        const QStringList before = MaintenanceFixture::dumpAll(db);
        // The name is changed so that the update really alters the row and reaches the mirror.
        PartnerDetails d = s.details(id);
        d.name = "乙";
        if (event == u"insert")
            QVERIFY_THROWS_EXCEPTION(DbError, s.addPartner("22", d, QDate(2024, 3, 5)));
        else if (event == u"update")
            QVERIFY_THROWS_EXCEPTION(DbError, s.updatePartner(id, d));
        else
            QVERIFY_THROWS_EXCEPTION(DbError, s.deleteIds({id}, true));
        QCOMPARE(MaintenanceFixture::dumpAll(db), before);
    }

    void treeDeleteLeavesMirrorRows()
    {
        TestBook book;
        PartnerStore s(book.db());
        const int g = group(s, "24", "本地");
        const int p = partner(s, QString::number(g), "戊", "E1");
        // With false, the partner row goes but its Temployee mirror stays.
        s.deleteIds(s.idsToDelete(g, true), false);
        QVERIFY(!s.exists(p));
        QCOMPARE(book.db().select("select * from Temployee where selfid=?", {QString::number(p)}).size(), 1);
    }

    void updateAndCodeChecks()
    {
        TestBook book;
        PartnerStore s(book.db());
        const int a = partner(s, "22", "甲", "AB12");
        const int b = partner(s, "22", "乙", "CD34");
        QVERIFY(s.codeTaken("AB12"));
        // The optional second argument excludes that id. A partner's own code is therefore not
        // taken for it, but is taken for any other partner.
        QVERIFY(!s.codeTaken("AB12", a));
        QVERIFY(s.codeTaken("AB12", b));
        PartnerDetails d = s.details(b);
        QCOMPARE(d.sex, QString("女"));
        d.name = "乙改";
        d.sex = "男";
        QVERIFY(s.updatePartner(b, d));
        QCOMPARE(s.details(b).name, QString("乙改"));
        QCOMPARE(s.details(b).sex, QString("男"));
        // updatePartner and renameGroup both return false for an id that does not exist.
        QVERIFY(!s.updatePartner(99999, d));
        QVERIFY(s.nameTaken("22", "甲"));
        // nameTaken compares within the given parent and also accepts an id to exclude.
        QVERIFY(!s.nameTaken("22", "甲", a));
        partner(s, "22", "aB1", "EF56");
        QVERIFY(s.nameTaken("22", "Ab1")); // letters compare without case
        QVERIFY(!s.nameTaken("22", "Ab2"));
        QVERIFY(s.renameGroup(22, "老客户"));
        QVERIFY(!s.renameGroup(99999, "x"));
    }
};

QTEST_GUILESS_MAIN(TestPartners)
#include "tst_partners.moc"
