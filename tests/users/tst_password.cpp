/*
 * Checks Password::digest against a fixed hex digest for an ASCII password, and for Chinese text
 * against the MD5 hex of its GBK bytes. It also checks that Password::matches ignores blanks
 * around the stored digest but compares the password with case.
 */
#include <QTest>

#include "users/password.h"

class TestPassword : public QObject {
    Q_OBJECT
private slots:
    void digests_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("digest");
        QTest::newRow("ascii") << "qorvu"
                               << "2562d3ef5ad2c775c93a19799b55b187";
        // GBK bytes of 密码 are C3 DC C2 EB.
        QTest::newRow("chinese in gbk")
            << "密码"
            << QString::fromLatin1(
                   QCryptographicHash::hash(QByteArray("\xC3\xDC\xC2\xEB"), QCryptographicHash::Md5).toHex());
    }
    void digests()
    {
        QFETCH(QString, password);
        QFETCH(QString, digest);
        QCOMPARE(Password::digest(password), digest);
    }
    void matchingIgnoresStoredBlanksButNotCase()
    {
        QVERIFY(Password::matches("qorvu", " 2562d3ef5ad2c775c93a19799b55b187 "));
        // Only the first letter's case differs, and that is enough to refuse.
        QVERIFY(!Password::matches("Qorvu", "2562d3ef5ad2c775c93a19799b55b187"));
    }
};

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
