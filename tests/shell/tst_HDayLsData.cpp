// The data of the Holiday Listing on a real school database: one standard's holidays of a date
// range in date order, and the range checks.
#include <QTest>

#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "shell/HDayLsData.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

// Five holiday rows go in once, before the first test, and the tests add none of their own. Each
// test builds its own THDayLsData over the school's connection, then checks either the rows
// Master() gives or the message of the error Build throws. When the school cannot be created,
// initTestCase fails and Qt Test runs neither test.
class tst_HDayLsData : public QObject {
  Q_OBJECT
  qvtest::School school_;
  DbConnection& db() { return *school_.main->db; }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("hdayls.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    const auto add = [&](const char* std, const QDate& d, const char* desc) {
      db().ExecuteNonQuery(QStringLiteral("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES (?, ?, ?)"),
                           {QString::fromLatin1(std), d, QString::fromLatin1(desc)});
    };
    // August goes in before January, so rows returned in insertion order would fail the
    // comparison.
    add("1", QDate(2024, 8, 31), "MERDEKA");
    add("1", QDate(2024, 1, 7), "AHAD");
    add("1", QDate(2024, 12, 31), "AKHIR");
    // One day past the range that ends on 2024-12-31, whose own last day must still be listed.
    add("1", QDate(2025, 1, 1), "TAHUN BARU");
    // Same date and text as a row of standard 1: without the filter on standard, "2024-01-07 AHAD"
    // would come out twice.
    add("2", QDate(2024, 1, 7), "AHAD");
  }

  void standardAndRange() {
    THDayLsData data(&db());
    data.Build({QStringLiteral("1"), QDate(2024, 1, 1), QDate(2024, 12, 31)});
    QStringList got;
    SqlQuery& q = *data.Master();
    for (q.First(); !q.Eof(); q.Next())
      got << q.FieldByName(QStringLiteral("HDATE")).AsDate().toString(Qt::ISODate) + u' ' +
                 q.FieldByName(QStringLiteral("DATEDESC")).AsString();
    QCOMPARE(got, (QStringList{"2024-01-07 AHAD", "2024-08-31 MERDEKA", "2024-12-31 AKHIR"}));
    // No row has standard 0, so building again on the same object must also drop the three rows
    // found before.
    data.Build({QStringLiteral("0"), QDate(2024, 1, 1), QDate(2024, 12, 31)});
    QVERIFY(data.Master()->IsEmpty());
  }

  void rangeChecks_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank start") << QDate() << QDate(2024, 1, 1) << "Starting Date Cannot Be Blank !";
    QTest::newRow("blank end") << QDate(2024, 1, 1) << QDate() << "Ending Date Cannot Be Blank !";
    QTest::newRow("reversed") << QDate(2024, 2, 1) << QDate(2024, 1, 31) << "Invalid Range For Date";
  }
  void rangeChecks() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, message);
    THDayLsData data(&db());
    QString got;
    // If Build throws nothing, got stays empty and the comparison fails, as each row expects a
    // message.
    try {
      data.Build({QStringLiteral("1"), from, to});
    } catch (const EQuorvelError& e) {
      got = e.Message();
    }
    QCOMPARE(got, message);
  }
};

QV_REGISTER_TEST(tst_HDayLsData)
#include "tst_HDayLsData.moc"
