#include "users/password.h"

#include <QCryptographicHash>
#include <QStringEncoder>

QString Password::digest(const QString &password)
{
    QStringEncoder gbk("GBK");
    QByteArray bytes = gbk.isValid() ? QByteArray(gbk(password)) : password.toLatin1();
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

bool Password::matches(const QString &password, const QString &storedDigest)
{
    return digest(password) == storedDigest.trimmed();
}
