#pragma once
// Login passwords are stored as salted PBKDF2-SHA256 hashes, in one text of this form:
//
//   pbkdf2-sha256$<iterations>$<salt>$<hash>
//
// iterations in decimal; salt (16 random bytes) and hash (32 bytes) in standard base64 with
// padding. The whole text is at most 100 characters (Users.Passwd holds 128). A stored value
// not of this form is a legacy clear-text password: the login compares it with
// ConstantTimeEquals and replaces it by Hash() at the first successful login.
#include <QByteArray>
#include <QString>

namespace PasswordHash {

// New hashes take 600,000 iterations (OWASP's figure for PBKDF2-SHA256). A stored hash carries its
// own count, so older ones (100,000) stay valid; the login replaces them (NeedsRehash).
inline constexpr int DefaultIterations = 600000;
inline constexpr int SaltBytes = 16;
inline constexpr int HashBytes = 32;

// A new hash of the password with a fresh random salt (from the system's secure source).
QString Hash(const QString& password, int iterations = DefaultIterations);
// Whether the password matches a stored hash; false for anything that is not a well-formed hash.
// The comparison takes the same time wherever the first difference is.
bool Verify(const QString& password, const QString& stored);
// Whether the stored text is a hash of this form (and not a legacy clear value).
bool IsHash(const QString& stored);
// Whether a stored hash was made with fewer iterations than DefaultIterations (the login then
// replaces it by a fresh one); false for anything that is not a well-formed hash.
bool NeedsRehash(const QString& stored);

// The key derivation itself (RFC 8018), exposed for its test vectors.
QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);
// Compares two byte strings in time that depends only on their lengths.
bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b);

}  // namespace PasswordHash
