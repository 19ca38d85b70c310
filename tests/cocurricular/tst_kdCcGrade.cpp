// The co-curricular grade analysis: per class the students in each grade of the type's mark (or
// the two best types plus the bonus), passed by PassGrd, by sex and in per cent; a mark in no
// band not counted; the classes of the year's sheets, or every open class under the records
// scheme; and the factory layout rendered to PDF.
#include <QComboBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "cocurricular/CcGradeData.h"
#include "cocurricular/kdCcGrade.h"
#include "framework/RbRepIO.h"
#include "platform/data/Dataset.h"
#include "tests/cocurricular/CcTestSupport.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

using namespace cctest;

namespace {
// Bands A to D only: a mark under 20 is in no band. S01 (F): 80, 60, 70, bonus 2; S02 (M): 72, -, -;
// S03 (M): no sheet.
void AddSheets(TdmMain& main) {
  Exec(main, QStringLiteral("DELETE FROM GrdTblCc"));
  Exec(main, QStringLiteral("UPDATE ResultDef SET PassGrd = 'ABCD'"));
  const std::pair<const char*, std::pair<int, int>> bands[] = {{"A", {80, 100}}, {"B", {60, 79}}, {"C", {40, 59}}, {"D", {20, 39}}};
  for (const auto& [g, range] : bands)
    Exec(main, QStringLiteral("INSERT INTO GrdTblCc (Standard, Grade, MarkFrom, MarkTo) VALUES ('3', ?, ?, ?)"),
         {g, range.first, range.second});
  Exec(main, QStringLiteral("INSERT INTO MarkCc (Class, CcType, CcYear) VALUES ('3A', 'U', 2025)"));
  const QString sheet = QStringLiteral(
      "INSERT INTO MarkCcD (Class, CcType, CcYear, ItemNo, StuID, MarkHd, MarkLb, MarkCp, MarkJw, MarkKm, MarkKd) "
      "VALUES ('3A', ?, 2025, ?, ?, ?, 0, 0, 0, 0, 0)");
  Exec(main, sheet, {"U", 1, "S01", 80});
  Exec(main, sheet, {"C", 1, "S01", 60});
  Exec(main, sheet, {"S", 1, "S01", 70});
  Exec(main, sheet, {"U", 2, "S02", 72});
  Exec(main, QStringLiteral("UPDATE Student SET ExBonus = 2 WHERE Code = 'S01'"));
}

// "class:roll:A B C D:pass/fail/total:A%" per row.
QStringList Counts(Dataset& g) {
  QStringList out;
  for (g.First(); !g.Eof(); g.Next()) {
    const auto v = [&](const char* f) { return g.FieldByName(QLatin1String(f)).AsString(); };
    out << QStringLiteral("%1:%2:%3 %4 %5 %6:%7/%8/%9:%10")
               .arg(v("Class"), v("TotStu"), v("AGrade"), v("BGrade"), v("CGrade"), v("DGrade"), v("Pass"), v("Fail"),
                    v("Total"))
               .arg(v("APcnt"));
  }
  return out;
}
}  // namespace

class tst_kdCcGrade : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void counts_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("bySex");  // AGradeF BGradeM BGradeF DGradeM PassM PassF
    QTest::newRow("uniform: 80 A, 72 B") << "U" << QStringList{"3A:3:1 1 0 0:2/0/2:50"}
                                         << QStringList{"1", "1", "0", "0", "1", "1"};
    QTest::newRow("all: 77 B, 36 D") << "A" << QStringList{"3A:3:0 1 0 1:2/0/2:0"}
                                     << QStringList{"0", "0", "1", "1", "1", "1"};
  }
  void counts() {
    QFETCH(QString, type);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, bySex);
    CC_SCHOOL(school, "ccgrade.fdb");
    AddSheets(main);
    TCcGradeData data(main);
    data.Build({QStringLiteral("1A"), QStringLiteral("6Z"), 2025, type});
    Dataset& g = *data.Master();
    QCOMPARE(Counts(g), rows);
    g.First();
    QStringList sex;
    for (const char* f : {"AGradeF", "BGradeM", "BGradeF", "DGradeM", "PassM", "PassF"})
      sex << g.FieldByName(QLatin1String(f)).AsString();
    QCOMPARE(sex, bySex);
    QCOMPARE(g.FieldByName(QStringLiteral("TchName")).AsString(), QString());  // T01 is not on file
    QCOMPARE(g.FieldByName(QStringLiteral("CDesc")).AsString(), QStringLiteral("Tiga Amanah"));
  }

  void classesOfTheScheme() {
    CC_SCHOOL(school, "ccgrade_classes.fdb");
    AddSheets(main);
    TCcGradeData data(main);
    data.Build({QStringLiteral("1A"), QStringLiteral("6Z"), 2024, QStringLiteral("A")});
    QVERIFY(data.Master()->IsEmpty());  // no sheet of 2024
    // From records: every open class, also one without sheets; 3B's student has no meetings
    // (full attendance, 50 a type: 50) and counts as C.
    Exec(main, QStringLiteral("UPDATE SysConfig SET CcAsses = 1"));
    data.Build({QStringLiteral("1A"), QStringLiteral("6Z"), 2024, QStringLiteral("A")});
    QCOMPARE(Counts(*data.Master()), (QStringList{"3A:3:0 0 3 0:3/0/3:0", "3B:1:0 0 1 0:1/0/1:0"}));
  }

  void windowPrintsLayout() {
    CC_SCHOOL(school, "ccgradewin.fdb");
    AddSheets(main);
    SeedReportLayouts(*main.db, QString());
    TrepCcGrade rep(main);
    rep.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(rep.windowTitle(), QStringLiteral("Co-Curriculum Analyse By Grade"));
    QCOMPARE(rep.spnFromYear->value(), 2025);  // the work date's
    QCOMPARE(rep.cboExType->currentText(), QStringLiteral("ALL"));
    QCOMPARE(rep.Criteria().FromClass, QStringLiteral("3A"));
    QCOMPARE(rep.Criteria().ToClass, QStringLiteral("3B"));
    QVERIFY(rep.PrepareData());
    QCOMPARE(rep.ReportVariable(QStringLiteral("Rep_Title")).toString(), QStringLiteral("Pencapaian Ko-Kurrikulum Murid (ALL)"));
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(rep, dir.filePath(QStringLiteral("ccgrade.pdf")));
    for (const QString& s : {QStringLiteral("3A"), QStringLiteral("Year: 2025")})
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    // Read by sex: S02 (L) a D, S01 (P) a B; the percentages on the line of both.
    const QStringList lines = text.split(u'\n');
    for (const QString& s : {QStringLiteral("A B C D E F Pass Fail"), QStringLiteral("3A 3 L 0 0 0 1 0 0 1 0 1"),
                             QStringLiteral("P 0 1 0 0 0 0 1 0 1"),
                             QStringLiteral("Total 0 0.00 1 50.00 0 0.00 1 50.00 0 0.00 0 0.00 2 100.00 0 0.00 2")})
      QVERIFY2(lines.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    const QStringList faults = qvtest::OverlappingTexts(rep) + qvtest::OverflowingTexts(rep);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    rep.spnFromYear->setValue(2024);
    school.msgs->Texts.clear();
    QVERIFY(!rep.PrepareData());
    QCOMPARE(school.msgs->Texts, QStringList{"No record to print !"});
  }

  // A standard without a Pass Grade (Generate ALL of Result Default leaves each standard's own):
  // the window says so before printing, and its classes are counted by grade only; no pupil is
  // counted, or printed, as failed.
  void standardWithoutPassGrade() {
    CC_SCHOOL(school, "ccgradenopass.fdb");
    AddSheets(main);
    Exec(main, QStringLiteral("UPDATE ResultDef SET PassGrd = NULL WHERE Standard = '3'"));
    SeedReportLayouts(*main.db, QString());
    TrepCcGrade rep(main);
    rep.setAttribute(Qt::WA_DeleteOnClose, false);
    school.msgs->Texts.clear();
    QVERIFY(rep.PrepareData());
    QCOMPARE(school.msgs->Texts,
             QStringList{"Standard 3 has no Pass Grade: its pupils are counted by grade only, not as passed or failed. "
                         "Set it in Setup > Standard Maintenance > Result Default."});
    Dataset& g = *rep.Data().Master();
    QCOMPARE(Counts(g), QStringList{"3A:3:0 1 0 1://2:0"});
    g.First();
    for (const char* f : {"Pass", "PassM", "PassF", "Fail", "FailM", "FailF", "PassPcnt", "FailPcnt"})
      QVERIFY2(g.FieldByName(QLatin1String(f)).IsNull(), f);
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(rep, dir.filePath(QStringLiteral("ccgradenopass.pdf")));
    const QStringList lines = text.split(u'\n');
    for (const QString& s : {QStringLiteral("3A 3 L 0 0 0 1 0 0 1"), QStringLiteral("P 0 1 0 0 0 0 1"),
                             QStringLiteral("Total 0 0.00 1 50.00 0 0.00 1 50.00 0 0.00 0 0.00 2")})
      QVERIFY2(lines.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    QVERIFY2(!text.contains(QStringLiteral("100.00")), qPrintable(text));
  }
};

QV_REGISTER_TEST(tst_kdCcGrade)
#include "tst_kdCcGrade.moc"
