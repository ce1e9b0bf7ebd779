/*
 * Checks that installing Qt's own Chinese translations makes Qt's built-in dialogs show Chinese
 * text even when the environment names the C locale. main sets the locale variables before
 * QApplication exists, so Qt starts up seeing them. The test then builds a non-native save dialog
 * and reads its button texts. Finally it checks that the default QLocale reports Chinese.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>

#include "common/qttranslations.h"

// Qt's own dialogs speak Chinese whatever LANG says.
class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void fileDialogInChineseUnderLangC()
    {
        // Confirms that main's environment took effect before anything else is checked.
        QVERIFY(qgetenv("LANG") == "C");
        QVERIFY2(QtTranslations::install(*qApp), "qtbase_zh_CN.qm is not installed (qt6-translations-l10n)");
        QFileDialog dialog(nullptr, QStringLiteral("保存为PDF"));
        // A non-native dialog is made of Qt widgets, so findChild can reach its button box.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        auto *box = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(box);
        // When the box has no Save button, the first button is taken as the accept button.
        const QString accept = box->button(QDialogButtonBox::Save)
                                   ? box->button(QDialogButtonBox::Save)->text()
                                   : box->buttons().first()->text();
        QVERIFY2(accept.contains(QStringLiteral("保存")), qPrintable(accept));
        QVERIFY2(box->button(QDialogButtonBox::Cancel)->text().contains(QStringLiteral("取消")),
                 qPrintable(box->button(QDialogButtonBox::Cancel)->text()));
        QCOMPARE(QLocale().language(), QLocale::Chinese);
    }
};

int main(int argc, char **argv)
{
    // The test is about a machine whose language setting says nothing of Chinese.
    qputenv("LANG", "C");
    // LC_ALL overrides LANG, and an empty LANGUAGE leaves no fallback language list.
    qputenv("LC_ALL", "C");
    qputenv("LANGUAGE", "");
    QApplication app(argc, argv);
    TestQtTranslations test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_qttranslations.moc"
