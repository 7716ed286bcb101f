#include "foundation/security/md5.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace foundation {

QString Md5Hex(const QString& text)
{
    // UTF-8, like every other text the system stores, so that the logins created by the maintenance tool
    // and the programs that connect with them agree on the bytes of non-ASCII passwords.
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex()).toUpper();
}

} // namespace foundation
