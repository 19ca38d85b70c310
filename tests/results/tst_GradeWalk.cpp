// The band walk of the mark analysis by grade: a mark on a band's lower bound takes that band, a
// mark below all six bands and a standard without bands take none (the walk never runs past band
// 6), a band starting at 0 ends the walk; TP levels 1..6 map to F..A and others to none; grade
// letters by their place in "ABCDEF".
#include <QTest>

#include "framework/StdSettings.h"
#include "results/GradeWalk.h"
#include "tests/support/TestRegistry.h"

class tst_GradeWalk : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void marks_data() {
    QTest::addColumn<QList<double>>("froms");
    QTest::addColumn<QString>("standard");
    QTest::addColumn<double>("mark");
    QTest::addColumn<QString>("letter");
    const QList<double> five{80, 65, 50, 40, 0};
    QTest::newRow("80 is A") << five << "1" << 80.0 << "A";
    QTest::newRow("100 is A") << five << "1" << 100.0 << "A";
    QTest::newRow("79.5 is B") << five << "1" << 79.5 << "B";
    QTest::newRow("65 is B") << five << "1" << 65.0 << "B";
    QTest::newRow("0 is E") << five << "1" << 0.0 << "E";
    QTest::newRow("absent counts nowhere") << five << "1" << -1.0 << "";
    QTest::newRow("no F row, E from 10: 5 is F") << QList<double>{80, 65, 50, 40, 10} << "1" << 5.0 << "F";
    QTest::newRow("below all six bands") << QList<double>{80, 65, 50, 40, 30, 20} << "1" << 10.0 << "";
    QTest::newRow("six bands, on the last") << QList<double>{80, 65, 50, 40, 30, 20} << "1" << 20.0 << "F";
    QTest::newRow("seventh band ignored") << QList<double>{80, 65, 50, 40, 30, 20, 0} << "1" << 10.0 << "";
    QTest::newRow("standard without bands") << QList<double>{} << "1" << 50.0 << "";
    QTest::newRow("standard outside 1..6") << five << "7" << 50.0 << "";
  }
  void marks() {
    QFETCH(QList<double>, froms);
    QFETCH(QString, standard);
    QFETCH(double, mark);
    QFETCH(QString, letter);
    TGradeWalk walk;
    walk.SetBands(1, froms);
    QCOMPARE(TGradeWalk::Letter(walk.MarkBand(standard, mark)), letter);
  }

  void fromSettings() {
    QMap<QString, TStandardSettings> all;
    all[QStringLiteral("3")].Grades = {{"A", 70, 100}, {"B", 0, 69}};
    const TGradeWalk walk(all);
    QCOMPARE(walk.MarkBand(QStringLiteral("3"), 70), 1);
    QCOMPARE(walk.MarkBand(QStringLiteral("3"), 12), 2);
    QCOMPARE(walk.MarkBand(QStringLiteral("1"), 70), 0);  // standard 1 has no bands
  }

  void levels_data() {
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("band");
    QTest::newRow("6 is A") << 6.0 << 1;
    QTest::newRow("5 is B") << 5.0 << 2;
    QTest::newRow("3 is D") << 3.0 << 4;
    QTest::newRow("1 is F") << 1.0 << 6;
    QTest::newRow("4.9 truncates to 4") << 4.9 << 3;
    QTest::newRow("absent") << -1.0 << 0;
    QTest::newRow("0 is outside") << 0.0 << 0;
    QTest::newRow("7 is outside") << 7.0 << 0;
    QTest::newRow("9 is outside") << 9.0 << 0;
  }
  void levels() {
    QFETCH(double, level);
    QFETCH(int, band);
    QCOMPARE(TGradeWalk::TPBand(level), band);
  }

  // The test analyses' TP position: a level below 1 (above -1) is position 7, counted without a letter.
  void tpPositions_data() {
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("position");
    QTest::newRow("6 is A") << 6.0 << 1;
    QTest::newRow("5.9 is B") << 5.9 << 2;
    QTest::newRow("1 is F") << 1.0 << 6;
    QTest::newRow("0.5 is 7") << 0.5 << 7;
    QTest::newRow("0 is 7") << 0.0 << 7;
    QTest::newRow("-0.5 is 7") << -0.5 << 7;
    QTest::newRow("absent") << -1.0 << 0;
    QTest::newRow("7 is past the table") << 7.0 << 0;
  }
  void tpPositions() {
    QFETCH(double, level);
    QFETCH(int, position);
    QCOMPARE(TGradeWalk::TPPosition(level), position);
  }

  void letters() {
    QCOMPARE(TGradeWalk::LetterBand(QStringLiteral("A")), 1);
    QCOMPARE(TGradeWalk::LetterBand(QStringLiteral(" F ")), 6);
    QCOMPARE(TGradeWalk::LetterBand(QStringLiteral("a")), 0);
    QCOMPARE(TGradeWalk::LetterBand(QString()), 0);
    QCOMPARE(TGradeWalk::LetterBand(QStringLiteral("G")), 0);
    QCOMPARE(TGradeWalk::Letter(0), QString());
    QCOMPARE(TGradeWalk::Letter(7), QString());
  }
};

QV_REGISTER_TEST(tst_GradeWalk)
#include "tst_GradeWalk.moc"
