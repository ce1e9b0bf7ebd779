/*
 * Detects the bracket characters 【 and 】 in a name; checkSpecialChars also shows a warning when
 * either appears.
 */
#include "shell/dialogs.h"

bool Names::hasSpecialChars(const QString &name)
{
    return name.contains(QStringLiteral("【")) || name.contains(QStringLiteral("】"));
}

bool Names::checkSpecialChars(const QString &name, Dialogs &dialogs)
{
    if (!hasSpecialChars(name))
        return true;
    dialogs.message(QStringLiteral("请不要使用特殊的字符"));
    return false;
}
