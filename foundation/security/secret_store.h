#pragma once
// Server passwords, remembered log-in passwords and other secrets are stored encrypted with a
// random key kept in a key file. A user's own secrets (remembered log-ins) use a key of that user,
// readable by nobody else; secrets of the shared account-set list use the program folder's key,
// which every user of the programs can read, so that each of them can connect. A key file open to
// more users than that has its mode closed before use, with a warning in the log, and is not used
// when its mode cannot be changed. Values written in the older forms are still read.

#include <QString>

#include <optional>

namespace foundation {

/// How a value without the encrypted prefix was written by older versions.
enum class LegacyForm {
    Plain,     ///< stored as it stands (server and head-office passwords)
    Scrambled, ///< stored through ScramblePassword (remembered log-ins, the SMS gateway password)
};

/// Whose key encrypts a secret.
enum class SecretKey {
    User,          ///< the user's own key: "korrin/secret.key" in the user's configuration folder
    ProgramFolder, ///< the key of the program folder's account-set list: "data/zt.key"
};

/// The encrypted text form: "enc1:" (the user's key) or "enc2:" (the program folder's key) +
/// base64(nonce | ciphertext). An empty secret stays empty. Creates the key file on first use.
/// Empty, with a warning in the log, when the key file cannot be read or created; the secret
/// itself is never logged.
QString protectSecret(const QString& plain, SecretKey key = SecretKey::User);

/// The secret behind a stored value: the encrypted forms are decrypted with the key their prefix
/// names (nullopt when the value was altered or written with another key, or the key file cannot
/// be read); any other value is read in its older `legacy` form.
std::optional<QString> unprotectSecret(const QString& stored, LegacyForm legacy = LegacyForm::Plain);

/// True when `stored` is in a form protectSecret writes.
bool isProtectedSecret(const QString& stored);

/// Creates the key file of `key` unless it exists; false (after a warning in the log) when it can
/// be neither read nor created.
bool makeSecretKey(SecretKey key);

/// The key file in use for `key`.
QString secretKeyFile(SecretKey key = SecretKey::User);
/// Points the user's key at another key file (tests); an empty path returns to the default. The
/// program folder's key follows ProgramFolder.
void setSecretKeyFile(const QString& path);

} // namespace foundation
