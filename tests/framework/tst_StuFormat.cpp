// The printed forms of the student reports: the age on 1 January, the distance, the sex letter
// and the yes/no flags.
#include <QTest>

#include "framework/StuFormat.h"
#include "tests/support/TestRegistry.h"

// Qt Test runs each method once per row of its _data partner, and QFETCH finds a value by the name
// given to addColumn, so those names must stay equal.
class tst_StuFormat : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void age1stJan_data() {
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QDate>("work");
    QTest::addColumn<QString>("text");
    // Expected is 2024 - 2015 - 1 = 8 years and 12 - 3 = 9 months.
    QTest::newRow("March: nine months") << QDate(2015, 3, 20) << QDate(2024, 6, 1) << "8-9";
    // The day of birth does not count: born on 1 January 2016 gives 7-11, not 8-0. The late work
    // date shows that only its year matters.
    QTest::newRow("January: eleven months") << QDate(2016, 1, 1) << QDate(2024, 12, 31) << "7-11";
    QTest::newRow("December: no month") << QDate(2015, 12, 31) << QDate(2024, 1, 1) << "8-0";
    QTest::newRow("no birth date: empty, not 124-0") << QDate() << QDate(2024, 6, 1) << "";
  }
  void age1stJan() {
    QFETCH(QDate, birth);
    QFETCH(QDate, work);
    QFETCH(QString, text);
    QCOMPARE(Age1stJanText(birth, work), text);
  }

  void distance_data() {
    QTest::addColumn<QVariant>("km");
    QTest::addColumn<QString>("text");
    QTest::newRow("one decimal") << QVariant(1.5) << "1.5 KM";
    QTest::newRow("zero") << QVariant(0.0) << "0 KM";
    QTest::newRow("null") << QVariant() << "0 KM";
    // The double nearest to 2.345 lies just above it, so it rounds up to 2.35.
    QTest::newRow("half up on the stored value") << QVariant(2.345) << "2.35 KM";
    QTest::newRow("whole number") << QVariant(12.0) << "12 KM";
    QTest::newRow("two decimals kept") << QVariant(0.25) << "0.25 KM";
    QTest::newRow("below a cent rounds away") << QVariant(0.004) << "0 KM";
    QTest::newRow("third decimal rounds up") << QVariant(3.999) << "4 KM";
    // The nearest float to 2.345 is about 2.34500003; widened to double it stays above the half.
    QTest::newRow("float stored in the column") << QVariant(double(float(2.345))) << "2.35 KM";
  }
  void distance() {
    QFETCH(QVariant, km);
    QFETCH(QString, text);
    QCOMPARE(DistanceText(km), text);
  }

  void sexAndFlags_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("sex");
    QTest::newRow("M") << "M" << "L";
    QTest::newRow("F") << "F" << "P";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("other") << "X" << "";
    // Codes are compared exactly, so "m" falls under the same rule as "X" and gives an empty text.
    QTest::newRow("lower case is not a code") << "m" << "";
  }
  void sexAndFlags() {
    QFETCH(QString, stored);
    QFETCH(QString, sex);
    QCOMPARE(SexText(stored), sex);
  }

  void yesNo() {
    QCOMPARE(YesNoText(1), QStringLiteral("Ya"));
    QCOMPARE(YesNoText(0), QStringLiteral("-"));
    // Only 1 means yes; a plain test for non-zero would print "Ya" for 2.
    QCOMPARE(YesNoText(2), QStringLiteral("-"));
    QCOMPARE(YesNoText(QVariant()), QStringLiteral("-"));
  }
};

QV_REGISTER_TEST(tst_StuFormat)
#include "tst_StuFormat.moc"
