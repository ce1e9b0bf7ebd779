#include "common/dialogs.h"

bool Names::hasSpecialChars(const QString &name)
{
    // Reports put names between 【 and 】; voucher grids are stored as text
    // split at ↑ and ↓, so a name holding one would split its line.
    for (const QChar c : {u'【', u'】', u'↑', u'↓'})
        if (name.contains(c))
            return true;
    return false;
}

bool Names::checkSpecialChars(const QString &name, Dialogs &dialogs)
{
    if (!hasSpecialChars(name))
        return true;
    dialogs.message(QStringLiteral("请不要使用特殊的字符"));
    return false;
}
