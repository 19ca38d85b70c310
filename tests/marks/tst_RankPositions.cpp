// The position numbering of a ranking table, from a table of cases. A row is written
// "class|group|mark|prio1,prio2..|x" (x: left out of the period); the expected positions follow
// the rows' order, "-" for none.
#include <QTest>

#include "marks/RankPositions.h"
#include "tests/support/TestRegistry.h"

namespace {
// Rows split at spaces and fields at "|", so no field may hold either. A field left off the end
// reads as empty: "4A|A|90" has no priority marks and is not left out. The standard is the first
// character of the class. Students are named S1, S2 and on in text order, and Omitted must count
// the same way for its names to match.
std::vector<TRankRow> ParseRows(const QString& text) {
  std::vector<TRankRow> rows;
  int n = 0;
  for (const QString& r : text.split(u' ', Qt::SkipEmptyParts)) {
    const QStringList p = r.split(u'|');
    TRankRow row;
    row.StuID = QStringLiteral("S%1").arg(++n);
    row.Class = p.value(0);
    row.Standard = row.Class.left(1);
    row.Group = p.value(1);
    row.Mark = p.value(2).toDouble();
    const QStringList prio = p.value(3).split(u',', Qt::SkipEmptyParts);
    for (int i = 0; i < prio.size() && i < 5; ++i) row.Prio[std::size_t(i)] = prio[i].toDouble();
    // Starting at 99 gives the "-" of the left-out cases its meaning: a pass that merely skipped
    // the row would show 99, while an empty start would hide that.
    if (p.value(4) == u"x") row.ClsRank = row.StdRank = 99;  // a stale position the pass must clear
    rows.push_back(row);
  }
  return rows;
}

// The counter moves on for rows that stay in as well, so "4A|A|90 4A|A|85|x 4A|A|80" yields S2 and
// not S1.
QSet<QString> Omitted(const QString& text) {
  QSet<QString> out;
  int n = 0;
  for (const QString& r : text.split(u' ', Qt::SkipEmptyParts)) {
    ++n;
    if (r.endsWith(QStringLiteral("|x"))) out.insert(QStringLiteral("S%1").arg(n));
  }
  return out;
}

// Reads the rows in vector order, so an expected list also proves that AssignPositions leaves the
// caller's order as it was: marks 80, 90, 85 must read 3,1,2.
QString Positions(const std::vector<TRankRow>& rows, TRankScope scope) {
  QStringList out;
  for (const TRankRow& r : rows) {
    const std::optional<int>& p = scope == TRankScope::Class ? r.ClsRank : r.StdRank;
    out << (p ? QString::number(*p) : QStringLiteral("-"));
  }
  return out.join(u',');
}
}  // namespace

class tst_RankPositions : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void numbering_data() {
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("prioStandards");
    QTest::addColumn<bool>("byClass");
    QTest::addColumn<QString>("expected");
    // The two marks of 85 share position 2 and use up 3 as well, so 80 comes 4th.
    QTest::newRow("competition") << "4A|A|90 4A|A|85 4A|A|85 4A|A|80" << "" << true << "1,2,2,4";
    QTest::newRow("order of rows kept") << "4A|A|80 4A|A|90 4A|A|85" << "" << true << "3,1,2";
    QTest::newRow("priority off: equal marks tie") << "4A|A|80|70 4A|A|80|60 4A|A|75" << "" << true << "1,1,3";
    QTest::newRow("priority on: first priority mark decides") << "4A|A|80|60 4A|A|80|70 4A|A|75" << "4" << true << "2,1,3";
    // The first priority marks tie at 70, then 55 beats 50, which puts the second row ahead.
    QTest::newRow("priority on: later priority mark decides") << "4A|A|80|70,50 4A|A|80|70,55 4A|A|75" << "4" << true
                                                             << "2,1,3";
    QTest::newRow("priority on: all five equal tie") << "4A|A|80|70,1,2,3,4 4A|A|80|70,1,2,3,4 4A|A|75" << "4" << true
                                                     << "1,1,3";
    QTest::newRow("priority switch of another standard") << "4A|A|80|60 4A|A|80|70" << "5" << true << "1,1";
    QTest::newRow("group A before a higher group B") << "4A|B|90 4A|A|70 4A|A|60" << "" << true << "3,1,2";
    // The B row with 70 equals the last A mark and shares its position 2; the B row with 60 then
    // comes 4th.
    QTest::newRow("group B shares the last A mark") << "4A|A|80 4A|A|70 4A|B|70 4A|B|60" << "" << true << "1,2,2,4";
    QTest::newRow("left out: no position, next keeps his") << "4A|A|90 4A|A|85|x 4A|A|80" << "" << true << "1,-,2";
    // The row left out uses up no number: two rows of 85 share 1 and 80 is 3rd, not 4th.
    QTest::newRow("left out inside a tie") << "4A|A|85 4A|A|85|x 4A|A|85 4A|A|80" << "" << true << "1,-,1,3";
    QTest::newRow("left out first of the class") << "4A|A|95|x 4A|A|90" << "" << true << "-,1";
    QTest::newRow("each class its own numbering") << "4A|A|80 4B|A|70 4A|A|70 4B|A|90" << "" << true << "1,2,2,1";
    QTest::newRow("exact equality of the stored mark") << "4A|A|80.001 4A|A|80 4A|A|80.001" << "" << true << "1,3,1";
    QTest::newRow("marks of 0 rank") << "4A|A|0 4A|A|0 4A|A|10" << "" << true << "2,2,1";
    QTest::newRow("standard pass over classes") << "4A|A|90 4B|A|85 5A|A|70 4B|A|90" << "" << false << "1,3,1,1";
    // Only standard 4 has its switch on, so 70 beats 60 there, while the same marks in standard 5
    // tie at 1.
    QTest::newRow("standard pass, each standard its switch")
        << "4A|A|80|60 4B|A|80|70 5A|A|80|60 5B|A|80|70" << "4" << false << "2,1,1,1";
  }
  void numbering() {
    QFETCH(QString, rows);
    QFETCH(QString, prioStandards);
    QFETCH(bool, byClass);
    QFETCH(QString, expected);
    std::vector<TRankRow> r = ParseRows(rows);
    const QStringList prio = prioStandards.split(u',', Qt::SkipEmptyParts);
    const TRankScope scope = byClass ? TRankScope::Class : TRankScope::Standard;
    // The same text feeds both parsers, which keeps the omitted names in step with the rows.
    AssignPositions(r, scope, QSet<QString>(prio.begin(), prio.end()), Omitted(rows));
    QCOMPARE(Positions(r, scope), expected);
  }

  // A class pass leaves the standard positions alone, and the reverse.
  void passesWriteTheirOwnColumn() {
    // One pupil in each class makes the scopes differ: both are first in class, but over the
    // standard 95 beats 90, giving 2,1.
    std::vector<TRankRow> r = ParseRows(QStringLiteral("4A|A|90 4B|A|95"));
    AssignPositions(r, TRankScope::Class, {}, {});
    QCOMPARE(Positions(r, TRankScope::Class), QStringLiteral("1,1"));
    QCOMPARE(Positions(r, TRankScope::Standard), QStringLiteral("-,-"));
    AssignPositions(r, TRankScope::Standard, {}, {});
    QCOMPARE(Positions(r, TRankScope::Class), QStringLiteral("1,1"));
    QCOMPARE(Positions(r, TRankScope::Standard), QStringLiteral("2,1"));
  }
};

QV_REGISTER_TEST(tst_RankPositions)
#include "tst_RankPositions.moc"
