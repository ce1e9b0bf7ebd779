/*
 * Tests the help manual's contents reading, window-to-page mapping, word search and folder lookup.
 * Most tests run against the real manual folder given by DUNVELL_MANUAL_SOURCE; one test writes
 * small pages into a temporary folder to pin exact parsing and counting rules. initTestCase
 * records that folder and checks its index page, and every later test reads pages from it. The
 * folder-order test builds both install layouts under a temporary root to show which candidate
 * wins.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "help/manual.h"

class TestManual : public QObject {
    Q_OBJECT
private:
    // Set once in initTestCase and read by every later test.
    QString folder;
    // Decodes the file as UTF-8, or returns an empty string when it cannot be opened; callers
    // treat that as a missing page.
    static QString read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        folder = QStringLiteral(DUNVELL_MANUAL_SOURCE);
        // A failure in initTestCase stops the run before any other test, which then cannot fail
        // for a confusing reason.
        QVERIFY(QFile::exists(QDir(folder).filePath(Manual::IndexPage)));
    }

    void contentsListEveryPageOnce()
    {
        const QList<Manual::Page> pages = Manual::contents(folder);
        // The lower bound of 20 catches a contents list that parsed only part of the index.
        QVERIFY(pages.size() >= 20);
        QSet<QString> seen;
        for (const Manual::Page &p : pages) {
            QVERIFY2(QFile::exists(QDir(folder).filePath(p.file)), qPrintable(p.file));
            QVERIFY(!p.title.isEmpty());
            // A file listed twice in the contents fails here.
            QVERIFY(!seen.contains(p.file));
            seen.insert(p.file);
        }
        QCOMPARE(pages.first().file, QStringLiteral("start.html"));
        // No page is left out of the contents.
        QStringList files = QDir(folder).entryList({"*.html"});
        // The index page is not itself a contents entry, so it is removed before checking that
        // every other page is listed.
        files.removeAll(Manual::IndexPage);
        for (const QString &f : files)
            QVERIFY2(seen.contains(f), qPrintable(f));
    }

    // Every window with a page lands on a page (and an anchor) that exists,
    // and every picture a page shows is there.
    void windowPagesExist()
    {
        for (const QString &name : Manual::knownWindows()) {
            const QString page = Manual::pageForWindow(name);
            // pageForWindow may return file#anchor; section splits at the first '#', and the
            // anchor is empty when there is none.
            const QString file = page.section(u'#', 0, 0);
            const QString anchor = page.section(u'#', 1);
            const QString html = read(QDir(folder).filePath(file));
            QVERIFY2(!html.isEmpty(), qPrintable(name + u' ' + file));
            if (!anchor.isEmpty())
                QVERIFY2(html.contains(QStringLiteral("id=\"%1\"").arg(anchor)),
                         qPrintable(name + u' ' + page));
        }
        // Captures the double-quoted src of each img tag; it is static, so the pattern is compiled
        // only once.
        static const QRegularExpression img(QStringLiteral("<img[^>]*src=\"([^\"]+)\""));
        for (const QString &file : QDir(folder).entryList({"*.html"})) {
            auto it = img.globalMatch(read(QDir(folder).filePath(file)));
            while (it.hasNext()) {
                const QString src = it.next().captured(1);
                // src is resolved against the manual folder, which is also each page's folder,
                // since only top-level pages are listed.
                QVERIFY2(QFile::exists(QDir(folder).filePath(src)), qPrintable(file + u' ' + src));
            }
        }
    }

    void contextPages_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("page");
        QTest::newRow("income") << QStringList{"Tfmqtsr"} << "income.html";
        QTest::newRow("cash expense") << QStringList{"Tfmxjfyd"} << "cashexpense.html";
        QTest::newRow("partner payment") << QStringList{"Tfmybfy"} << "partnerpayment.html";
        QTest::newRow("transfer") << QStringList{"Tfmtxzz"} << "transfer.html";
        QTest::newRow("ledger") << QStringList{"Tfmstats_xjlsz"} << "ledger.html";
        QTest::newRow("reconciliation") << QStringList{"Tfmstats_wlfx"} << "reconciliation.html";
        QTest::newRow("month-end") << QStringList{"Tfmyuejie"} << "monthend.html";
        QTest::newRow("year-end") << QStringList{"Tfmnj"} << "yearend.html";
        QTest::newRow("operation log") << QStringList{"Tfmczrz"} << "auditlog.html";
        QTest::newRow("bank reconciliation") << QStringList{"Tfmyhdz"} << "bankrecon.html";
        // A page may carry an anchor; here it is a section inside the bank reconciliation page.
        QTest::newRow("statement import") << QStringList{"Tfmyhdzdr"} << "bankrecon.html#import";
        // The object name, then the class chain: the first known one wins.
        QTest::newRow("chain") << QStringList{"", "QDialog", "Tfmnj", "Tfmqtsr"} << "yearend.html";
        // When no name is known, the result is an empty string.
        QTest::newRow("unknown") << QStringList{"QDialog", "QWidget"} << "";
    }
    void contextPages()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, page);
        QCOMPARE(Manual::pageForWindow(names), page);
    }

    void searchFindsPages_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("first");
        QTest::newRow("month-end") << "月结算"
                                   << "monthend.html";
        // Several words separated by spaces make one query.
        QTest::newRow("drafts") << "存入草稿 调出"
                                << "drafts.html";
        QTest::newRow("reversal") << "红字冲销"
                                  << "reversal.html";
        QTest::newRow("statement") << "对帐单 勾对"
                                   << "bankrecon.html";
        // This row's expected first file is unused: the Latin branch in searchFindsPages checks
        // case-insensitivity instead.
        QTest::newRow("latin, any case") << "F1"
                                         << "";
        QTest::newRow("nothing") << "没有这个词语xyz"
                                 << "";
    }
    void searchFindsPages()
    {
        QFETCH(QString, words);
        QFETCH(QString, first);
        const QList<Manual::Hit> hits = Manual::search(folder, words);
        // The lower-case query must give the same number of hits as the upper-case one.
        if (words.startsWith(u'F')) {
            QVERIFY(!hits.isEmpty());
            QCOMPARE(Manual::search(folder, QStringLiteral("f1")).size(), hits.size());
            return;
        }
        if (first.isEmpty()) {
            QVERIFY(hits.isEmpty());
            return;
        }
        QVERIFY(!hits.isEmpty());
        QCOMPARE(hits.first().file, first);
        QVERIFY(!hits.first().title.isEmpty());
        // The excerpt must include the first query word.
        QVERIFY(hits.first().excerpt.contains(words.section(u' ', 0, 0)));
    }

    void everyWordMustBeOnThePage()
    {
        QTemporaryDir dir;
        auto put = [&](const QString &name, const QByteArray &html) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(html);
        };
        // The index lists a.html twice and b.html with an anchor; the contents keep one entry per
        // file, with the anchor stripped.
        put("index.html", "<title>目录</title><ul class=\"toc\"><li><a href=\"a.html\">甲</a></li>"
                          "<li><a href=\"b.html#x\">乙</a></li><li><a href=\"a.html\">甲</a></li></ul>");
        put("a.html", "<title>甲页</title><p>现金 现金 银行</p><!-- not in a tag -->");
        put("b.html", "<title>乙页</title><style>p{} 现金</style><p>现金&nbsp;帐户 &#x94F6;行</p>");
        const auto contents = Manual::contents(dir.path());
        QCOMPARE(contents.size(), 2);
        QCOMPARE(contents[1].file, QStringLiteral("b.html"));
        // A contents title is the link text from the index, while a hit's title comes from the
        // page's own title element, as checked below.
        QCOMPARE(contents[1].title, QStringLiteral("乙"));
        // A page is a hit only if both words are on it, and count adds up the matches of all
        // words: a.html has 现金 twice and 银行 once, giving 3. b.html's style text is not counted, so
        // it scores 2.
        auto hits = Manual::search(dir.path(), QStringLiteral("现金 银行"));
        QCOMPARE(hits.size(), 2); // the entity counts, the style does not
        QCOMPARE(hits[0].file, QStringLiteral("a.html"));
        QCOMPARE(hits[0].count, 3);
        QCOMPARE(hits[1].count, 2);
        QCOMPARE(hits[1].title, QStringLiteral("乙页"));
        // A query of only spaces has no words and finds nothing.
        QCOMPARE(Manual::search(dir.path(), QStringLiteral("  ")).size(), 0);
    }

    void folderOrder()
    {
        QTemporaryDir root;
        QDir(root.path()).mkpath("bin");
        QDir(root.path()).mkpath("share/dunvell/manual");
        QFile f(root.filePath("share/dunvell/manual/index.html"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // Only the share folder holds an index.html, so it is chosen.
        QCOMPARE(Manual::findFolder(root.filePath("bin")), root.filePath("share/dunvell/manual"));
        QDir(root.path()).mkpath("bin/manual");
        // An empty bin/manual does not count; a folder is chosen only if it holds index.html.
        QCOMPARE(Manual::findFolder(root.filePath("bin")), root.filePath("share/dunvell/manual"));
        QVERIFY(QFile::copy(root.filePath("share/dunvell/manual/index.html"),
                            root.filePath("bin/manual/index.html")));
        // Once bin/manual has an index, it wins over the share folder.
        QCOMPARE(Manual::findFolder(root.filePath("bin")), root.filePath("bin/manual"));
        // When no candidate has an index, the result is an empty string.
        QCOMPARE(Manual::findFolder(root.filePath("other/place/bin")), QString());
    }
};

QTEST_GUILESS_MAIN(TestManual)
#include "tst_manual.moc"
