#include "PasswordHash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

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

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
  Hmac hmac(password);
  QByteArray out;
  for (quint32 block = 1; out.size() < length; ++block) {
    QByteArray msg = salt;
    msg.append(char(block >> 24)).append(char(block >> 16)).append(char(block >> 8)).append(char(block));
    QByteArray u = hmac(msg);
    QByteArray t = u;
    for (int i = 1; i < iterations; ++i) {
      u = hmac(u);
      for (int j = 0; j < t.size(); ++j) t[j] = char(t[j] ^ u[j]);
    }
    out += t;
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
