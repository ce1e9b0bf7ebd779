/*
 * Checks that the shipped skin style sheet keeps the spin box arrows visible by counting dark
 * pixels in the arrow area of a rendered spin box, once unstyled and once with the skin, and
 * requiring equal counts.
 */
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QSpinBox>
#include <QTest>

// The skin's style sheet leaves the spin boxes their arrows (the backup count,
// the calendar's year).
class TestSkin : public QObject {
    Q_OBJECT

    // Arrow pixels inside the up and down buttons.
    static int arrowPixels(const QString &styleSheet)
    {
        // Applies to the whole application, so the test resets it afterwards.
        qApp->setStyleSheet(styleSheet);
        QSpinBox box;
        box.setRange(0, 99);
        box.setValue(5);
        box.resize(120, 26);
        box.show();
        QApplication::processEvents();
        const QImage image = box.grab().toImage();
        int n = 0;
        // Scans a strip 10 pixels wide ending 4 pixels from the right edge, 4 pixels in from top
        // and bottom; lightness below 170 counts as arrow.
        for (int x = image.width() - 14; x < image.width() - 4; ++x)
            for (int y = 4; y < image.height() - 4; ++y)
                n += image.pixelColor(x, y).lightness() < 170 ? 1 : 0;
        return n;
    }

private slots:
    void spinBoxesKeepTheirArrows()
    {
        QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../resources/skin/skin.qss"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString skin = QString::fromUtf8(file.readAll());
        // Guards against a wrong file that opens but is not the skin.
        QVERIFY(skin.contains(QStringLiteral("QLineEdit")));
        const int plain = arrowPixels(QString());
        const int skinned = arrowPixels(skin);
        qApp->setStyleSheet(QString());
        QVERIFY(plain > 0);
        QCOMPARE(skinned, plain);
    }
};

QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
