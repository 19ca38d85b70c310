// The data of the mark sheet check on a real school: the class subjects of a standard missing
// their mark sheet for a test (a header without marks counts as done; closed classes, classes
// without the subject and subjects the standard does not test then are left out), the three
// orders, the one-standard rule before the range checks, and no subject in range.
#include <QTest>

#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "results/MarkChkData.h"
#include "tests/results/AnalysisFixture.h"
#include "tests/support/TestRegistry.h"

namespace {

using resultstest::AnalysisSchool;

void Setup(AnalysisSchool& s) {
  for (const char* subj : {"BM", "PJ", "MZ", "SN"}) s.Subject(QString::fromLatin1(subj), QStringLiteral("Desc ") + QLatin1String(subj), 0);
  for (const char* subj : {"BM", "PJ", "MZ", "SN"}) s.StdSubj(QStringLiteral("1"), QString::fromLatin1(subj), QStringLiteral("M"));
  s.StdSubj(QStringLiteral("2"), QStringLiteral("BM"), QStringLiteral("M"));
  s.Exec(QStringLiteral("UPDATE StdSubj SET TestNo2 = 1 WHERE Subject IN ('BM', 'SN')"));
  s.Exec(QStringLiteral("UPDATE StdSubj SET TestNo2 = 0 WHERE Subject = 'PJ'"));  // MZ: empty
  s.Exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'Cikgu Ali', 'Ali')"));
  s.Exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T2', 'Cikgu Bee', 'Bee')"));
  s.Exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, Closed) VALUES ('1A', 'Satu A', '1', 0)"));
  s.Exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES ('1B', 'Satu B', '1')"));
  s.Exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, Closed) VALUES ('1C', 'Satu C', '1', 1)"));
  const char* const classSubjects[][3] = {{"1A", "BM", "T1"}, {"1B", "BM", ""},  {"1C", "BM", "T1"}, {"1A", "PJ", "T1"},
                                          {"1A", "MZ", "T1"}, {"1A", "SN", "T2"}, {"1B", "SN", "T1"}};
  for (const auto& r : classSubjects)
    s.Exec(QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES (?, ?, ?)"),
           {QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2])});
  s.Sheet(QStringLiteral("1A"), QStringLiteral("BM"), 2026, 2);  // no marks on it
  s.Sheet(QStringLiteral("1B"), QStringLiteral("BM"), 2025, 2);  // another year
  s.Sheet(QStringLiteral("1B"), QStringLiteral("SN"), 2026, 1);  // another test
}

TMarkChkCriteria ChkRange(int order = 0) {
  TMarkChkCriteria c;
  c.FromClass = QStringLiteral("1A");
  c.ToClass = QStringLiteral("1Z");
  c.FromSubj = QStringLiteral("A");
  c.ToSubj = QStringLiteral("ZZ");
  c.Year = 2026;
  c.FromTest = 2;
  c.Order = order;
  return c;
}

QStringList Lines(Dataset& t) {
  QStringList out;
  for (t.First(); !t.Eof(); t.Next())
    out << t.FieldValue(QStringLiteral("Class")).toString() + u' ' + t.FieldValue(QStringLiteral("Subject")).toString() + u' ' +
               t.FieldValue(QStringLiteral("SubjTch")).toString();
  return out;
}

QString Message(TMarkChkData& data, const TMarkChkCriteria& c) {
  try {
    data.Build(c);
  } catch (const EQuorvelError& e) {
    return e.Message();
  }
  return {};
}

}  // namespace

class tst_MarkChkData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void missingSheets_data() {
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("Class,Subject") << 0 << QStringList{"1A SN T2", "1B BM ", "1B SN T1"};
    QTest::newRow("Subject,Class") << 1 << QStringList{"1B BM ", "1A SN T2", "1B SN T1"};
    QTest::newRow("Teacher,Class") << 2 << QStringList{"1B BM ", "1B SN T1", "1A SN T2"};
  }
  void missingSheets() {
    QFETCH(int, order);
    QFETCH(QStringList, lines);
    QV_ANALYSIS_SCHOOL(s, "missing.fdb");
    Setup(s);
    TMarkChkData data(s.main->db);
    QVERIFY(data.Build(ChkRange(order)));
    QCOMPARE(Lines(*data.Master()), lines);
    // Every field of one line.
    MemDataset& t = *data.Master();
    for (t.First(); !t.Eof(); t.Next())
      if (t.FieldValue(QStringLiteral("Class")).toString() == u"1A") break;
    QCOMPARE(t.FieldValue(QStringLiteral("CDesc")).toString(), QStringLiteral("Satu A"));
    QCOMPARE(t.FieldValue(QStringLiteral("SubjDesc")).toString(), QStringLiteral("Desc SN"));
    QCOMPARE(t.FieldValue(QStringLiteral("SubjCDesc")).toString(), QStringLiteral("SN"));
    QCOMPARE(t.FieldValue(QStringLiteral("SubjTName")).toString(), QStringLiteral("Cikgu Bee"));
    QCOMPARE(t.FieldValue(QStringLiteral("SubjTCName")).toString(), QStringLiteral("Bee"));
    QCOMPARE(t.FieldValue(QStringLiteral("TestYear")).toInt(), 2026);
    QCOMPARE(t.FieldValue(QStringLiteral("TestNo")).toString(), QStringLiteral("2"));
  }

  // Classes 1A to 2B stop before any range check; then the class, subject and test messages; a
  // subject range without a subject of the standard gives false, every sheet present an empty table.
  void checks() {
    QV_ANALYSIS_SCHOOL(s, "checks.fdb");
    Setup(s);
    TMarkChkData data(s.main->db);
    TMarkChkCriteria c = ChkRange();
    c.ToClass = QStringLiteral("2B");
    c.FromSubj.clear();
    QCOMPARE(Message(data, c), QStringLiteral("View only 1 standard at a time!"));
    c.ToClass = QStringLiteral("1Z");
    QCOMPARE(Message(data, c), QStringLiteral("Starting Subject Cannot Be Blank !"));
    c = ChkRange();
    c.FromClass = QStringLiteral("1Z");
    c.ToClass = QStringLiteral("1A");
    QCOMPARE(Message(data, c), QStringLiteral("Invalid Range For Class"));
    c = ChkRange();
    c.FromTest = 6;
    c.ToTest = 5;
    QCOMPARE(Message(data, c), QStringLiteral("Invalid Range For Test#"));
    c = ChkRange();
    c.FromSubj = QStringLiteral("X");
    c.ToSubj = QStringLiteral("XZ");
    QVERIFY(!data.Build(c));
    s.Sheet(QStringLiteral("1A"), QStringLiteral("SN"), 2026, 2);
    s.Sheet(QStringLiteral("1B"), QStringLiteral("SN"), 2026, 2);
    s.Sheet(QStringLiteral("1B"), QStringLiteral("BM"), 2026, 2);
    QVERIFY(data.Build(ChkRange()));
    QCOMPARE(data.Master()->RecordCount(), 0);
  }
};

QV_REGISTER_TEST(tst_MarkChkData)
#include "tst_MarkChkData.moc"
