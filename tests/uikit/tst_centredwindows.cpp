#include <QApplication>
#include <QDialog>
#include <QTest>

#include "uikit/centredwindows.h"

// A dialog opens centred over the window it came from, every time.
class TestCentredWindows : public QObject {
    Q_OBJECT
private slots:
    void dialogsOpenCentredOverTheirWindow()
    {
        CentredWindows::install(*qApp);
        QWidget host;
        host.setGeometry(100, 80, 800, 600);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QDialog dialog(&host);
        dialog.resize(300, 200);
        for (int round = 0; round < 2; ++round) {
            dialog.show();
            QApplication::processEvents();
            const QPoint off = dialog.frameGeometry().center() - host.frameGeometry().center();
            QVERIFY2(off.manhattanLength() <= 4,
                     qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
            // Moved away and shown again: back over its window.
            dialog.hide();
            dialog.move(0, 0);
            host.move(host.pos() + QPoint(40, 30));
            QApplication::processEvents();
        }
    }
};

QTEST_MAIN(TestCentredWindows)
#include "tst_centredwindows.moc"
