#include "users/password.h"

#include <QCryptographicHash>
#include <QStringEncoder>

QString Password::digest(const QString &password)
{
    QStringEncoder gbk("GBK");
    QByteArray bytes = gbk.isValid() ? QByteArray(gbk(password)) : password.toLatin1();
    // GBK writes "?" for a character it lacks, which would make "a?" open an
    // account whose password is "a" and such a character. GB18030 holds every
    // character and agrees with GBK on the ones GBK has.
    if (gbk.isValid() && gbk.hasError()) {
        QStringEncoder gb18030("GB18030");
        if (gb18030.isValid())
            bytes = gb18030(password);
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

bool Password::matches(const QString &password, const QString &storedDigest)
{
    return digest(password) == storedDigest.trimmed();
}
