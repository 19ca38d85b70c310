// The salted password hashes of the login and the first supervisor.
#include <QMessageAuthenticationCode>
#include <QTest>

#include "framework/PasswordHash.h"
#include "tests/support/TestRegistry.h"

// Checks password hashing at two levels: fixed vectors go straight to Pbkdf2Sha256, while the
// later tests work on the stored text that Hash writes and Verify, IsHash and NeedsRehash read.
// That text has four parts split by '$': scheme, iteration count, salt and digest, the last two in
// base64. Qt Test pairs each _data slot with the test of the same name, and the column names must
// match those in its QFETCH lines. The tests share no state and can run in any order.
class tst_OpenDbPassword : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void pbkdf2Vectors_data();
  void pbkdf2Vectors();
  void hashAndVerify();
  void olderHashes();
  void malformed_data();
  void malformed();
};

void tst_OpenDbPassword::pbkdf2Vectors_data() {
  QTest::addColumn<QByteArray>("password");
  QTest::addColumn<QByteArray>("salt");
  QTest::addColumn<int>("iterations");
  QTest::addColumn<int>("length");
  QTest::addColumn<QByteArray>("hex");
  QTest::newRow("1") << QByteArray("password") << QByteArray("salt") << 1 << 32
                     << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
  QTest::newRow("2") << QByteArray("password") << QByteArray("salt") << 2 << 32
                     << QByteArray("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
  QTest::newRow("4096") << QByteArray("password") << QByteArray("salt") << 4096 << 32
                        << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
  // 100 bytes is over SHA-256's 64-byte block, so HMAC must hash the key before using it.
  QTest::newRow("long key") << QByteArray(100, 'k') << QByteArray("salt") << 3 << 32
                            << QByteArray();  // checked against the plain HMAC form below
  // 40 bytes need two 32-byte blocks: all of the first and 8 bytes of the second.
  QTest::newRow("two blocks") << QByteArray("passwordPASSWORDpassword") << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt")
                              << 4096 << 40
                              << QByteArray("348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9");
}

void tst_OpenDbPassword::pbkdf2Vectors() {
  QFETCH(QByteArray, password);
  QFETCH(QByteArray, salt);
  QFETCH(int, iterations);
  QFETCH(int, length);
  QFETCH(QByteArray, hex);
  // Works out block 1 only, so a row without a hex value must ask for at most 32 bytes.
  if (hex.isEmpty()) {
    // U1 ^ U2 ^ U3 computed with Qt's HMAC.
    QByteArray msg = salt + QByteArray("\0\0\0\1", 4);
    // The salt is followed by the block number as four big-endian bytes; without the explicit
    // length 4 the literal would end at its first zero.
    QByteArray u = QMessageAuthenticationCode::hash(msg, password, QCryptographicHash::Sha256), t = u;
    // Starts at 1 because t already holds U1: 3 iterations make two more rounds.
    for (int i = 1; i < iterations; ++i) {
      u = QMessageAuthenticationCode::hash(u, password, QCryptographicHash::Sha256);
      for (int j = 0; j < t.size(); ++j) t[j] = char(t[j] ^ u[j]);
    }
    hex = t.left(length).toHex();
  }
  QCOMPARE(PasswordHash::Pbkdf2Sha256(password, salt, iterations, length).toHex(), hex);
}

void tst_OpenDbPassword::hashAndVerify() {
  const QString a = PasswordHash::Hash(QStringLiteral("QUILTED"));
  const QString b = PasswordHash::Hash(QStringLiteral("QUILTED"));
  QVERIFY(a != b);  // fresh salt each time
  QVERIFY(a.startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
  QVERIFY(!PasswordHash::NeedsRehash(a));
  // The prefix takes 21 characters and a 32-byte digest 44 in padded base64; with one more '$', 34
  // are left for the salt.
  QVERIFY(a.size() <= 100);
  QVERIFY(PasswordHash::IsHash(a));
  QVERIFY(PasswordHash::Verify(QStringLiteral("QUILTED"), a));
  QVERIFY(PasswordHash::Verify(QStringLiteral("QUILTED"), b));
  QVERIFY(!PasswordHash::Verify(QStringLiteral("quilted"), a));
  QVERIFY(!PasswordHash::Verify(QString(), a));
  const QString unicode = PasswordHash::Hash(QStringLiteral("kata laluan \u5bc6\u7801"), 1000);
  QVERIFY(PasswordHash::Verify(QStringLiteral("kata laluan \u5bc6\u7801"), unicode));
  // A changed hash no longer matches.
  QString tampered = a;
  // Always a real change that is still valid base64: 'A' becomes 'B', anything else 'A'. The third
  // character from the end comes before the padding.
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == u'A' ? u'B' : u'A';
  QVERIFY(!PasswordHash::Verify(QStringLiteral("QUILTED"), tampered));
  QVERIFY(PasswordHash::ConstantTimeEquals("abc", "abc"));
  QVERIFY(!PasswordHash::ConstantTimeEquals("abc", "abd"));
  // A shared prefix must not count as equal.
  QVERIFY(!PasswordHash::ConstantTimeEquals("abc", "abcd"));
}

// A hash of an earlier count stays valid (it carries its count) and is due for a fresh one.
void tst_OpenDbPassword::olderHashes() {
  const QString old = PasswordHash::Hash(QStringLiteral("QUILTED"), 100000);
  QVERIFY(old.startsWith(QStringLiteral("pbkdf2-sha256$100000$")));
  QVERIFY(PasswordHash::Verify(QStringLiteral("QUILTED"), old));
  QVERIFY(!PasswordHash::Verify(QStringLiteral("quilted"), old));
  QVERIFY(PasswordHash::NeedsRehash(old));
  QVERIFY(!PasswordHash::NeedsRehash(QStringLiteral("QUILTED")));  // no hash at all
  // The count is part of the hash: the same salt and digest under another count do not match.
  QString recounted = old;
  // With both '$' signs the pattern can only match the count, since base64 has no '$'.
  recounted.replace(QStringLiteral("$100000$"), QStringLiteral("$600000$"));
  QVERIFY(!PasswordHash::Verify(QStringLiteral("QUILTED"), recounted));
}

void tst_OpenDbPassword::malformed_data() {
  QTest::addColumn<QString>("stored");
  QTest::newRow("legacy clear value") << "QUILTED";
  QTest::newRow("empty") << "";
  QTest::newRow("other scheme") << "md5$1$AAAA$AAAA";
  QTest::newRow("no iterations") << "pbkdf2-sha256$$c2FsdA==$AAAA";
  QTest::newRow("bad base64") << "pbkdf2-sha256$10$!!!$AAAA";
  QTest::newRow("short hash") << "pbkdf2-sha256$10$c2FsdA==$AAAA";
  // The digest has full length here, so the count alone must get the text refused.
  QTest::newRow("huge iterations") << "pbkdf2-sha256$999999999$c2FsdA==$ErSRj9ReKdZLBNWxT3r7ipTqzEjE8l1XRY7txM6bcg0=";
}

void tst_OpenDbPassword::malformed() {
  QFETCH(QString, stored);
  QVERIFY(!PasswordHash::IsHash(stored));
  // The stored text is also the password, so a fallback to plain comparison would show up here,
  // even for the empty row.
  QVERIFY(!PasswordHash::Verify(stored, stored));
}

QV_REGISTER_TEST(tst_OpenDbPassword)
#include "tst_OpenDbPassword.moc"
