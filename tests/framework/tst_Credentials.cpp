// The stored credentials: the server account in the ini file, and the comparison of a typed
// password with a stored hash or a legacy clear value.
#include <QTest>
#include <algorithm>

#include "framework/Credentials.h"
#include "framework/PasswordHash.h"
#include "platform/settings/SettingsStore.h"
#include "tests/support/TestRegistry.h"

class tst_Credentials : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The server account password: scrambled in the ini, kept whole however long, empty when absent.
  void defaultDbAccount_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("plain") << "masterkey" << "masterkey";
    QTest::newRow("twenty") << "abcdefghijklmnopqrst" << "abcdefghijklmnopqrst";
    QTest::newRow("empty") << "" << "";
  }
  void defaultDbAccount() {
    QFETCH(QString, password);
    QFETCH(QString, readBack);
    {
      qv::settings::IniFile ini;
      ini.DeleteKey(QStringLiteral("Default"), QStringLiteral("SYSDBA"));
    }
    QString user = QStringLiteral("x"), pass = QStringLiteral("y");
    ReadDefaultDBAccount(user, pass);
    QVERIFY(user.isEmpty() && pass.isEmpty());
    SaveDefaultDBPassword(QStringLiteral("SYSDBA"), password);
    qv::settings::IniFile ini;
    const QString stored = ini.ReadString(QStringLiteral("Default"), QStringLiteral("SYSDBA"));
    QCOMPARE(stored.size(), 2 * std::max<qsizetype>(16, password.size()));
    if (!password.isEmpty()) QVERIFY(!stored.contains(password.left(4)));
    ReadDefaultDBAccount(user, pass);
    QCOMPARE(user, QStringLiteral("SYSDBA"));
    QCOMPARE(pass, readBack);
  }


  // A match of a hash or of a clear value; the clear value is due for a hash. Empty values never
  // match.
  void passwordMatches_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("match");
    QTest::addColumn<bool>("rehash");
    const QString hash = PasswordHash::Hash(QStringLiteral("rahsia"));
    QTest::newRow("hash") << "rahsia" << hash << true << false;
    QTest::newRow("hash, wrong") << "Rahsia" << hash << false << false;
    QTest::newRow("older hash") << "rahsia" << PasswordHash::Hash(QStringLiteral("rahsia"), 100000) << true << true;
    QTest::newRow("clear value") << "plain" << "plain" << true << true;
    QTest::newRow("clear value, wrong") << "plai" << "plain" << false << false;
    QTest::newRow("nothing stored") << "" << "" << false << false;
    QTest::newRow("nothing typed") << "" << hash << false << false;
  }
  void passwordMatches() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, match);
    QFETCH(bool, rehash);
    bool due = !rehash;
    QCOMPARE(LoginPasswordMatches(typed, stored, &due), match);
    QCOMPARE(due, rehash);
  }
};

QV_REGISTER_TEST(tst_Credentials)
#include "tst_Credentials.moc"
