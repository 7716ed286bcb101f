#pragma once
// The text form of an MD5 digest: SQL Server logins whose name contains "MD5" are given this form of the
// typed password instead of the password itself.

#include <QString>

namespace foundation {

/// The MD5 digest (RFC 1321) of the text's UTF-8 bytes as 32 capital hexadecimal digits, unquoted.
QString Md5Hex(const QString& text);

} // namespace foundation
