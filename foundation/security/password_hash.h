#pragma once
// Operator, administrator and card passwords are stored as salted Argon2id hashes. Databases
// from before hold the plain value; it is accepted once and the caller then stores the hash.

#include <QString>

namespace foundation {

struct PasswordCheck
{
    bool accepted = false;
    bool needsRehash = false; ///< accepted, and the stored value should be replaced by hashPassword(typed)
};

/// A new salted hash of `password` in the self-describing "$argon2id$..." text form. Never empty:
/// should hashing fail (out of memory), the result is a hash that no password matches, so the
/// account is locked rather than left open.
QString hashPassword(const QString& password);

/// Compares the typed password with the stored value: a hash is verified; any other value is a
/// legacy plain password, compared unchanged (empty matches empty) and flagged for rehashing.
PasswordCheck checkPassword(const QString& stored, const QString& typed);

/// True when `stored` is in the hash form that hashPassword writes.
bool isPasswordHash(const QString& stored);

} // namespace foundation
