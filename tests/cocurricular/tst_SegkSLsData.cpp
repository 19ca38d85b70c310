// The SEGAK score report's data on a real school database: the grades of each test by the
// bands of the student's standard and sex, the points and their grade, height, weight and
// body-mass index, the subject total and average from the year's marks, the chosen semester
// beside semester 1, and three years as keyed lines with the history rows' own standards.
#include <QTest>

#include "cocurricular/SegkSLsData.h"
#include "platform/data/Dataset.h"
#include "tests/cocurricular/CcTestSupport.h"
#include "tests/support/TestRegistry.h"

using namespace cctest;

namespace {
// The value of the line "name=value" of a SubjStr text; "<none>" when there is no such line.
QString LineValue(const QString& text, const QString& name) {
  for (const QString& line : text.split(u'\n'))
    if (line.section(u'=', 0, 0) == name) return line.section(u'=', 1);
  return QStringLiteral("<none>");
}

void Band(TdmMain& main, const char* test, const char* std, const char* grade, int mFrom, int mTo, int fFrom, int fTo) {
  Exec(main, QStringLiteral("INSERT INTO SegakGrd (SG_Typ, Standard, Grade, MFrom, MTo, FFrom, FTo) VALUES (?,?,?,?,?,?,?)"),
       {test, std, grade, mFrom, mTo, fFrom, fTo});
}

void Scores(TdmMain& main, const char* table, const char* cls, int year, int smes, const char* stu, int ntb, int tkt, int rts,
            int jkm) {
  if (QByteArray(table) == "StuSegkD")
    Exec(main,
         QStringLiteral("INSERT INTO StuSegkD (Class, SmesYear, SmesNo, ItemNo, StuID, NTB, TKT, RTS, JKM) VALUES (?,?,?,?,?,?,?,?,?)"),
         {cls, year, smes, QString::fromLatin1(stu).mid(1).toInt(), stu, ntb, tkt, rts, jkm});
  else
    Exec(main, QStringLiteral("INSERT INTO StuSegkH (StuID, SmesYear, SmesNo, Class, NTB, TKT, RTS, JKM) VALUES (?,?,?,?,?,?,?,?)"),
         {stu, year, smes, cls, ntb, tkt, rts, jkm});
}

// Standard 3 (and 1 and 2 for the history): NTB A 10-20 for boys, 15-20 for girls; every test C
// 0-9; SKR A 16-20, B 12-15, C 0-11. Standard 1 grades NTB 15 as B, standard 2 as D.
void AddBands(TdmMain& main) {
  Exec(main, QStringLiteral("DELETE FROM SegakGrd"));
  for (const char* t : {"NTB", "TKT", "RTS", "JKM"}) Band(main, t, "3", "C", 0, 9, 0, 9);
  Band(main, "NTB", "3", "A", 10, 20, 15, 20);
  Band(main, "SKR", "3", "A", 16, 20, 16, 20);
  Band(main, "SKR", "3", "B", 12, 15, 12, 15);
  Band(main, "SKR", "3", "C", 0, 11, 0, 11);
  Band(main, "NTB", "1", "B", 10, 20, 10, 20);
  Band(main, "NTB", "2", "D", 10, 20, 10, 20);
}

TSegkSLsCriteria Criteria(int year, int smes, bool three) {
  TSegkSLsCriteria c;
  c.FromClass = QStringLiteral("3A");
  c.ToClass = QStringLiteral("3B");
  c.FromCode = QStringLiteral("S01");
  c.ToCode = QStringLiteral("S99");
  c.Year = year;
  c.SmesNo = smes;
  c.ThreeYears = three;
  return c;
}

bool Find(Dataset& t, const char* code) { return t.Locate(QStringLiteral("CODE"), QLatin1String(code)); }
QString F(Dataset& t, const char* field) { return t.FieldByName(QLatin1String(field)).AsString(); }
}  // namespace

class tst_SegkSLsData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void pointsAndIndex() {
    const QList<std::pair<QString, int>> points{{"A", 5}, {"B", 4}, {"C", 3}, {"D", 2}, {"E", 1}, {"", 0}, {"F", 0}, {"AB", 0}};
    for (const auto& [grade, p] : points) QCOMPARE(TSegkSLsData::GradePoints(grade), p);
    QCOMPARE(TSegkSLsData::SquaredHeight(150), 2.25);
    QCOMPARE(TSegkSLsData::BodyMassIndex(150, 45).value_or(-1), 20.0);
    QCOMPARE(TSegkSLsData::SquaredHeight(133), 1.77);  // 1.7689
    QCOMPARE(TSegkSLsData::BodyMassIndex(133, 30).value_or(-1), 16.9);  // 16.949...
    QVERIFY(!TSegkSLsData::BodyMassIndex(0, 45).has_value());
    QVERIFY(!TSegkSLsData::BodyMassIndex(4, 45).has_value());  // 0.0016 rounds to 0
  }

  // 2025, "Penggal 2": the boy S02 with NTB 15 (band A) and the others in band C gets 14 points
  // (SKR grade B); semester 1 sits beside semester 2; a girl's score outside every band has no
  // grade and no points; a student without SEGAK rows still prints.
  void oneYear() {
    CC_SCHOOL(school, "segksls1.fdb");
    AddBands(main);
    Scores(main, "StuSegkD", "3A", 2025, 2, "S02", 15, 5, 5, 5);
    Scores(main, "StuSegkD", "3A", 2025, 1, "S02", 3, 4, 5, 6);
    Scores(main, "StuSegkD", "3A", 2025, 2, "S03", 99, 1, 1, 1);
    Exec(main, QStringLiteral("UPDATE Student SET Sex='F' WHERE Code='S03'"));
    const QString grow = QStringLiteral(
        "INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) VALUES ('3A', 2025, ?, ?, ?, ?, ?)");
    Exec(main, grow, {2, 2, "S02", 150, 45});
    Exec(main, grow, {1, 2, "S02", 148, 44});
    Exec(main, grow, {2, 3, "S03", 0, 30});
    // Marks: test 1 counts in semester 1, test 4 in semester 2.
    Exec(main, QStringLiteral("UPDATE ResultDef SET DefTest = 513 WHERE Standard = '3'"));
    const QString subj = QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES ('3', ?, ?, ?)");
    Exec(main, subj, {"BM", "M", 1});
    Exec(main, subj, {"BI", "M", 1});
    Exec(main, subj, {"MZ", "M", 0});     // not counted
    Exec(main, subj, {"PK", "G", 1});     // graded: skipped
    Exec(main, subj, {"HADIR", "M", 1});  // attendance: never counted
    const QString mark = QStringLiteral(
        "INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES ('3A', ?, 2025, ?, ?, ?, ?, '')");
    Exec(main, mark, {"BM", 4, 2, "S02", 80});
    Exec(main, mark, {"BI", 4, 2, "S02", 65.5});
    Exec(main, mark, {"MZ", 4, 2, "S02", 10});
    Exec(main, mark, {"HADIR", 4, 2, "S02", 100});
    Exec(main, mark, {"BM", 1, 2, "S02", 20});  // semester 1: not counted
    Exec(main, mark, {"BM", 4, 3, "S03", 70});

    TSegkSLsData data(main.db);
    data.Build(Criteria(2025, 2, false));
    Dataset& t = *data.Master();
    QCOMPARE(t.RecordCount(), 5);  // S01, S02, S03, S05 (not left) of 3A and S11 of 3B
    QVERIFY(Find(t, "S02"));
    QCOMPARE(F(t, "SEX"), QStringLiteral("L"));
    QCOMPARE(F(t, "Std"), QStringLiteral("S3"));
    QCOMPARE(F(t, "CDesc"), QStringLiteral("Tiga Amanah"));
    QCOMPARE(F(t, "NTB") + F(t, "NTBG") + u'|' + F(t, "TKTG") + F(t, "RTSG") + F(t, "JKMG"), QStringLiteral("15A|CCC"));
    QCOMPARE(F(t, "SKR") + F(t, "SKRG"), QStringLiteral("14B"));
    QCOMPARE(F(t, "NTB_S1") + u'|' + F(t, "SKR_S1") + F(t, "SKRG_S1"), QStringLiteral("3|12B"));
    QCOMPARE(t.FieldByName(QStringLiteral("BMI")).AsFloat(), 20.0);
    QCOMPARE(t.FieldByName(QStringLiteral("Height_S1")).AsFloat(), 148.0);
    QCOMPARE(t.FieldByName(QStringLiteral("TOTAL")).AsFloat(), 145.5);
    QCOMPARE(t.FieldByName(QStringLiteral("AVERG")).AsFloat(), 72.75);
    const QString lines = F(t, "SubjStr");
    const QList<std::pair<const char*, const char*>> expected{
        {"NTB_Y1", "15"}, {"NTBG_Y1", "A"}, {"SKR_Y1", "14"}, {"SKRG_Y1", "B"}, {"JKM_S1_Y1", "6"}, {"SKR_S1_Y1", "12"},
        {"HEIGHT_Y1", "150"}, {"WEIGHT_Y1", "45"}, {"BMI_Y1", "20"}, {"BMI_S1_Y1", "20.1"}, {"TOTAL_Y1", "145.5"},
        {"AVERG_Y1", "72.75"}, {"NTB_Y2", "<none>"}};
    for (const auto& [name, value] : expected) QCOMPARE(LineValue(lines, QLatin1String(name)), QLatin1String(value));
    // The lines are sorted.
    QStringList sorted = lines.split(u'\n');
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(sorted.join(u'\n'), lines);

    // The girl: 99 is outside every band; height 0 gives no index.
    QVERIFY(Find(t, "S03"));
    QCOMPARE(F(t, "SEX"), QStringLiteral("P"));
    QCOMPARE(F(t, "NTBG") + u'|' + F(t, "SKR") + F(t, "SKRG"), QStringLiteral("|9C"));
    QCOMPARE(LineValue(F(t, "SubjStr"), QStringLiteral("BMI_Y1")), QStringLiteral("<none>"));
    QCOMPARE(LineValue(F(t, "SubjStr"), QStringLiteral("WEIGHT_Y1")), QStringLiteral("30"));
    QCOMPARE(LineValue(F(t, "SubjStr"), QStringLiteral("AVERG_Y1")), QStringLiteral("70"));
    // No SEGAK row, no growth, no mark: the names only.
    QVERIFY(Find(t, "S01"));
    QCOMPARE(F(t, "NAME"), QStringLiteral("Aminah"));
    QCOMPARE(F(t, "NTB") + F(t, "SKR"), QString());
    QCOMPARE(F(t, "SubjStr"), QString());

    // A student range that takes nobody; a bad range is refused.
    TSegkSLsCriteria none = Criteria(2025, 2, false);
    none.FromCode = none.ToCode = QStringLiteral("X1");
    data.Build(none);
    QVERIFY(t.IsEmpty());
    TSegkSLsCriteria bad = Criteria(2025, 2, false);
    bad.FromClass = QStringLiteral("3B");
    bad.ToClass = QStringLiteral("3A");
    QCOMPARE(Refusal([&] { data.Build(bad); }), QStringLiteral("Invalid Range For Class"));
  }

  // "Print for 3 years" for 2024: the keys _Y1, _Y2 and _Y3 stand for 2022, 2023 and 2024; the
  // history rows are graded by the standard of their own class; the figures of earlier years come
  // from the yearly results, a text that is no number counting as missing.
  void threeYears() {
    CC_SCHOOL(school, "segksls3.fdb");
    AddBands(main);
    Scores(main, "StuSegkH", "1A", 2022, 1, "S02", 15, 5, 5, 5);
    Scores(main, "StuSegkH", "2A", 2023, 1, "S02", 15, 5, 5, 5);
    Scores(main, "StuSegkD", "3A", 2024, 1, "S02", 15, 5, 5, 5);
    Exec(main, QStringLiteral("INSERT INTO StdSubj (Standard, Subject, SubType, Calc) VALUES ('3', 'BM', 'M', 1)"));
    const QString res = QStringLiteral("INSERT INTO Marksheet (StuID, Subject, SmesYear, S1M) VALUES ('S02', ?, ?, ?)");
    Exec(main, res, {"BM", 2023, "*61"});
    Exec(main, res, {"TOTAL", 2023, "61"});
    Exec(main, res, {"AVERG", 2023, "61.000"});
    Exec(main, res, {"HEIGHT", 2023, "140"});
    Exec(main, res, {"WEIGHT", 2023, "35"});
    Exec(main, res, {"BM", 2022, "abc"});  // not a number: no subject figure
    Exec(main, res, {"HEIGHT", 2022, "130"});
    Exec(main, res, {"WEIGHT", 2022, "x"});  // not a number: counts as 0

    TSegkSLsData data(main.db);
    data.Build(Criteria(2024, 1, true));
    Dataset& t = *data.Master();
    QVERIFY(Find(t, "S02"));
    const QString lines = F(t, "SubjStr");
    const QList<std::pair<const char*, const char*>> expected{
        {"NTBG_Y1", "B"}, {"NTBG_Y2", "D"}, {"NTBG_Y3", "A"}, {"SKR_Y1", "4"}, {"SKR_Y2", "2"}, {"SKR_Y3", "14"},
        {"SKRG_Y1", ""}, {"SKRG_Y2", ""}, {"SKRG_Y3", "B"},  // standards 1 and 2 have no SKR bands
        {"NTB_S1_Y1", "15"}, {"TOTAL_Y2", "61"}, {"AVERG_Y2", "61.000"}, {"TOTAL_Y1", "<none>"},
        {"HEIGHT_Y2", "140"}, {"HEIGHT_S1_Y2", "140"}, {"BMI_Y2", "17.9"}, {"HEIGHT_Y1", "130"}, {"WEIGHT_Y1", "x"},
        {"BMI_Y1", "0"}, {"TOTAL_Y3", "<none>"}};
    for (const auto& [name, value] : expected) QCOMPARE(LineValue(lines, QLatin1String(name)), QLatin1String(value));
    QCOMPARE(F(t, "YEAR"), QStringLiteral("2024"));
    QCOMPARE(F(t, "NTBG_S1"), QStringLiteral("A"));
  }
};

QV_REGISTER_TEST(tst_SegkSLsData)
#include "tst_SegkSLsData.moc"
