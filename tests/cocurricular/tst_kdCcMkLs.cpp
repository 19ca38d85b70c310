// The co-curricular mark report: a student's type marks, grades and total from his sheets, the
// latest stored mark of earlier years (or -1 and "-"), students of a standard without result
// settings left out and said so, the honours marked for the report, and the factory layout
// rendered to PDF.
#include <QTemporaryDir>
#include <QTest>

#include "cocurricular/CcMkLsData.h"
#include "cocurricular/kdCcMkLs.h"
#include "framework/RbRepIO.h"
#include "platform/data/SqlDataset.h"
#include "tests/cocurricular/CcTestSupport.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

using namespace cctest;

namespace {
void AddMarks(TdmMain& main) {
  for (const char* t : {"GrdTblCc", "MarkCcH", "HonourD"}) Exec(main, QStringLiteral("DELETE FROM ") + QLatin1String(t));
  const std::pair<const char*, std::pair<int, int>> bands[] = {
      {"A", {80, 100}}, {"B", {60, 79}}, {"C", {40, 59}}, {"D", {20, 39}}, {"E", {0, 19}}};
  for (const auto& [g, range] : bands)
    Exec(main, QStringLiteral("INSERT INTO GrdTblCc (Standard, Grade, MarkFrom, MarkTo) VALUES ('3', ?, ?, ?)"),
         {g, range.first, range.second});
  const QString sheet = QStringLiteral(
      "INSERT INTO MarkCcD (Class, CcType, CcYear, ItemNo, StuID, MarkHd, MarkLb, MarkCp, MarkJw, MarkKm, MarkKd) "
      "VALUES (?, ?, 2025, 1, ?, ?, 0, 0, 0, 0, 0)");
  Exec(main, sheet, {"3A", "U", "S01", 70});
  Exec(main, sheet, {"3A", "C", "S01", 60});
  Exec(main, sheet, {"3A", "S", "S01", 80});
  Exec(main, QStringLiteral("UPDATE Student SET ExBonus = 3 WHERE Code = 'S01'"));
  const QString stored = QStringLiteral("INSERT INTO MarkCcH (StuID, CcYear, Class, Marks) VALUES (?, ?, ?, ?)");
  Exec(main, stored, {"S01", 2024, "2A", 70});
  Exec(main, stored, {"S01", 2023, "1A", 10});
  Exec(main, QStringLiteral("INSERT INTO HonourD (StuID, HnrYear, ItemNo, HnrDesc, ExMarkR) VALUES ('S01', 2025, 1, ?, 1)"),
       {"Johan Catur"});
  Exec(main, QStringLiteral("INSERT INTO HonourD (StuID, HnrYear, ItemNo, HnrDesc, ExMarkR) VALUES ('S01', 2025, 2, ?, 0)"),
       {"Not for the report"});
  // A student of standard 4, which has no result settings.
  Exec(main, QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('4A', 'Empat', '4', 1, 0)"));
  Exec(main, QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES ('S41', 'Hana', '4A', 'F', 1, 0)"));
}

QString Value(Dataset& m, const char* field) { return m.FieldByName(QLatin1String(field)).AsString(); }
}  // namespace

class tst_kdCcMkLs : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void builderMarksAndStoredMark() {
    CC_SCHOOL(school, "ccmkls.fdb");
    AddMarks(main);
    SqlQuery students;
    students.SetConnection(main.db);
    students.SetSQL(QStringLiteral("SELECT * FROM Student WHERE GYear = 0 ORDER BY Class, SeqNo"));
    students.Open();
    TCcMkLsData data(main);
    data.Build(students, QString());
    Dataset& m = *data.Master();
    QCOMPARE(m.RecordCount(), 5);  // 3A's four (one left) and 3B's one; not standard 4's
    QCOMPARE(data.Warnings(), QStringList{"Standard 4 has no result settings !"});
    QVERIFY(m.Locate(QStringLiteral("CODE"), QStringLiteral("S01")));
    const QStringList got{Value(m, "Mark_U"), Value(m, "Mark_C"), Value(m, "Mark_S"), Value(m, "Mark_A"), Value(m, "Mark_B"),
                          Value(m, "Mark_T"), Value(m, "Grade"),  Value(m, "Mark_Acc"), Value(m, "Grade_Acc"),
                          Value(m, "Mark_All"), Value(m, "Grade_All"), Value(m, "SEX")};
    // The latest stored year counts: (78 + 70) / 2 = 74.
    QCOMPARE(got, (QStringList{"70", "60", "80", "75", "3", "78", "B", "70", "B", "74", "B", "P"}));
    QVERIFY(m.Locate(QStringLiteral("CODE"), QStringLiteral("S02")));
    QCOMPARE((QStringList{Value(m, "Mark_T"), Value(m, "Grade"), Value(m, "Mark_Acc"), Value(m, "Grade_Acc"),
                          Value(m, "Mark_All"), Value(m, "SEX")}),
             (QStringList{"0", "E", "-1", "-", "0", "L"}));
    data.OpenHonours(QStringLiteral("S01"));
    QCOMPARE(data.Detail()->RecordCount(), 1);
    QCOMPARE(Value(*data.Detail(), "HnrDesc"), QStringLiteral("Johan Catur"));
  }

  void windowPrintsLayout() {
    CC_SCHOOL(school, "ccmklswin.fdb");
    AddMarks(main);
    SeedReportLayouts(*main.db, QString());
    TrepCcMkLs rep(main);
    rep.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(rep.windowTitle(), QStringLiteral("Co-Curriculum Mark Report"));
    QVERIFY(rep.PrepareData());
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(rep, dir.filePath(QStringLiteral("ccmark.pdf")));
    for (const QString& s : {QStringLiteral("Aminah"), QStringLiteral("78.00"), QStringLiteral("Johan Catur")})
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    QVERIFY(!text.contains(QStringLiteral("Not for the report")));
    // A student with no earlier mark shows none: the -1 that says so is no mark to print.
    QVERIFY2(!text.contains(QStringLiteral("-1.00")), qPrintable(text));
    // Every heading and figure fits its column: "Partcp." ran into "Achiev.".
    const QStringList wide = qvtest::OverflowingTexts(rep);
    QVERIFY2(wide.isEmpty(), qPrintable(wide.join(u'\n')));
  }
};

QV_REGISTER_TEST(tst_kdCcMkLs)
#include "tst_kdCcMkLs.moc"
