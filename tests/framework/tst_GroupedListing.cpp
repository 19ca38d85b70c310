// The grouped listing: rows written group by group, each group padded with filler rows to the
// line count (cut to a whole number); a full or overfull group gets no filler, an empty source
// writes nothing; the key and filler functions decide the groups and what a filler holds.
#include <QTest>

#include "framework/GroupedListing.h"
#include "platform/data/Dataset.h"
#include "tests/support/TestRegistry.h"

namespace {
// A source of rows (group, name), in the order given.
std::unique_ptr<MemDataset> Source(const QList<QPair<QString, QString>>& rows) {
  auto s = std::make_unique<MemDataset>();
  Dataset& d = *s;
  d.AddField(QStringLiteral("GRP"), FieldType::String, 5);
  d.AddField(QStringLiteral("NAME"), FieldType::String, 20);
  s->CreateDataSet();
  for (const auto& [g, n] : rows) {
    d.Append();
    d.FieldByName(QStringLiteral("GRP")).SetValue(g);
    d.FieldByName(QStringLiteral("NAME")).SetValue(n);
    d.Post();
  }
  return s;
}
std::unique_ptr<MemDataset> Work() {
  auto w = std::make_unique<MemDataset>();
  Dataset& d = *w;
  d.AddField(QStringLiteral("GRP"), FieldType::String, 5);
  d.AddField(QStringLiteral("NAME"), FieldType::String, 20);
  d.AddField(QStringLiteral("FILL"), FieldType::String, 20);
  w->CreateDataSet();
  return w;
}
TGroupedListing ByGroup(double lines) {
  TGroupedListing g;
  g.TotalLine = lines;
  g.KeyOf = [](Dataset& s) { return s.FieldValue(QStringLiteral("GRP")).toString(); };
  g.WriteRow = [](Dataset& s, Dataset& w) {
    w.FieldByName(QStringLiteral("GRP")).SetValue(s.FieldValue(QStringLiteral("GRP")));
    w.FieldByName(QStringLiteral("NAME")).SetValue(s.FieldValue(QStringLiteral("NAME")));
  };
  g.SetFiller = [](Dataset& w, const QString& key) { w.FieldByName(QStringLiteral("FILL")).SetValue(QStringLiteral("group ") + key); };
  return g;
}
// The work table as "GRP/NAME/FILL" lines.
QStringList Rows(MemDataset& w) {
  QStringList out;
  Dataset& d = w;
  for (d.First(); !d.Eof(); d.Next())
    out << d.FieldValue(QStringLiteral("GRP")).toString() + u'/' + d.FieldValue(QStringLiteral("NAME")).toString() + u'/' +
               d.FieldValue(QStringLiteral("FILL")).toString();
  return out;
}
}  // namespace

class tst_GroupedListing : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void fillerCount_data() {
    QTest::addColumn<double>("lines");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("fillers");
    QTest::newRow("3 of 55") << 55.0 << 3 << 52;
    QTest::newRow("60 of 55") << 55.0 << 60 << 0;
    QTest::newRow("55 of 55") << 55.0 << 55 << 0;
    QTest::newRow("fraction cut") << 5.9 << 2 << 3;
    QTest::newRow("no lines") << 0.0 << 2 << 0;
  }
  void fillerCount() {
    QFETCH(double, lines);
    QFETCH(int, rows);
    QFETCH(int, fillers);
    TGroupedListing g;
    g.TotalLine = lines;
    QCOMPARE(g.FillerCount(rows), fillers);
  }

  // Each group gets its own fillers, carrying the group's key; a full group gets none.
  void groups() {
    auto src = Source({{"A", "ALI"}, {"A", "ABU"}, {"B", "BOB"}, {"B", "BEN"}, {"B", "BAT"}, {"", "NOBODY"}});
    auto work = Work();
    QCOMPARE(ByGroup(3).Build(*src, *work), 9);
    QCOMPARE(work->RecNo(), 1);  // left on its first row
    QCOMPARE(Rows(*work), (QStringList{"A/ALI/", "A/ABU/", "//group A", "B/BOB/", "B/BEN/", "B/BAT/", "/NOBODY/", "//group ",
                                       "//group "}));
  }

  // 3 students of 55 lines: 52 fillers; 60 students: none; no student: nothing at all.
  void totalLine55() {
    QList<QPair<QString, QString>> rows;
    for (int i = 0; i < 3; ++i) rows.append({QStringLiteral("X"), QStringLiteral("S%1").arg(i)});
    for (int i = 0; i < 60; ++i) rows.append({QStringLiteral("Y"), QStringLiteral("T%1").arg(i)});
    auto src = Source(rows);
    auto work = Work();
    QCOMPARE(ByGroup(55).Build(*src, *work), 3 + 52 + 60);
    const QStringList r = Rows(*work);
    QCOMPARE(r.count(QStringLiteral("//group X")), 52);
    QCOMPARE(r.count(QStringLiteral("//group Y")), 0);

    auto empty = Source({});
    auto none = Work();
    QCOMPARE(ByGroup(55).Build(*empty, *none), 0);
    QVERIFY(none->IsEmpty());
  }

  // One group of everyone with blank fillers (no key function, no filler setter).
  void oneBlankGroup() {
    auto src = Source({{"A", "ALI"}, {"B", "BOB"}});
    auto work = Work();
    TGroupedListing g = ByGroup(5);
    g.KeyOf = nullptr;
    g.SetFiller = nullptr;
    QCOMPARE(g.Build(*src, *work), 5);
    QCOMPARE(Rows(*work), (QStringList{"A/ALI/", "B/BOB/", "//", "//", "//"}));
  }
};

QV_REGISTER_TEST(tst_GroupedListing)
#include "tst_GroupedListing.moc"
