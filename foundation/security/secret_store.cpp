/*
 * Encrypts short texts with libsodium's secretbox and manages the key files this needs.
 * protectSecret gets a key through loadKey, which looks in the process-wide cache, then reads the
 * file, then creates it; unprotectSecret takes the same path but with creation switched off. The
 * prefix written before the base64 text records which key was used, so decryption needs no hint
 * from the caller. The cache and the override path are shared by all threads and are touched under
 * one mutex.
 */
#include "foundation/security/secret_store.h"

#include "foundation/core/program_folder.h"
#include "foundation/security/scramble_password.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

// Both prefixes must stay prefixSize characters long, because unprotectSecret cuts off that many
// whichever one it finds. Stored values carry them, so changing one would make existing values
// read as the older form.
const QLatin1String userPrefix("enc1:");
const QLatin1String folderPrefix("enc2:");
constexpr qsizetype prefixSize = 5;
constexpr qsizetype nonceSize = crypto_secretbox_NONCEBYTES;
constexpr qsizetype macSize = crypto_secretbox_MACBYTES;

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// A key is read once per key file and kept for the life of the process.
struct KeyCache
{
    // Guards both members below; loadKey, secretKeyFile and setSecretKeyFile take it before they
    // touch them.
    std::mutex mutex;
    QString overridePath;
    // Indexed by file path rather than by SecretKey, so a changed path leads to a fresh lookup
    // instead of the key of the former file.
    QHash<QString, Key> keys;
};

KeyCache& keyCache()
{
    static KeyCache cache;
    return cache;
}

QString defaultKeyFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1String("/korrin/secret.key");
}

// The caller must hold the cache mutex, as overridePath may be changed by another thread. The
// override applies to the user's key alone.
QString keyFileLocked(const KeyCache& cache, SecretKey which)
{
    if (which == SecretKey::ProgramFolder)
        return ProgramFolder::dataFolder() + QLatin1String("/zt.key");
    return cache.overridePath.isEmpty() ? defaultKeyFile() : cache.overridePath;
}

// The user's key is the user's alone; the program folder's key is read by the folder's group too.
mode_t allowedKeyMode(SecretKey which)
{
    return which == SecretKey::ProgramFolder ? 0640 : 0600;
}

std::optional<Key> readKey(const QString& path, SecretKey which)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("secret store: cannot read the key file %s: %s", qUtf8Printable(path),
                 qUtf8Printable(file.errorString()));
        return std::nullopt;
    }
    // A key others could read (a copy restored with the wrong mode, a umask) is closed before it is
    // used; one whose mode cannot be mended is not used at all.
    struct stat info = {};
    // The mode is read and changed through the open handle, not the path, so it belongs to the
    // very file whose bytes are read below, even if the name is replaced meanwhile.
    if (::fstat(file.handle(), &info) != 0) {
        qWarning("secret store: cannot read the mode of the key file %s", qUtf8Printable(path));
        return std::nullopt;
    }
    const mode_t mode = info.st_mode & 0777;
    const mode_t allowed = allowedKeyMode(which);
    // Masking takes bits away and adds none. A user key with mode 0644 has 0044 outside 0600 and
    // is set to 0600; one with 0400 has nothing outside and stays as it is.
    if ((mode & ~allowed) != 0) {
        if (::fchmod(file.handle(), mode & allowed) != 0) {
            qWarning("secret store: the key file %s has mode %o, open to more users than %o, and its mode "
                     "cannot be changed: %s; it is not used",
                     qUtf8Printable(path), unsigned(mode), unsigned(allowed), qUtf8Printable(qt_error_string(errno)));
            return std::nullopt;
        }
        qWarning("secret store: the key file %s had mode %o, open to more users than %o; its mode was set to %o",
                 qUtf8Printable(path), unsigned(mode), unsigned(allowed), unsigned(mode & allowed));
    }
    // One byte more than a key is requested so that a file that is too long shows up as a wrong
    // size instead of being cut to a plausible key.
    QByteArray bytes = file.read(crypto_secretbox_KEYBYTES + 1);
    if (bytes.size() != crypto_secretbox_KEYBYTES) {
        qWarning("secret store: the key file %s is damaged", qUtf8Printable(path));
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
        return std::nullopt;
    }
    Key key;
    std::copy(bytes.cbegin(), bytes.cend(), key.begin());
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    return key;
}

// Written to a private temporary file and then hard-linked into place, so that two programs
// starting at once never see a half-written key nor replace each other's.
std::optional<Key> createKey(const QString& path, SecretKey which)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        qWarning("secret store: cannot create the folder %s", qUtf8Printable(folder));
        return std::nullopt;
    }
    Key key;
    randombytes_buf(key.data(), key.size());

    // The temporary file must lie in the key's own folder, since a hard link cannot cross file
    // systems. Its own name is removed when temp goes out of scope, while the linked name remains.
    QTemporaryFile temp(folder + QLatin1String("/secret.key.XXXXXX"));
    bool written = temp.open(); // created with mode 0600
    if (written && which == SecretKey::ProgramFolder) {
        // The program folder's key is read by every user who runs the programs from the folder and
        // by nobody else: those users share `data/` (they all write the list database there), so
        // the key takes the data folder's group and is readable by that group, not by others.
        // Mode 0600 would lock out every user but the one who happened to create the list.
        struct stat folderInfo = {};
        // An owner of -1 leaves the user unchanged. Failing to set the group just logs a warning,
        // because the creating user can still use the key; failing to set the mode below stops the
        // creation.
        if (::stat(QFile::encodeName(folder).constData(), &folderInfo) == 0 &&
            ::fchown(temp.handle(), static_cast<uid_t>(-1), folderInfo.st_gid) != 0)
            qWarning("secret store: the key file %s keeps the creating user's group", qUtf8Printable(path));
        written = ::fchmod(temp.handle(), 0640) == 0;
    }
    if (written) {
        const auto size = static_cast<qint64>(key.size());
        // The bytes are flushed and synced before the link is made, so the final name does not
        // appear ahead of its contents, even across a crash.
        written = temp.write(reinterpret_cast<const char*>(key.data()), size) == size && temp.flush() &&
                  ::fsync(temp.handle()) == 0;
    }
    if (!written) {
        qWarning("secret store: cannot write the key file %s: %s", qUtf8Printable(path),
                 qUtf8Printable(temp.errorString()));
        sodium_memzero(key.data(), key.size());
        return std::nullopt;
    }
    // Unlike a rename, link refuses to replace an existing name. A program that loses the race
    // therefore discards its own key and reads the winner's, and both encrypt with the same one.
    if (::link(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        sodium_memzero(key.data(), key.size());
        if (errno == EEXIST)
            return readKey(path, which);
        qWarning("secret store: cannot create the key file %s: %s", qUtf8Printable(path),
                 qUtf8Printable(qt_error_string(errno)));
        return std::nullopt;
    }
    return key;
}

// The lock is held during the file work too, so two threads cannot both create a key. With create
// false a missing file gives nullopt, because a new random key could not open an existing value.
// Failures are not cached, so the next call tries the file again.
std::optional<Key> loadKey(SecretKey which, bool create)
{
    KeyCache& cache = keyCache();
    const std::lock_guard lock(cache.mutex);
    const QString path = keyFileLocked(cache, which);
    if (const auto found = cache.keys.constFind(path); found != cache.keys.cend())
        return *found;
    std::optional<Key> key;
    if (QFileInfo::exists(path))
        key = readKey(path, which);
    else if (create)
        key = createKey(path, which);
    if (key)
        cache.keys.insert(path, *key);
    return key;
}

} // namespace

bool isProtectedSecret(const QString& stored)
{
    return stored.startsWith(userPrefix) || stored.startsWith(folderPrefix);
}

bool makeSecretKey(SecretKey which)
{
    // The library must be started first, since createKey draws the key from its random generator.
    return sodiumReady() && loadKey(which, true).has_value();
}

QString protectSecret(const QString& plain, SecretKey which)
{
    if (plain.isEmpty())
        return {};
    if (!sodiumReady()) {
        qWarning("secret store: the crypto library failed to start");
        return {};
    }
    const std::optional<Key> key = loadKey(which, true);
    if (!key) {
        qWarning("secret store: no key; the secret was not stored");
        return {};
    }
    QByteArray message = plain.toUtf8();
    // The layout is nonce, authentication tag, then ciphertext of the message's length. The three
    // bytes of "abc" give 24 + 16 + 3 = 43 bytes, which is 60 base64 characters and 65 with the
    // prefix.
    QByteArray box(nonceSize + macSize + message.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A nonce must not repeat under one key, so each call draws a new one. Protecting the same
    // secret twice therefore gives different texts, which cannot be compared to see whether the
    // secrets are equal.
    randombytes_buf(nonce, nonceSize);
    crypto_secretbox_easy(nonce + nonceSize, reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce, key->data());
    sodium_memzero(message.data(), static_cast<size_t>(message.size()));
    return (which == SecretKey::ProgramFolder ? folderPrefix : userPrefix) + QString::fromLatin1(box.toBase64());
}

std::optional<QString> unprotectSecret(const QString& stored, LegacyForm legacy)
{
    if (!isProtectedSecret(stored))
        return legacy == LegacyForm::Scrambled ? ScramblePassword(stored, 1) : stored;

    const SecretKey which = stored.startsWith(folderPrefix) ? SecretKey::ProgramFolder : SecretKey::User;
    const auto decoded = QByteArray::fromBase64Encoding(QStringView(stored).mid(prefixSize).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& box = decoded.decoded;
    // The size test keeps the message length computed below from going negative; a box of exactly
    // nonce plus tag is accepted and decrypts to an empty text.
    if (!decoded || box.size() < nonceSize + macSize || !sodiumReady())
        return std::nullopt;
    const std::optional<Key> key = loadKey(which, false);
    if (!key)
        return std::nullopt;

    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    QByteArray message(box.size() - nonceSize - macSize, Qt::Uninitialized);
    // The tag is checked before anything is decrypted, so an altered value or a wrong key ends
    // here rather than yielding garbage.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()), nonce + nonceSize,
                                   static_cast<unsigned long long>(box.size() - nonceSize), nonce, key->data()) != 0)
        return std::nullopt;
    QString plain = QString::fromUtf8(message);
    sodium_memzero(message.data(), static_cast<size_t>(message.size()));
    return plain;
}

QString secretKeyFile(SecretKey which)
{
    KeyCache& cache = keyCache();
    const std::lock_guard lock(cache.mutex);
    return keyFileLocked(cache, which);
}

void setSecretKeyFile(const QString& path)
{
    KeyCache& cache = keyCache();
    const std::lock_guard lock(cache.mutex);
    cache.overridePath = path;
    // Clearing drops the program folder's key as well. It also makes a file rewritten under the
    // same path be read again.
    cache.keys.clear();
}

} // namespace foundation
