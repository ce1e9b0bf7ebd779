#pragma once

#include <QString>

namespace Password {
// MD5 of the password's bytes in code page 936 (GB18030 when a character is
// outside it), 32 lower-case hex digits.
QString digest(const QString &password);
// Compares a typed password with a stored digest (blanks around it ignored).
bool matches(const QString &password, const QString &storedDigest);
// Passwords are at most this long.
constexpr int MaxLength = 12;
// The password every new staff member gets.
inline const QString DefaultStaffPassword = QStringLiteral("888");
} // namespace Password
