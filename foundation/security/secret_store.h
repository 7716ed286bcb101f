#pragma once
// Server passwords, remembered log-in passwords and other secrets are stored encrypted with a
// random key of the user's own, kept in a key file only that user can read. Values written in
// the older forms are still read.

#include <QString>

#include <optional>

namespace foundation {

/// How a value without the encrypted prefix was written by older versions.
enum class LegacyForm {
    Plain,     ///< stored as it stands (server and head-office passwords)
    Scrambled, ///< stored through ScramblePassword (remembered log-ins, the SMS gateway password)
};

/// The encrypted text form: "enc1:" + base64(nonce | ciphertext). An empty secret stays empty.
/// Creates the key file on first use. Empty, with a warning in the log, when the key file cannot
/// be read or created; the secret itself is never logged.
QString protectSecret(const QString& plain);

/// The secret behind a stored value: the encrypted form is decrypted (nullopt when it was altered
/// or written with another key); any other value is read in its older `legacy` form.
std::optional<QString> unprotectSecret(const QString& stored, LegacyForm legacy = LegacyForm::Plain);

/// True when `stored` is in the form protectSecret writes.
bool isProtectedSecret(const QString& stored);

/// The key file in use: by default "korrin/secret.key" in the user's configuration folder.
QString secretKeyFile();
/// Points the store at another key file (tests); an empty path returns to the default.
void setSecretKeyFile(const QString& path);

} // namespace foundation
