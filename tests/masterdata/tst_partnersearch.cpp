/*
 * Tests PartnerSearch's exact lookup by code, its fuzzy search and its checked update, using a
 * book that Book seeds with four partners and one group under 22. The seeded codes, phones,
 * contacts and names contain %, _ and quotes, so each test also shows that these match only
 * literally. codes() reduces a result list to codes in the order returned, so every expectation
 * fixes the order as well as the members.
 */
#include <QTest>

#include "masterdata/partners.h"
#include "masterdata/partnersearch.h"
#include "store/database.h"
#include "support/testbook.h"

namespace {
QStringList codes(const QList<PartnerHit> &hits)
{
    QStringList out;
    for (const PartnerHit &h : hits)
        out << h.details.code;
    return out;
}

// Members are initialised in declaration order: book first, so db can refer to its database, then
// store built on db.
struct Book {
    TestBook book;
    Database &db = book.db();
    PartnerStore store{db};
    int add(const QString &name, const QString &code, const QString &phone, const QString &contact,
            const QString &bank = {}, const QString &address = {})
    {
        // Every partner goes under 22 on the same date, with the remaining details left empty.
        return store.addPartner("22", PartnerDetails{name, code, phone, "", contact, bank, address, "", "女"},
                                QDate(2026, 3, 1));
    }
    Book()
    {
        add("华强电子", "HQ01", "0755-8888 1234", "王五", "6222", "深圳华强北");
        add("百分百商行", "BF%1", "010-100%", "李_四", "", "北京");
        add("老王\"的店'", "LW01", "021-5555", "王小二", "", "上海");
        add("王府井", "WF01", "010-6512", "赵六");
        // The group is added after the partners. It is one of the three entries that the "-"
        // lookup below returns.
        store.addGroup("22", "批发客户");
    }
};
} // namespace

class TestPartnerSearch : public QObject {
    Q_OBJECT
private slots:
    void exactByCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("existing") << "HQ01" << QStringList{"HQ01"};
        QTest::newRow("missing") << "ZZ99" << QStringList{};
        // Groups carry "-" as their code, so this lookup returns three group entries rather than
        // partners.
        QTest::newRow("groups by their dash") << "-" << QStringList{"-", "-", "-"};
        // % is not treated as a wildcard, so "BF%" does not match "BF%1".
        QTest::newRow("percent is literal") << "BF%" << QStringList{};
        QTest::newRow("with percent") << "BF%1" << QStringList{"BF%1"};
    }
    void exactByCode()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, found);
        Book b;
        QCOMPARE(codes(PartnerSearch::exact(b.db, code)), found);
    }

    void fuzzy_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("found");
        // With every field empty, all four partners come back in insertion order, and no groups.
        QTest::newRow("all empty: every partner") << ""
                                                  << ""
                                                  << "" << QStringList{"HQ01", "BF%1", "LW01", "WF01"};
        QTest::newRow("telephone fragment") << "8888"
                                            << ""
                                            << "" << QStringList{"HQ01"};
        // Only the phones 010-100% and 010-6512 contain 010.
        QTest::newRow("010") << "010"
                             << ""
                             << "" << QStringList{"BF%1", "WF01"};
        // HQ01 has 王 only in its contact and WF01 only in its name. LW01 has it in both, so filled
        // fields must all match.
        QTest::newRow("contact and name both") << ""
                                               << "王"
                                               << "王" << QStringList{"LW01"};
        QTest::newRow("percent literally") << "%"
                                           << ""
                                           << "" << QStringList{"BF%1"};
        // _ matches only the literal underscore in the contact 李_四, not any single character.
        QTest::newRow("underscore literally") << ""
                                              << "_"
                                              << "" << QStringList{"BF%1"};
        QTest::newRow("quote literally") << ""
                                         << ""
                                         << "\"的店'" << QStringList{"LW01"};
        QTest::newRow("no hit") << "999"
                                << ""
                                << "" << QStringList{};
    }
    void fuzzy()
    {
        QFETCH(QString, phone);
        QFETCH(QString, contact);
        QFETCH(QString, name);
        QFETCH(QStringList, found);
        Book b;
        // The last two search fields are left empty.
        QCOMPARE(codes(PartnerSearch::fuzzy(b.db, PartnerFuzzy{phone, contact, name, {}, {}})), found);
    }

    void changeRefusesAnotherPartnersCode()
    {
        Book b;
        // The id and details are read back through the search, the same way a caller would obtain
        // them.
        const int id = PartnerSearch::exact(b.db, "HQ01").first().id;
        PartnerDetails d = PartnerSearch::exact(b.db, "HQ01").first().details;
        d.code = "WF01";
        // refusal returns an empty string when the change is acceptable, otherwise the message to
        // show. The cases cover a code used by another partner, a reserved name, an empty name and
        // an empty code.
        QCOMPARE(PartnerSearch::refusal(b.db, id, d), QString("编号不允许重复"));
        // The partner's own id is excluded from the code clash check.
        d.code = "HQ01"; // its own code stays
        QVERIFY(PartnerSearch::refusal(b.db, id, d).isEmpty());
        d.name = "合计";
        QCOMPARE(PartnerSearch::refusal(b.db, id, d), QString("单位名称不允许使用此类关键单词"));
        d.name.clear();
        QCOMPARE(PartnerSearch::refusal(b.db, id, d), QString("单位名称不能为空"));
        d.name = "x";
        d.code.clear();
        QCOMPARE(PartnerSearch::refusal(b.db, id, d), QString("编号不能为空"));
    }

    void changeLeavesTheMirror()
    {
        Book b;
        const int id = PartnerSearch::exact(b.db, "HQ01").first().id;
        PartnerDetails d = PartnerSearch::exact(b.db, "HQ01").first().details;
        d.code = "HQ02";
        // The new name contains quotes, to show they are stored and read back unchanged.
        d.name = "华强\"新\"";
        QVERIFY(PartnerSearch::update(b.db, id, d));
        QVERIFY(PartnerSearch::exact(b.db, "HQ01").isEmpty());
        QCOMPARE(PartnerSearch::exact(b.db, "HQ02").first().details.name, QString("华强\"新\""));
        // The update changes the partner row only. The Temployee mirror still holds the old code
        // HQ01 in FSerialNo.
        QCOMPARE(b.db.selectOne("select FSerialNo, Fsex from Temployee where selfid=?", {QString::number(id)})
                     .text("FSerialNo"),
                 QString("HQ01"));
        // update returns false when no partner has the given id.
        QVERIFY(!PartnerSearch::update(b.db, 999999, d));
    }
};

QTEST_GUILESS_MAIN(TestPartnerSearch)
#include "tst_partnersearch.moc"
