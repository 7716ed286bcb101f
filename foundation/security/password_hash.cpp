/*
 * Turns passwords into Argon2id text with libsodium and checks typed passwords against stored
 * values. checkPassword lets isPasswordHash choose the route: a value with the hash prefix is
 * verified as a hash, anything else is compared byte by byte as plain text. Both routes work on
 * UTF-8 bytes of the typed password.
 */
#include "foundation/security/password_hash.h"

#include <QByteArray>
#include <QtGlobal>

#include <sodium.h>

namespace foundation {

namespace {

const char hashPrefix[] = "$argon2id$";

// A well-formed hash of nothing: crypto_pwhash_str_verify rejects it for every password.
const char lockedHash[] = "$argon2id$v=19$m=65536,t=2,p=1$locked";

bool sodiumReady()
{
    // sodium_init returns 1 when the library was already started, so just a negative result is a
    // failure; the static keeps the first outcome for the whole process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString hashPassword(const QString& password)
{
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (!sodiumReady() ||
        crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        qWarning("hashPassword: hashing failed; the account stays locked until its password is set again");
        return QString::fromLatin1(lockedHash);
    }
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(hashPrefix));
}

PasswordCheck checkPassword(const QString& stored, const QString& typed)
{
    const QByteArray typedUtf8 = typed.toUtf8();
    if (isPasswordHash(stored)) {
        const QByteArray storedLatin1 = stored.toLatin1();
        if (!sodiumReady() || crypto_pwhash_str_verify(storedLatin1.constData(), typedUtf8.constData(),
                                                       static_cast<unsigned long long>(typedUtf8.size())) != 0)
            return {};
        // Hashes written with weaker settings than today's are upgraded on the next log-in.
        const bool weaker = crypto_pwhash_str_needs_rehash(storedLatin1.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                           crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
        return {true, weaker};
    }
    const QByteArray storedUtf8 = stored.toUtf8();
    // sodium_memcmp takes one length for both buffers, so the sizes must be found equal first; its
    // running time does not show where the bytes differ.
    const bool equal = storedUtf8.size() == typedUtf8.size() &&
                       (storedUtf8.isEmpty() || sodium_memcmp(storedUtf8.constData(), typedUtf8.constData(),
                                                              static_cast<size_t>(storedUtf8.size())) == 0);
    // A matching plain value gives {true, true}, a mismatch {false, false}.
    return {equal, equal};
}

} // namespace foundation
