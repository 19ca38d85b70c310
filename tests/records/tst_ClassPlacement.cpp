// The next-year classes of a standard, from a table of cases. Students are written in rank order
// as "class/sex", classes as "code/status/totstu/pos", the expected classes in the students'
// order ("-" for none); "N*x" repeats x (a comma list for a group) N times.
#include <QTest>

#include "records/ClassPlacement.h"
#include "tests/support/TestRegistry.h"

namespace {
// Turns short text rows into student and class records, runs PlaceNextYearClasses on them and
// compares the result in the same notation. Expand serves both the students and the expected
// classes, so a repeat count means the same on either side; Classes splits its text itself and
// knows no repeats. Results are matched to students by index, so the order of the students must
// survive each step. The rows go by promotion type, and the type codes are checked in both
// directions on the way.
QStringList Expand(const QString& text) {
  QStringList out;
  for (const QString& token : text.split(u' ', Qt::SkipEmptyParts)) {
    // Without a star indexOf gives -1, so the count is 1 and mid(0) takes the whole token; "50*3A"
    // gives 50 and "3A".
    const int star = token.indexOf(u'*');
    const int times = star > 0 ? token.left(star).toInt() : 1;
    const QStringList group = token.mid(star + 1).split(u',');
    // The group is repeated as a whole: "15*5A,5B,5B,5A" gives 60 entries in that alternating
    // order, not 15 of one class after another.
    for (int i = 0; i < times; ++i) out << group;
  }
  return out;
}

QList<TPlaceStudent> Students(const QString& text) {
  QList<TPlaceStudent> out;
  for (const QString& s : Expand(text)) {
    const QStringList p = s.split(u'/');
    // The number comes from the rank, starting at S1. value() gives an empty string for a missing
    // part, so "2A" is a student without a sex.
    out.append({QStringLiteral("S%1").arg(out.size() + 1), p.value(0), p.value(1)});
  }
  return out;
}

QList<TNewClassRow> Classes(const QString& text) {
  QList<TNewClassRow> out;
  for (const QString& c : text.split(u' ', Qt::SkipEmptyParts)) {
    const QStringList p = c.split(u'/');
    // The record takes the size before the status, the text the other way round. "3A//0/1" keeps
    // its empty status as a part, giving size 0 and position 1.
    out.append({p.value(0), p.value(2).toInt(), p.value(1), p.value(3).toInt()});
  }
  return out;
}
}  // namespace

class tst_ClassPlacement : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void placement_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("standard");
    QTest::addColumn<QString>("students");
    QTest::addColumn<QString>("classes");
    QTest::addColumn<int>("perClass");
    QTest::addColumn<QString>("expected");

    QTest::newRow("direct keeps the letter") << "N" << "3" << "3B 3A 3B" << "" << 50 << "4B 4A 4B";
    QTest::newRow("direct ignores the plan") << "N" << "1" << "1A" << "2B/P/30/1" << 50 << "2A";
    QTest::newRow("direct: standard 6 gets none") << "N" << "6" << "6A 6B" << "" << 50 << "- -";
    QTest::newRow("direct: no class, no next class") << "N" << "2" << "/M 2C" << "" << 50 << "- 3C";

    // A size of 0 falls back to the 50 a class, so three classes take 150 of the 160. The last ten
    // follow their own letter, even into 3D, which is not planned.
    QTest::newRow("ranking: 50 a class, then own letter")
        << "R" << "2" << "155*2A 5*2D" << "3A//0/1 3B//0/2 3C//0/3" << 50 << "50*3A 50*3B 50*3C 5*3A 5*3D";
    // The 2 of 3A also limits 3B, whose own 9 is ignored; the fifth student goes to 3C by letter.
    QTest::newRow("ranking: the first class's size rules") << "R" << "2" << "5*2C" << "3A//2/1 3B//9/2" << 50
                                                           << "3A 3A 3B 3B 3C";
    QTest::newRow("ranking: classes in position order") << "R" << "2" << "3*2A" << "3B//0/2 3A//1/1" << 1
                                                        << "3A 3B 3A";
    QTest::newRow("ranking: no plan, own letters") << "R" << "4" << "4A 4C" << "" << 50 << "5A 5C";

    // After the 30 premier places twelve students remain; the direction turns after each round, so
    // the class at the turn gets two in a row.
    QTest::newRow("P+S: premier filled, rest dealt in serpentine")
        << "S" << "4" << "42*4A" << "5A/P/30/1 5B//0/2 5C//0/3 5D//0/4" << 50
        << "30*5A 5B 5C 5D 5D 5C 5B 5B 5C 5D 5D 5C 5B";
    QTest::newRow("P+S: each premier class its own size") << "S" << "3" << "5*3A" << "4A/P/2/1 4B/P/1/2 4C//0/3"
                                                          << 50 << "4A 4A 4B 4C 4C";
    QTest::newRow("P+S: premier by status, not by position") << "S" << "4" << "4*4A" << "5A//0/1 5B/P/2/2" << 50
                                                             << "5B 5B 5A 5A";
    // The three premier places are used up and no ordinary class exists, so filling starts over at
    // 5A.
    QTest::newRow("P+S: no ordinary class, premier again") << "S" << "4" << "5*4B" << "5A/P/2/1 5B/P/1/2" << 50
                                                           << "5A 5A 5B 5A 5A";
    QTest::newRow("P+S: students run out in premier") << "S" << "4" << "3*4A" << "5A/P/30/1 5B//0/2" << 50
                                                      << "5A 5A 5A";
    QTest::newRow("P+S: no plan for the next standard") << "S" << "4" << "4A 4B" << "" << 50 << "- -";
    // The 50 a class does not replace a premier size of 0, so no place exists.
    QTest::newRow("P+S: premier of size 0 and no ordinary") << "S" << "4" << "4A 4B" << "5A/P/0/1" << 50 << "- -";
    QTest::newRow("P+S: standard 6 gets none") << "S" << "6" << "6A 6B" << "7A/P/1/1 7B//0/2" << 50 << "- -";

    QTest::newRow("S+S: two premier of 30 take 60, not 62")
        << "S2" << "4" << "64*4A" << "5A/P/30/1 5B/P/30/2 5C//0/3" << 50 << "15*5A,5B,5B,5A 4*5C";
    // The premier classes have five places together. They run out within the second round of
    // three, which is still finished, so 5C takes two students despite its size of 1.
    QTest::newRow("S+S: a begun round is dealt to its end")
        << "S2" << "4" << "8*4A" << "5A/P/2/1 5B/P/2/2 5C/P/1/3 5D//0/4" << 50 << "5A 5B 5C 5C 5B 5A 5D 5D";
    QTest::newRow("S+S: students run out in premier") << "S2" << "4" << "3*4A" << "5A/P/30/1 5B/P/30/2" << 50
                                                      << "5A 5B 5B";
    // Both places are gone after one round, and each new filling starts at 2A again instead of
    // turning back from 2B.
    QTest::newRow("S+S: no ordinary class, premier again") << "S2" << "1" << "5*1A" << "2A/P/1/1 2B/P/1/2" << 50
                                                           << "2A 2B 2A 2B 2A";

    // The first two take the premier places; afterwards 4A and 4C would lead to premier classes
    // and give none.
    QTest::newRow("P+D: premier letters get none, others keep theirs")
        << "D" << "4" << "4A 4B 4A 4C 4B 4C 4D" << "5A/P/1/1 5B//0/2 5C/P/1/3 5D//0/4" << 50
        << "5A 5C - - 5B - 5D";
    QTest::newRow("P+D: without premier all keep their letter") << "D" << "2" << "2A 2B" << "3A//0/1" << 50
                                                                << "3A 3B";

    // After the premier 30, girls and boys are each dealt 5B 5C 5C 5B, the fifth boy getting 5B
    // again; the results return to rank order.
    QTest::newRow("P+S (Sex): girls then boys, each from the first ordinary class")
        << "PS" << "4" << "12*4A/F 18*4A/M 4A/M 4A/F 4A/M 4A/F 4A/F 4A/M 4A/M 4A/F 4A/M"
        << "5A/P/30/1 5B//0/2 5C//0/3" << 50 << "30*5A 5B 5B 5C 5C 5C 5C 5B 5B 5B";
    QTest::newRow("S+S (Sex): premier dealt, rest by sex")
        << "SS" << "4" << "4A/F 4A/M 4A/M 4A/F 4A/M 4A/F 4A/F" << "5A/P/2/1 5B/P/2/2 5C//0/3 5D//0/4" << 50
        << "5A 5B 5B 5A 5C 5C 5D";
    QTest::newRow("by sex: no sex counts with the boys") << "PS" << "3" << "3A/ 3A/F 3A/M 3A/F"
                                                         << "4A//0/1 4B//0/2" << 50 << "4A 4A 4B 4B";
  }
  void placement() {
    QFETCH(QString, type);
    QFETCH(QString, standard);
    QFETCH(QString, students);
    QFETCH(QString, classes);
    QFETCH(int, perClass);
    QFETCH(QString, expected);
    const std::optional<TPromotionType> t = PromotionTypeOfCode(type);
    // QVERIFY leaves the slot on failure, so the optional is not read without a value below.
    QVERIFY(t);
    QCOMPARE(PromotionTypeCode(*t), type);
    const QStringList placed = PlaceNextYearClasses(*t, standard, Students(students), Classes(classes), perClass);
    QStringList shown;
    // Expand skips empty parts, so "no class" needs a visible sign to keep its place in the list.
    for (const QString& c : placed) shown << (c.isEmpty() ? QStringLiteral("-") : c);
    QCOMPARE(shown, Expand(expected));
  }

  void unknownCode() {
    QVERIFY(!PromotionTypeOfCode(QStringLiteral("X")));
    QVERIFY(!PromotionTypeOfCode(QString()));
  }
};

QV_REGISTER_TEST(tst_ClassPlacement)
#include "tst_ClassPlacement.moc"
