/*
 * Tests Tfmsystemsetup, the settings dialog that loads company details and book settings into its
 * fields and stores them all again however it is closed. The constructor takes the context, the
 * book folder, a folder chooser, a picture picker and a pixmap; tests pass empty functions where a
 * test never calls them. Saving runs as one unit, so a failing statement leaves nothing changed,
 * and the main form picks up the new name and limits at once. Widgets are reached by object name
 * through child().
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/maintenancewiring.h"
#include "maintenance/windows/tfmsystemsetup.h"
#include "app/mainform.h"
#include "store/dberror.h"
#include "store/settings.h"
#include "support/failingtrigger.h"
#include "support/bookcontext.h"

namespace {
QString setting(BookContext &b, const char *key)
{
    return Settings(b.book.db()).text(QLatin1String(key));
}

// qFatal stops the run and names the widget, so a renamed object fails loudly instead of giving a
// null pointer to the test.
template <class T>
T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no %s", name);
    return c;
}

// Saves a 20 by 10 red image; QImage::save picks the file format from the name's extension.
QString picture(const QTemporaryDir &dir, const char *name)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(QLatin1String(name));
    image.save(path);
    return path;
}
} // namespace

class TestSystemSetup : public QObject {
    Q_OBJECT
private slots:
    void opensWithStoredValues()
    {
        BookContext b;
        CompanyInfo c(b.book.db());
        c.setValue(CompanyInfo::Name, QStringLiteral("顺达商行"));
        c.setValue(CompanyInfo::Address, QStringLiteral("长街1号"));
        c.setValue(CompanyInfo::Phone, QStringLiteral("0571-1234"));
        Settings s(b.book.db());
        s.set(QStringLiteral("backuppath"), QStringLiteral("/media/bak"));
        s.set(QStringLiteral("compresslevel"), QStringLiteral("3"));
        s.set(QStringLiteral("ysksx"), QStringLiteral("5000"));
        s.set(QStringLiteral("yfksx"), QStringLiteral("12.5"));
        s.set(QStringLiteral("logo_trans"), QStringLiteral("1"));
        Tfmsystemsetup w(b.ctx, b.book.folder(), {}, {}, QPixmap());
        QCOMPARE(w.windowTitle(), QStringLiteral("系统设置"));
        QCOMPARE(child<QLineEdit>(w, "edit_coname")->text(), QStringLiteral("顺达商行"));
        QCOMPARE(child<QLineEdit>(w, "edit_dz")->text(), QStringLiteral("长街1号"));
        QCOMPARE(child<QLineEdit>(w, "edit_tel")->text(), QStringLiteral("0571-1234"));
        // "/media/bak" is shown with a trailing slash and cannot be typed over.
        QCOMPARE(child<QLineEdit>(w, "edit_backupfile")->text(), QStringLiteral("/media/bak/"));
        QVERIFY(child<QLineEdit>(w, "edit_backupfile")->isReadOnly());
        // A stored compresslevel of 3 selects the entry shown as "最高".
        QCOMPARE(child<QComboBox>(w, "cb_compress")->currentText(), QStringLiteral("最高"));
        // Limits are shown with two decimals: 5000 becomes "5000.00" and 12.5 becomes "12.50".
        QCOMPARE(child<QLineEdit>(w, "edit_ysksx")->text(), QStringLiteral("5000.00"));
        QCOMPARE(child<QLineEdit>(w, "edit_yfksx")->text(), QStringLiteral("12.50"));
        QVERIFY(child<QCheckBox>(w, "cb_trans")->isChecked());
        // No backupkeep was stored, and the spin box shows 7.
        QCOMPARE(child<QSpinBox>(w, "sp_keep")->value(), 7);
    }

    // Every way of closing stores every field.
    void savedOnEveryClose_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("确定") << "ok";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("frame button") << "frame";
    }
    void savedOnEveryClose()
    {
        QFETCH(QString, how);
        BookContext b;
        QTemporaryDir folder;
        QStringList asked;
        Tfmsystemsetup w(
            b.ctx, b.book.folder(),
            [&](const QString &start) {
                asked << start;
                return folder.path();
            },
            {}, QPixmap());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        child<QLineEdit>(w, "edit_coname")->setText(QStringLiteral("新公司"));
        child<QLineEdit>(w, "edit_dz")->setText(QStringLiteral("新地址"));
        child<QLineEdit>(w, "edit_tel")->setText(QStringLiteral("888"));
        child<QPushButton>(w, "btn_backupfile")->click();
        child<QComboBox>(w, "cb_compress")->setCurrentIndex(0);
        child<QSpinBox>(w, "sp_keep")->setValue(3);
        auto *ys = child<QLineEdit>(w, "edit_ysksx");
        // Typing key by key with focus on the field runs the input through the editor; "1234.5" is
        // stored as "1234.50".
        ys->setFocus();
        QTest::keyClicks(ys, QStringLiteral("1234.5"));
        child<QLineEdit>(w, "edit_yfksx")->setText(QStringLiteral("20"));
        if (how == u"ok")
            child<QPushButton>(w, "btn_ok")->click();
        else if (how == u"escape")
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            w.close();
        QVERIFY(!w.isVisible());
        QVERIFY(w.isSaved());
        QCOMPARE(asked.size(), 1);
        CompanyInfo c(b.book.db());
        QCOMPARE(c.value(CompanyInfo::Name), QStringLiteral("新公司"));
        QCOMPARE(c.value(CompanyInfo::Address), QStringLiteral("新地址"));
        QCOMPARE(c.value(CompanyInfo::Phone), QStringLiteral("888"));
        QCOMPARE(setting(b, "backuppath"), folder.path() + u'/');
        // Combo index 0 is stored as "0".
        QCOMPARE(setting(b, "compresslevel"), QStringLiteral("0"));
        QCOMPARE(setting(b, "ysksx"), QStringLiteral("1234.50"));
        QCOMPARE(setting(b, "yfksx"), QStringLiteral("20.00"));
        QCOMPARE(setting(b, "backupkeep"), QStringLiteral("3"));
    }

    // An empty compresslevel selects no entry (index -1), and accepting stores "-1" back.
    void noCompressionChoiceStoresMinusOne()
    {
        BookContext b;
        Settings(b.book.db()).set(QStringLiteral("compresslevel"), QString());
        Tfmsystemsetup w(b.ctx, b.book.folder(), {}, {}, QPixmap());
        QCOMPARE(child<QComboBox>(w, "cb_compress")->currentIndex(), -1);
        w.accept();
        QCOMPARE(setting(b, "compresslevel"), QStringLiteral("-1"));
    }

    void cancelledChooserKeepsTheFolder()
    {
        BookContext b;
        Settings(b.book.db()).set(QStringLiteral("backuppath"), QStringLiteral("/media/bak/"));
        Tfmsystemsetup w(
            b.ctx, b.book.folder(), [](const QString &) { return QString(); }, {}, QPixmap());
        // The chooser returns an empty path, which keeps the old folder and leaves the dialog
        // usable.
        w.chooseFolder();
        QVERIFY(w.isEnabled());
        w.accept();
        QCOMPARE(setting(b, "backuppath"), QStringLiteral("/media/bak/"));
    }

    // A failing statement in the middle stores nothing of the window.
    void savingIsAllOrNothing()
    {
        BookContext b;
        // The trigger fails only on the yfksx update, which comes after the name and ysksx are
        // written in the same save.
        failingTrigger(b.book.db(), QStringLiteral("t"), QStringLiteral("before update"),
                       QStringLiteral("setting"), QStringLiteral("new.setname='yfksx'"));
        Tfmsystemsetup w(b.ctx, b.book.folder(), {}, {}, QPixmap());
        child<QLineEdit>(w, "edit_coname")->setText(QStringLiteral("新公司"));
        child<QLineEdit>(w, "edit_ysksx")->setText(QStringLiteral("99"));
        w.accept();
        QVERIFY(!w.isSaved());
        QCOMPARE(b.dialogs.messages.size(), 1);
        // The user reads a Chinese sentence; the engine's text goes to the log.
        QStringList sentences;
        // The shown message must be exactly one of the two user-facing sentences for engine or
        // constraint errors.
        for (auto kind : {DbError::Kind::Engine, DbError::Kind::Constraint})
            sentences << DbError::userText(kind);
        QVERIFY2(sentences.contains(b.dialogs.messages.first()), qPrintable(b.dialogs.messages.first()));
        QCOMPARE(CompanyInfo(b.book.db()).value(CompanyInfo::Name), QString());
        // ysksx reads "0" because the failed save was rolled back.
        QCOMPARE(setting(b, "ysksx"), QStringLiteral("0"));
    }

    void logoAndTransparency()
    {
        BookContext b;
        QTemporaryDir pictures;
        // Each changeLogo call takes the next path, so the second call picks the upper-case ".JPG"
        // file.
        QStringList picked{picture(pictures, "a.bmp"), picture(pictures, "b.JPG")};
        Tfmsystemsetup w(
            b.ctx, b.book.folder(), {}, [&] { return picked.takeFirst(); }, QPixmap());
        w.changeLogo();
        QCOMPARE(setting(b, "logo_ext"), QStringLiteral(".bmp"));
        w.changeLogo();
        // The extension is stored in lower case: "b.JPG" becomes ".jpg" and is copied to logo.jpg.
        QCOMPARE(setting(b, "logo_ext"), QStringLiteral(".jpg"));
        QVERIFY(QFile::exists(b.book.folder() + QStringLiteral("/logo.bmp")));
        // Changing the logo leaves the earlier logo.bmp in the book folder.
        QVERIFY(QFile::exists(b.book.folder() + QStringLiteral("/logo.jpg")));
        QVERIFY(!child<QLabel>(w, "img_logo")->pixmap().isNull());
        child<QCheckBox>(w, "cb_trans")->click();
        // The transparency box is stored at once on each click, toggling between "1" and "0".
        QCOMPARE(setting(b, "logo_trans"), QStringLiteral("1"));
        child<QCheckBox>(w, "cb_trans")->click();
        QCOMPARE(setting(b, "logo_trans"), QStringLiteral("0"));
    }

    void unreadablePictureKeepsTheLogo()
    {
        BookContext b;
        Settings(b.book.db()).set(QStringLiteral("logo_ext"), QStringLiteral(".bmp"));
        Tfmsystemsetup w(
            b.ctx, b.book.folder(), {}, [] { return QStringLiteral("/no/such.png"); }, QPixmap());
        w.changeLogo();
        // An unreadable picture leaves the stored extension alone and shows one message.
        QCOMPARE(setting(b, "logo_ext"), QStringLiteral(".bmp"));
        QCOMPARE(b.dialogs.messages.size(), 1);
    }

    // The main window shows the new name and uses the new limits at once.
    void mainWindowFollows()
    {
        BookContext b;
        Tmainform form(b.ctx);
        MaintenanceServices services;
        wireMaintenance(form, b.ctx, services);
        // trigger() opens the dialog modally, so its fields are edited from a timer inside that
        // loop; Escape closes it, which saves.
        QTimer::singleShot(0, [] {
            auto *w = qobject_cast<Tfmsystemsetup *>(QApplication::activeModalWidget());
            QVERIFY(w);
            child<QLineEdit>(*w, "edit_coname")->setText(QStringLiteral("新公司"));
            child<QLineEdit>(*w, "edit_ysksx")->setText(QStringLiteral("300"));
            child<QLineEdit>(*w, "edit_yfksx")->setText(QStringLiteral("400.25"));
            QTest::keyClick(w, Qt::Key_Escape);
        });
        form.trigger(QStringLiteral("menu.settings"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lbl_company"))->text(), QStringLiteral("新公司"));
        QCOMPARE(b.state.companyName, QStringLiteral("新公司"));
        // The typed 300 becomes 30000 fen and 400.25 becomes 40025 fen in the shared state.
        QCOMPARE(b.state.receivableLimit, Money::fromFen(30000));
        QCOMPARE(b.state.payableLimit, Money::fromFen(40025));
    }
};

QTEST_MAIN(TestSystemSetup)
#include "tst_systemsetup.moc"
