/*
 * Turns a password into a text that carries its own salt and iteration count, and checks passwords
 * against such texts. Hash draws a salt, derives the key and joins the parts with '$'; Verify
 * takes them apart, derives again with the stored salt and count, and compares. Parse alone
 * decides what is well formed, so IsHash, NeedsRehash and Verify agree on it.
 */
#include "PasswordHash.h"

#include <QRandomGenerator>
#include <QStringList>
#include <openssl/evp.h>
#include <stdexcept>

namespace PasswordHash {
namespace {
const QString kScheme = QStringLiteral("pbkdf2-sha256");
}  // namespace

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
  // libcrypto's derivation: the same RFC 8018 function, with the processor's SHA instructions
  // where it has them (600,000 iterations take a fraction of a second).
  QByteArray out(length, '\0');
  if (iterations < 1 || length < 1 ||
      PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                        EVP_sha256(), length, reinterpret_cast<unsigned char*>(out.data())) != 1)
    throw std::runtime_error("PBKDF2-SHA256 failed");
  return out;
}

bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Differences are gathered without an early exit: 0x41 against 0x43 leaves bit 0x02 set, and no
  // later byte can clear it.
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

QString Hash(const QString& password, int iterations) {
  QByteArray salt(SaltBytes, '\0');
  // Filled as 32-bit words, 16 / 4 = 4 of them, so SaltBytes must stay a multiple of 4 or the last
  // bytes remain zero.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), SaltBytes / 4);
  const QByteArray hash = Pbkdf2Sha256(password.toUtf8(), salt, iterations, HashBytes);
  return kScheme + u'$' + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$' +
         QString::fromLatin1(hash.toBase64());
}

namespace {
struct Parsed {
  int iterations = 0;
  QByteArray salt, hash;
};
bool Parse(const QString& stored, Parsed& p) {
  const QStringList parts = stored.split(u'$');
  if (parts.size() != 4 || parts[0] != kScheme) return false;
  bool ok = false;
  p.iterations = parts[1].toInt(&ok);
  // The cap bounds the work of one Verify; a count given to Hash must stay within it, or the
  // resulting text is not recognised.
  if (!ok || p.iterations < 1 || p.iterations > 10000000) return false;
  auto decode = [](const QString& s, QByteArray& out) {
    auto r = QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r) return false;
    out = *r;
    return true;
  };
  // Verify derives exactly HashBytes, so changing that constant makes existing hashes
  // unrecognised; the salt may have any length but zero.
  return decode(parts[2], p.salt) && decode(parts[3], p.hash) && !p.salt.isEmpty() && p.hash.size() == HashBytes;
}
}  // namespace

bool IsHash(const QString& stored) {
  Parsed p;
  return Parse(stored, p);
}

bool NeedsRehash(const QString& stored) {
  Parsed p;
  return Parse(stored, p) && p.iterations < DefaultIterations;
}

bool Verify(const QString& password, const QString& stored) {
  Parsed p;
  if (!Parse(stored, p)) return false;
  return ConstantTimeEquals(Pbkdf2Sha256(password.toUtf8(), p.salt, p.iterations, HashBytes), p.hash);
}

}  // namespace PasswordHash
