/*
 * Checks the about window Tfmabout, built on an AppContext whose dialogs point at a FakeDialogs.
 * The tests cover its title and label texts, the contact block, the memory label and pie against
 * Accessories::memoryStatus, both ways of closing it, and the data folder line taken from the
 * context's DataModule. Each test builds its own context and window, so no state passes from one
 * test to the next.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "accessories/accessories.h"
#include "accessories/windows/memorypie.h"
#include "accessories/windows/tfmabout.h"
#include "context/appcontext.h"
#include "store/datamodule.h"
#include "support/fakedialogs.h"

class TestTfmabout : public QObject {
    Q_OBJECT
private slots:
    void showsProductAndBuild()
    {
        FakeDialogs dialogs;
        AppContext ctx;
        ctx.dialogs = &dialogs;
        Tfmabout w(ctx);
        QCOMPARE(w.windowTitle(), QStringLiteral("关于"));
        QStringList texts;
        // Labels are compared by their whole text, so a label that added anything to the product
        // name or the build string would fail the contains checks below.
        for (QLabel *l : w.findChildren<QLabel *>())
            texts << l->text();
        QVERIFY(texts.contains(Accessories::ProductName));
        QVERIFY(texts.contains(QStringLiteral("Build  387")));
        QVERIFY(texts.contains(QStringLiteral("系统内存:")));
    }

    void noticeContactAndMemoryPie()
    {
        FakeDialogs dialogs;
        AppContext ctx;
        ctx.dialogs = &dialogs;
        Tfmabout w(ctx);
        QVERIFY(!w.notice()->text().isEmpty());
        const QString contact = w.findChild<QLabel *>(QStringLiteral("lb_contact"))->text();
        for (const char *line : {"网站：", "电子邮件：", "电话：", "地址："})
            QVERIFY(contact.contains(QString::fromUtf8(line)));
        const auto mem = Accessories::memoryStatus();
        QVERIFY(mem.valid); // /proc/meminfo on this system
        // The KB label must match the reading taken here exactly.
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lb_memory"))->text(),
                 QStringLiteral("%1 KB").arg(mem.totalKb));
        // Memory load can change between the window's reading and this one, so the pie may differ
        // by up to five points; setting 140 then shows that the setter caps the share at 100.
        QVERIFY(qAbs(w.memoryPie()->usedPercent() - mem.loadPercent) <= 5);
        w.memoryPie()->setUsedPercent(140);
        QCOMPARE(w.memoryPie()->usedPercent(), 100);
    }

    void escapeAndOkClose_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("确定") << false;
        QTest::newRow("Escape") << true;
    }
    void escapeAndOkClose()
    {
        QFETCH(bool, escape);
        FakeDialogs dialogs;
        AppContext ctx;
        ctx.dialogs = &dialogs;
        Tfmabout w(ctx);
        // The window is shown first, so the check below proves that it went from visible to
        // hidden.
        w.show();
        if (escape)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            w.findChild<QPushButton *>(QStringLiteral("btn_ok"))->click();
        QVERIFY(!w.isVisible());
    }

    // Where the books are, as the user looks for them to copy or back up.
    void saysWhereTheBooksAre()
    {
        FakeDialogs dialogs;
        DataModule dm(QStringLiteral("/home/kassa/.local/share/dunvell"));
        AppContext ctx;
        ctx.dialogs = &dialogs;
        ctx.dm = &dm;
        Tfmabout w(ctx);
        auto *label = w.findChild<QLabel *>(QStringLiteral("lb_datafolder"));
        // The label is found by object name, and QVERIFY stops the test before a null label would
        // be dereferenced.
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("数据文件夹：/home/kassa/.local/share/dunvell"));
    }
};

QTEST_MAIN(TestTfmabout)
#include "tst_tfmabout.moc"
