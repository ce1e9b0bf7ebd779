/*
 * Drives the operation-log window on a book holding three entries. It checks the list, narrows it
 * with the kind filter and then the user filter, exports the view to CSV and runs the chain check.
 * The entries come from Audit::record under a fixed clock. The window reads them through an
 * AppContext wired to the test book, fake dialogs and app state.
 */
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "audit/audit.h"
#include "audit/windows/tfmczrz.h"
#include "support/fakedialogs.h"
#include "support/fakeprintoutput.h"
#include "support/testbook.h"
#include "context/appcontext.h"

class TestCzrzWindow : public QObject {
    Q_OBJECT
private slots:
    void listsFiltersExportsAndChecks()
    {
        TestBook book;
        FakeDialogs dialogs;
        AppState state;
        AppContext ctx;
        ctx.dm = &book.dm();
        ctx.dialogs = &dialogs;
        ctx.state = &state;
        ctx.today = [] { return QDate(2026, 3, 10); };
        Audit::setClock([] { return QDateTime(QDate(2026, 3, 10), QTime(10, 0)); });
        Audit::record(book.db(), "甲", Audit::Kind::Posting, "QT20260310001", "收入单 金额50.00");
        Audit::record(book.db(), "甲", Audit::Kind::Reversal, "QT20260310001", "未冲销 → 已冲销");
        Audit::record(book.db(), "乙", Audit::Kind::LoginFailed, "乙", "第1次失败");

        Tfmczrz w(ctx);
        QCOMPARE(w.windowTitle(), QStringLiteral("操作日志"));
        auto *list = w.findChild<QTableWidget *>(QStringLiteral("lv_czrz"));
        QCOMPARE(list->rowCount(), 3);
        auto *kind = w.findChild<QComboBox *>(QStringLiteral("cb_kind"));
        // Only the reversal entry has this kind, so one row remains, with the voucher number in
        // column 3.
        kind->setCurrentText(Audit::Kind::Reversal);
        w.findChild<QPushButton *>(QStringLiteral("btn_query"))->click();
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->item(0, 3)->text(), QStringLiteral("QT20260310001"));
        auto *user = w.findChild<QComboBox *>(QStringLiteral("cb_user"));
        // The user filter holds the all item plus each distinct user, in the order the trailing
        // note gives.
        QCOMPARE(user->count(), 3); // 全部, 乙, 甲
        // Kind goes back to index 0 so that only the user filter narrows the list.
        kind->setCurrentIndex(0);
        user->setCurrentText(QStringLiteral("乙"));
        w.query();
        // Only 乙's failed login matches, so the export below must contain its detail.
        QCOMPARE(list->rowCount(), 1);

        QTemporaryDir dir;
        FakePrintOutput output;
        // The exported file is read back from the name set on output, inside a temporary folder.
        output.fileName = dir.filePath(QStringLiteral("log.csv"));
        w.findChild<QPushButton *>(QStringLiteral("btn_export"))->click();
        QFile csv(output.fileName);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(csv.readAll()).contains(QStringLiteral("第1次失败")));

        w.findChild<QPushButton *>(QStringLiteral("btn_check"))->click();
        // The message gives the count the check walked, all three entries here.
        QCOMPARE(dialogs.lastMessage(), QStringLiteral("日志完整，共 3 条记录。"));
    }
};

QTEST_MAIN(TestCzrzWindow)
#include "tst_czrzwindow.moc"
