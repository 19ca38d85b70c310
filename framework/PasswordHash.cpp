#include "PasswordHash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <iterator>

namespace PasswordHash {
namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kBlock = 64;  // SHA-256 block size

// HMAC-SHA256 with the key pads computed once.
class Hmac {
 public:
  explicit Hmac(QByteArray key) {
    if (key.size() > kBlock) key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    key = key.leftJustified(kBlock, '\0');
    ipad_.resize(kBlock);
    opad_.resize(kBlock);
    for (int i = 0; i < kBlock; ++i) {
      ipad_[i] = char(key[i] ^ 0x36);
      opad_[i] = char(key[i] ^ 0x5c);
    }
  }
  QByteArray operator()(const QByteArray& msg) {
    inner_.reset();
    inner_.addData(ipad_);
    inner_.addData(msg);
    outer_.reset();
    outer_.addData(opad_);
    outer_.addData(inner_.resultView());
    return outer_.result();
  }

 private:
  QByteArray ipad_, opad_;
  QCryptographicHash inner_{QCryptographicHash::Sha256};
  QCryptographicHash outer_{QCryptographicHash::Sha256};
};

}  // namespace

namespace {
// SHA-256 (FIPS 180-4) compression, for the iteration loop: every iteration hashes one 32-byte
// value under a fixed key, so the key's inner and outer states are computed once and each
// iteration costs two compressions and no allocation.
constexpr quint32 kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
constexpr quint32 kIV[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr quint32 Rotr(quint32 x, int n) { return (x >> n) | (x << (32 - n)); }

// One compression of the state with a block given as sixteen big-endian words.
void Compress(quint32 h[8], const quint32 block[16]) {
  quint32 w[64];
  for (int i = 0; i < 16; ++i) w[i] = block[i];
  for (int i = 16; i < 64; ++i) {
    const quint32 s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const quint32 s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  quint32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
  for (int i = 0; i < 64; ++i) {
    const quint32 t1 = k + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kK[i] + w[i];
    const quint32 t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    k = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
  }
  h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += k;
}

// HMAC-SHA256 of 32-byte messages under one key, from the key's precomputed states.
class FastHmac {
 public:
  explicit FastHmac(QByteArray key) {
    if (key.size() > kBlock) key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    key = key.leftJustified(kBlock, '\0');
    quint32 ipad[16], opad[16];
    for (int i = 0; i < 16; ++i) {
      quint32 word = 0;
      for (int j = 0; j < 4; ++j) word = (word << 8) | quint8(key[4 * i + j]);
      ipad[i] = word ^ 0x36363636u;
      opad[i] = word ^ 0x5c5c5c5cu;
    }
    std::copy(std::begin(kIV), std::end(kIV), inner_);
    std::copy(std::begin(kIV), std::end(kIV), outer_);
    Compress(inner_, ipad);
    Compress(outer_, opad);
  }
  // msg and out: eight big-endian words (32 bytes); they may be the same array.
  void operator()(const quint32 msg[8], quint32 out[8]) const {
    // One block after the key's: the message, the padding bit, and the length (64 + 32 bytes).
    quint32 block[16] = {};
    std::copy(msg, msg + 8, block);
    block[8] = 0x80000000u;
    block[15] = (kBlock + 32) * 8;
    quint32 h[8];
    std::copy(inner_, inner_ + 8, h);
    Compress(h, block);
    std::copy(h, h + 8, block);
    std::copy(outer_, outer_ + 8, h);
    Compress(h, block);
    std::copy(h, h + 8, out);
  }

 private:
  quint32 inner_[8], outer_[8];
};

void ToWords(const QByteArray& bytes, quint32 out[8]) {
  for (int i = 0; i < 8; ++i)
    out[i] = quint32(quint8(bytes[4 * i])) << 24 | quint32(quint8(bytes[4 * i + 1])) << 16 |
             quint32(quint8(bytes[4 * i + 2])) << 8 | quint32(quint8(bytes[4 * i + 3]));
}

QByteArray FromWords(const quint32 words[8]) {
  QByteArray out(32, '\0');
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 4; ++j) out[4 * i + j] = char(words[i] >> (24 - 8 * j));
  return out;
}
}  // namespace

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
  Hmac hmac(password);
  const FastHmac fast(password);
  QByteArray out;
  for (quint32 block = 1; out.size() < length; ++block) {
    QByteArray msg = salt;
    msg.append(char(block >> 24)).append(char(block >> 16)).append(char(block >> 8)).append(char(block));
    quint32 u[8], t[8];
    ToWords(hmac(msg), u);
    std::copy(u, u + 8, t);
    for (int i = 1; i < iterations; ++i) {
      fast(u, u);
      for (int j = 0; j < 8; ++j) t[j] ^= u[j];
    }
    out += FromWords(t);
  }
  return out.left(length);
}

bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

QString Hash(const QString& password, int iterations) {
  QByteArray salt(SaltBytes, '\0');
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
  if (!ok || p.iterations < 1 || p.iterations > 10000000) return false;
  auto decode = [](const QString& s, QByteArray& out) {
    auto r = QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r) return false;
    out = *r;
    return true;
  };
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
