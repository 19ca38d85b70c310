// The top-ranking lists built on a real school database and shown through the top filter of the
// work table: ties at the last place, a zero total, a position not kept, a student without a
// position, the stored results, pass or fail without an average, and the filter following a
// changed "Top" and order without a new build.
#include <QTest>

#include "platform/data/Dataset.h"
#include "results/TopRankData.h"
#include "tests/results/ResultSchool.h"
#include "tests/support/TestRegistry.h"

using qvtest::LineValue;

class tst_TopRankData : public QObject {
  Q_OBJECT
  qvtest::ResultSchool s_;
  int top_ = 10;
  TTopOrder by_ = TTopOrder::ClassRank;

  TSheetBuild build(TSheetOptions o) {
    TStudentSelection sel;
    sel.FromCode = "";
    sel.ToCode = "ZZZZZZZZZZ";
    sel.FromClass = "4A";
    sel.ToClass = "6Z";
    sel.NotGraduated = true;
    o.Year = 2026;
    return BuildTopRanking(s_.db(), sel, o);
  }
  // The codes the list shows, in its order.
  QStringList shown(const TSheetBuild& b, TSheetOptions::Kind kind, MemDataset& t) {
    DefineSheetFields(t, kind);
    t.CreateDataSet();
    FillWorkTable(t, b.Rows);
    ApplyTopFilter(t, [this] { return top_; }, [this] { return by_; });
    return codes(t);
  }
  static QStringList codes(MemDataset& t) {
    QStringList out;
    for (t.First(); !t.Eof(); t.Next()) out << t.FieldByName("CODE").AsString();
    return out;
  }
  static TSheetOptions monthly() { return {}; }
  void keepRanks() {
    s_.exec("UPDATE ResultDef SET DefTest = ? WHERE Standard = '4'", {qvtest::kResultDefTest | (1 << 24) | (1 << 25)});
  }

 private Q_SLOTS:
  void init() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    top_ = 10;
    by_ = TTopOrder::ClassRank;
  }
  void cleanup() { s_.school.reset(); }

  void shownRule_data() {
    QTest::addColumn<QVariant>("total");
    QTest::addColumn<QVariant>("rank");
    QTest::addColumn<int>("top");
    QTest::addColumn<bool>("shown");
    QTest::newRow("within") << QVariant(120.0) << QVariant(3) << 10 << true;
    QTest::newRow("last place") << QVariant(120.0) << QVariant(10) << 10 << true;
    QTest::newRow("beyond") << QVariant(120.0) << QVariant(11) << 10 << false;
    QTest::newRow("zero total") << QVariant(0.0) << QVariant(3) << 10 << false;
    QTest::newRow("null total") << QVariant() << QVariant(1) << 10 << false;
    QTest::newRow("null rank") << QVariant(5.0) << QVariant() << 1 << true;
  }
  void shownRule() {
    QFETCH(QVariant, total);
    QFETCH(QVariant, rank);
    QFETCH(int, top);
    QTEST(TopRankShown(total, rank, top), "shown");
  }

  // Top 2 by class: both students sharing place 2 are listed, place 3 is not, a student placed 1
  // with a zero total is not, and one with a total but no position comes first; classes in order.
  void classTopWithTies() {
    keepRanks();
    s_.Subject("4", "BM");
    const struct {
      const char *code, *cls;
      double mark;
      int rank;
    } rows[] = {{"S1", "4B", 90, 1}, {"S2", "4A", 80, 1}, {"S3", "4A", 70, 2}, {"S4", "4A", 70, 2},
                {"S5", "4A", 60, 3}, {"S6", "4A", 0, 1},  {"S7", "4A", 50, 0}};
    int seq = 0;
    for (const auto& r : rows) {
      s_.Student(r.code, r.cls, ++seq);
      s_.Mark(r.cls, r.code, "BM", 1, r.mark);
      if (r.rank > 0) s_.Rank("StuTsRnk1", r.code, r.cls, r.mark, r.rank, r.rank);
    }
    top_ = 2;
    MemDataset t;
    const TSheetBuild b = build(monthly());
    QCOMPARE(b.Rows.size(), 7);
    const QStringList list = shown(b, TSheetOptions::Monthly, t);
    QCOMPARE(list.size(), 5);
    QCOMPARE(list.first(), "S7");
    QCOMPARE(list.at(1), "S2");
    QVERIFY(list.contains("S3") && list.contains("S4"));
    QCOMPARE(list.last(), "S1");
    // A changed Top takes effect at once.
    top_ = 1;
    ApplyTopFilter(t, [this] { return top_; }, [this] { return by_; });
    QCOMPARE(codes(t), (QStringList{"S7", "S2", "S1"}));
    // By standard: one standard, ordered by the standard position.
    by_ = TTopOrder::StandardRank;
    ApplyTopFilter(t, [this] { return top_; }, [this] { return by_; });
    QStringList byStandard = codes(t);
    QCOMPARE(byStandard.takeFirst(), "S7");
    byStandard.sort();
    QCOMPARE(byStandard, (QStringList{"S1", "S2"}));  // both placed 1 in the standard
  }

  // Without the position bits every student with a positive total is listed.
  void positionsNotKept() {
    s_.Subject("4", "BM");
    for (int i = 1; i <= 3; ++i) {
      const QString code = QStringLiteral("S%1").arg(i);
      s_.Student(code, "4A", i);
      s_.Mark("4A", code, "BM", 1, 50 + i);
      s_.Rank("StuTsRnk1", code, "4A", 50 + i, 4 - i + 5, 4 - i + 5);
    }
    top_ = 1;
    MemDataset t;
    const TSheetBuild b = build(monthly());
    QVERIFY(b.Rows.first().value("CLSRNK").isNull());
    QCOMPARE(shown(b, TSheetOptions::Monthly, t).size(), 3);
  }

  // The monthly list gives pass or fail without an average; the totals, marks and grades of the
  // stored results; a student without a stored total is left out; no stored height stays null.
  void storedAndPassOrFail() {
    s_.Subject("4", "BM");
    s_.Student("S1", "4A", 1);
    s_.Student("S2", "4A", 2);
    MemDataset t;
    const TSheetBuild live = build(monthly());
    QVERIFY(!live.Rows.first().contains("AVERG"));
    QCOMPARE(live.Rows.first().value("PorF").toString(), "G");
    QVERIFY(shown(live, TSheetOptions::Monthly, t).isEmpty());

    s_.Stored("S1", "BM", {"*35"}, {"", "", "66"}, {"D"}, {"", "", "B"});
    s_.Stored("S1", "TOTAL", {"35"}, {"", "", "66"});
    s_.Stored("S1", "AVERG", {"35"}, {"", "", "66"});
    s_.Stored("S2", "BM", {"70"}, {"", "", "70"}, {"B"}, {"", "", "B"});
    TSheetOptions o;
    o.Sheet = TSheetOptions::PeriodSheet;
    o.Period = 3;
    o.Recalc = false;
    const TSheetBuild stored = build(o);
    MemDataset p;
    QCOMPARE(shown(stored, TSheetOptions::PeriodSheet, p), QStringList{"S1"});
    p.First();
    QCOMPARE(p.FieldByName("TOTAL").AsFloat(), 66.0);
    QCOMPARE(LineValue(p.FieldByName("SubjStr").AsString(), "BM_M"), "66");
    QCOMPARE(p.FieldByName("PorF").AsString(), "L");
    QVERIFY(p.FieldByName("Height").IsNull());
    o.Sheet = TSheetOptions::Monthly;
    o.Test = 1;
    const TSheetBuild storedTest = build(o);
    QCOMPARE(LineValue(storedTest.Rows.first().value("SubjStr").toString(), "BM_M"), "*35");
    QCOMPARE(storedTest.Rows.first().value("PorF").toString(), "G");
  }

  // A semester list collects no grade for the student record.
  void writesNothing() {
    s_.Subject("4", "MA01", "G");
    s_.Student("S1", "4A", 1);
    s_.Mark("4A", "S1", "MA01", 1, 0, "A");
    TSheetOptions o;
    o.Sheet = TSheetOptions::PeriodSheet;
    o.Period = 3;
    QVERIFY(build(o).GradeWrites.isEmpty());
  }
};

QV_REGISTER_TEST(tst_TopRankData)
#include "tst_TopRankData.moc"
