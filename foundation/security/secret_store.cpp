#include "foundation/security/secret_store.h"

#include "foundation/security/scramble_password.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <sodium.h>
#include <unistd.h>

namespace foundation {

namespace {

const char protectedPrefix[] = "enc1:";
constexpr qsizetype nonceSize = crypto_secretbox_NONCEBYTES;
constexpr qsizetype macSize = crypto_secretbox_MACBYTES;

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The key is read once per key file and kept for the life of the process.
struct KeyCache
{
    std::mutex mutex;
    QString overridePath;
    QString loadedPath;
    std::optional<Key> key;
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

QString keyFileLocked(const KeyCache& cache)
{
    return cache.overridePath.isEmpty() ? defaultKeyFile() : cache.overridePath;
}

std::optional<Key> readKey(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("secret store: cannot read the key file %s: %s", qUtf8Printable(path),
                 qUtf8Printable(file.errorString()));
        return std::nullopt;
    }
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
std::optional<Key> createKey(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        qWarning("secret store: cannot create the folder %s", qUtf8Printable(folder));
        return std::nullopt;
    }
    Key key;
    randombytes_buf(key.data(), key.size());

    QTemporaryFile temp(folder + QLatin1String("/secret.key.XXXXXX"));
    bool written = temp.open(); // created with mode 0600
    if (written) {
        const auto size = static_cast<qint64>(key.size());
        written = temp.write(reinterpret_cast<const char*>(key.data()), size) == size && temp.flush() &&
                  ::fsync(temp.handle()) == 0;
    }
    if (!written) {
        qWarning("secret store: cannot write the key file %s: %s", qUtf8Printable(path),
                 qUtf8Printable(temp.errorString()));
        sodium_memzero(key.data(), key.size());
        return std::nullopt;
    }
    if (::link(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        sodium_memzero(key.data(), key.size());
        if (errno == EEXIST)
            return readKey(path);
        qWarning("secret store: cannot create the key file %s: %s", qUtf8Printable(path),
                 qUtf8Printable(qt_error_string(errno)));
        return std::nullopt;
    }
    return key;
}

std::optional<Key> loadKey(bool create)
{
    KeyCache& cache = keyCache();
    const std::lock_guard lock(cache.mutex);
    const QString path = keyFileLocked(cache);
    if (cache.key && cache.loadedPath == path)
        return cache.key;
    std::optional<Key> key;
    if (QFileInfo::exists(path))
        key = readKey(path);
    else if (create)
        key = createKey(path);
    if (key) {
        cache.key = key;
        cache.loadedPath = path;
    }
    return key;
}

} // namespace

bool isProtectedSecret(const QString& stored)
{
    return stored.startsWith(QLatin1String(protectedPrefix));
}

QString protectSecret(const QString& plain)
{
    if (plain.isEmpty())
        return {};
    if (!sodiumReady()) {
        qWarning("secret store: the crypto library failed to start");
        return {};
    }
    const std::optional<Key> key = loadKey(true);
    if (!key) {
        qWarning("secret store: no key; the secret was not stored");
        return {};
    }
    QByteArray message = plain.toUtf8();
    QByteArray box(nonceSize + macSize + message.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, nonceSize);
    crypto_secretbox_easy(nonce + nonceSize, reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce, key->data());
    sodium_memzero(message.data(), static_cast<size_t>(message.size()));
    return QLatin1String(protectedPrefix) + QString::fromLatin1(box.toBase64());
}

std::optional<QString> unprotectSecret(const QString& stored, LegacyForm legacy)
{
    if (!isProtectedSecret(stored))
        return legacy == LegacyForm::Scrambled ? ScramblePassword(stored, 1) : stored;

    const auto decoded =
        QByteArray::fromBase64Encoding(QStringView(stored).mid(QLatin1String(protectedPrefix).size()).toLatin1(),
                                       QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& box = decoded.decoded;
    if (!decoded || box.size() < nonceSize + macSize || !sodiumReady())
        return std::nullopt;
    const std::optional<Key> key = loadKey(false);
    if (!key)
        return std::nullopt;

    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    QByteArray message(box.size() - nonceSize - macSize, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()), nonce + nonceSize,
                                   static_cast<unsigned long long>(box.size() - nonceSize), nonce, key->data()) != 0)
        return std::nullopt;
    QString plain = QString::fromUtf8(message);
    sodium_memzero(message.data(), static_cast<size_t>(message.size()));
    return plain;
}

QString secretKeyFile()
{
    KeyCache& cache = keyCache();
    const std::lock_guard lock(cache.mutex);
    return keyFileLocked(cache);
}

void setSecretKeyFile(const QString& path)
{
    KeyCache& cache = keyCache();
    const std::lock_guard lock(cache.mutex);
    cache.overridePath = path;
    cache.key.reset();
    cache.loadedPath.clear();
}

} // namespace foundation
