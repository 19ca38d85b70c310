// The data of UPSR Achievement: the students of a range by status, or a picked set whatever their
// results; per student the number of papers at each grade (exact letters), the code-group text,
// sex letters, photo; the order by seat or index number; a standard without result settings
// named with an empty listing. The passes analysis: this year against last, per paper and code
// group, D passing only when PassGrd holds it, the all-papers and all-A counts, percentages of
// papers without takers left empty at every build.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "framework/UpsrPapers.h"
#include "platform/core/Errors.h"
#include "results/UpsrLsData.h"
#include "tests/results/AnalysisFixture.h"
#include "tests/support/TestRegistry.h"

// Each test sets up a small school, fills in students and result settings, hands criteria to
// Build, then reads back the Master dataset and the Passes map. The listing and selection tests
// share the students of Listed, while Range supplies criteria for a test to adjust before
// building. The passes test writes its own students over two years. Build may run again on the
// same object, and the new results must fully replace the old ones. Criteria it refuses come back
// as a thrown EQuorvelError.
class tst_UpsrLsData : public QObject {
  Q_OBJECT

  static void Listed(resultstest::AnalysisSchool& s) {
    // Without settings for standard 6 the master would stay empty, as standardWithoutSettings
    // shows.
    s.ResultDef(QStringLiteral("6"), QStringLiteral("ABC"));
    s.Exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName, Sex) VALUES ('T1', 'Cikgu Siti', 'Siti', 'F')"));
    s.Exec(QStringLiteral("INSERT INTO Class (Code, CDesc, FormTch, ClassStd) VALUES ('6A', 'Enam A', 'T1', '6')"));
    // U1's eight papers hold five grades, a T, a blank and an R, so the counts can tell a letter
    // from an empty cell. The "1" before the grades is the code group, and Z9 the index number.
    s.UpsrStudent(QStringLiteral("U1"), QStringLiteral("6A"), 2025, QStringLiteral("1"), {"A", "A", "B", "C", "A", "T", "", "R"},
                  QStringLiteral("Z9"));
    // U2 brings the odd values: a lower-case grade, papers missing after the second, code group 3,
    // which has no text, and sex X, which has no letter. Its index number A1 sorts before U1's Z9,
    // the reverse of the code order.
    s.UpsrStudent(QStringLiteral("U2"), QStringLiteral("6A"), 2025, QStringLiteral("3"), {"a", "B"}, QStringLiteral("A1"),
                  QStringLiteral("X"));
    // With no index number, U3 is passed over by a range and appears only when picked.
    s.UpsrStudent(QStringLiteral("U3"), QStringLiteral("6B"), 2025, QStringLiteral("2"), {"A"}, QString());
    // The leaving date puts U4 under status Q instead of C.
    s.UpsrStudent(QStringLiteral("U4"), QStringLiteral("6B"), 2025, QStringLiteral("2"), {"B"}, QStringLiteral("Q1"),
                  QStringLiteral("F"), QDate(2025, 12, 1));
  }
  // Wide enough to take in all the codes and standard 6 classes used here. The print date decides
  // which year the passes analysis treats as this year, 2026 unless a test changes it.
  static TUpsrLsCriteria Range(const QString& status = QStringLiteral("C")) {
    TUpsrLsCriteria c;
    c.FromCode = QStringLiteral("A");
    c.ToCode = QStringLiteral("ZZ");
    c.FromClass = QStringLiteral("6A");
    c.ToClass = QStringLiteral("6Z");
    c.Status = status;
    c.PrintDate = QDate(2026, 1, 10);
    return c;
  }

 private Q_SLOTS:
  void listingRow() {
    QV_ANALYSIS_SCHOOL(s, "upsrls.fdb");
    Listed(s);
    QTemporaryDir data;
    // Opening a QFile for writing does not create its folder, so Image has to exist first.
    QDir(data.path()).mkpath(QStringLiteral("Image"));
    {
      // The inner block closes the file, so the bytes are on disk before Build reads them. The
      // photo is looked up by student code in Image under the session's data path.
      QFile photo(data.filePath(QStringLiteral("Image/U1.JPG")));
      QVERIFY(photo.open(QIODevice::WriteOnly));
      photo.write("JPEGDATA");
    }
    s.main->Session.DataPath = data.path();
    TUpsrLsData d(*s.main);
    d.Build(Range());
    // The reference is kept across the second Build below, so Master must go on handing out the
    // same dataset object.
    Dataset& m = *d.Master();
    QCOMPARE(resultstest::Column(m, QStringLiteral("CODE")), (QStringList{"U1", "U2"}));
    m.First();
    QString counts;
    // One digit per grade letter: three A, one B, one C, two zeros, then one each for T and R.
    // They add up to 7 for eight papers because the blank counts nowhere.
    for (const QChar g : UpsrGradeLetters()) counts += QString::number(m.FieldValue(QStringLiteral("NoGrd") + g).toInt());
    QCOMPARE(counts, QStringLiteral("3110011"));
    QCOMPARE(m.FieldValue(QStringLiteral("UPSRKOD")).toString(), QStringLiteral("KOD 011 DAN 012"));
    QCOMPARE(m.FieldValue(QStringLiteral("SEX")).toString(), QStringLiteral("L"));
    QCOMPARE(m.FieldValue(QStringLiteral("ClassTeacher")).toString(), QStringLiteral("Cikgu Siti"));
    QCOMPARE(m.FieldValue(QStringLiteral("CDesc")).toString(), QStringLiteral("Enam A"));
    QCOMPARE(m.FieldValue(QStringLiteral("Photo")).toByteArray(), QByteArray("JPEGDATA"));
    m.Next();
    QCOMPARE(m.FieldValue(QStringLiteral("NoGrdA")).toInt(), 0);  // "a" is no grade
    QCOMPARE(m.FieldValue(QStringLiteral("NoGrdB")).toInt(), 1);
    QCOMPARE(m.FieldValue(QStringLiteral("UPSRKOD")).toString(), QString());
    QCOMPARE(m.FieldValue(QStringLiteral("SEX")).toString(), QString());
    QVERIFY(m.FieldValue(QStringLiteral("Photo")).isNull());

    TUpsrLsCriteria byNo = Range();
    byNo.Order = 1;
    d.Build(byNo);
    QCOMPARE(resultstest::Column(m, QStringLiteral("CODE")), (QStringList{"U2", "U1"}));  // A1 before Z9
    QVERIFY(d.MissingMessage().isEmpty());
  }

  void selection_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("picked");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("current") << "C" << QStringList() << QStringList{"U1", "U2"};
    QTest::newRow("quit") << "Q" << QStringList() << QStringList{"U4"};
    // U3 is left out even under "all", since status does not make up for a missing index number.
    QTest::newRow("all") << "A" << QStringList() << QStringList{"U1", "U2", "U4"};
    QTest::newRow("picked, index number or not") << "C" << QStringList{"U3", "U1"} << QStringList{"U1", "U3"};
  }
  void selection() {
    QFETCH(QString, status);
    QFETCH(QStringList, picked);
    QFETCH(QStringList, codes);
    QV_ANALYSIS_SCHOOL(s, "upsrsel.fdb");
    Listed(s);
    s.ResultDef(QStringLiteral("5"), QStringLiteral("ABC"));
    TUpsrLsCriteria c = Range(status);
    // A non-empty pick switches Build from the code and class range to the listed codes.
    c.MultiSel = !picked.isEmpty();
    c.Codes = picked;
    TUpsrLsData d(*s.main);
    d.Build(c);
    // Sorting by code makes the comparison independent of the print order and of the order of
    // picking.
    d.Master()->SetIndexFieldNames(QStringLiteral("CODE"));
    QCOMPARE(resultstest::Column(*d.Master(), QStringLiteral("CODE")), codes);
    QCOMPARE(d.StudentsFound(), codes.size());
  }

  void refusals_data() {
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("fromClass");
    QTest::addColumn<QString>("fromCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty pick") << true << "6A" << "A" << "No Record to print !!!";
    // Both ranges are reversed in this row, 6Z to 6B and ZZZ to ZZ, so the message proves that the
    // class is checked before the student.
    QTest::newRow("class first") << false << "6Z" << "ZZZ" << "Invalid Range For Class";
    QTest::newRow("student") << false << "6A" << "ZZZ" << "Invalid Range For Student ID";
  }
  void refusals() {
    QFETCH(bool, multi);
    QFETCH(QString, fromClass);
    QFETCH(QString, fromCode);
    QFETCH(QString, message);
    QV_ANALYSIS_SCHOOL(s, "upsrref.fdb");
    TUpsrLsCriteria c = Range();
    c.MultiSel = multi;
    c.FromClass = fromClass;
    c.ToClass = QStringLiteral("6B");
    c.FromCode = fromCode;
    TUpsrLsData d(*s.main);
    try {
      d.Build(c);
      // Reached only when Build returns normally; an exception of another type passes the handler
      // below and fails the test too.
      QFAIL("the criteria were accepted");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), message);
    }
  }

  void standardWithoutSettings() {
    QV_ANALYSIS_SCHOOL(s, "upsrnodef.fdb");
    s.UpsrStudent(QStringLiteral("P1"), QStringLiteral("6A"), 2026, QStringLiteral("1"), {"A", "A", "A", "A", "A", "A", "D", "A"});
    TUpsrLsData d(*s.main);
    d.Build(Range());
    QCOMPARE(d.StudentsFound(), 1);
    // The student is found but not listed, which is how a caller tells missing settings from an
    // empty range.
    QCOMPARE(d.Master()->RecordCount(), 0);
    QCOMPARE(d.MissingStandard(), QStringLiteral("6"));
    QVERIFY(d.MissingMessage().contains(QStringLiteral("Standard 6")));
    QCOMPARE(d.Passes().value(QStringLiteral("CYCntM")).toString(), QStringLiteral("0/1"));  // A, B and C pass
  }

  void passes_data() {
    QTest::addColumn<QString>("passGrd");
    QTest::addColumn<QString>("cntM");
    QTest::addColumn<int>("totalPass");
    QTest::addColumn<double>("passPcnt");
    // Three students have index numbers. P1 and P4 pass everything, giving 2 / 3 = 66.67; D lets
    // P2 in as well, giving 3 / 3.
    QTest::newRow("ABC: D fails") << "ABC" << "2/4" << 2 << 66.67;
    QTest::newRow("ABCD: D passes") << "ABCD" << "4/4" << 3 << 100.0;
    QTest::newRow("D alone still passes A, B, C and D") << "D" << "4/4" << 3 << 100.0;
  }
  void passes() {
    QFETCH(QString, passGrd);
    QFETCH(QString, cntM);
    QFETCH(int, totalPass);
    QFETCH(double, passPcnt);
    QV_ANALYSIS_SCHOOL(s, "upsrpass.fdb");
    s.ResultDef(QStringLiteral("6"), passGrd);
    const QString c = QStringLiteral("6A");
    //                                                   B1   B2   C1   C2   E1   E    M    S
    s.UpsrStudent(QStringLiteral("P1"), c, 2024, QStringLiteral("1"), {"A", "A", "A", "A", "A", "A", "A", "A"});
    s.UpsrStudent(QStringLiteral("P2"), c, 2024, QStringLiteral("2"), {"A", "A", "A", "C", "A", "A", "D", "A"});
    // P3 fails under every PassGrd row because of the E and the lower-case a. The blank C1 means
    // the paper was not sat, so it adds no taker.
    s.UpsrStudent(QStringLiteral("P3"), c, 2024, QString(), {"B", "B", "", "E", "a", "B", "D", "B"});
    s.UpsrStudent(QStringLiteral("P4"), c, 2024, QStringLiteral("1"), {"A", "A", "A", "A", "A", "A", "A", "A"}, QString());
    // Last year's students sat C2 only, which leaves the other papers without takers.
    s.UpsrStudent(QStringLiteral("Q1"), c, 2023, QStringLiteral("1"), {"", "", "", "A"});
    s.UpsrStudent(QStringLiteral("Q2"), c, 2023, QStringLiteral("1"), {"", "", "", "B"});
    s.UpsrStudent(QStringLiteral("Q3"), c, 2023, QStringLiteral("1"), {"", "", "", "E"});
    TUpsrLsData d(*s.main);
    TUpsrLsCriteria crit = Range();
    crit.PrintDate = QDate(2024, 5, 1);
    d.Build(crit);
    QVariantMap p = d.Passes();
    // Tests for the key, not the value: an empty percentage must still be present in the map under
    // its name.
    for (const TRepVarDef& f : UpsrPassesFields()) QVERIFY2(p.contains(f.Name), qPrintable(f.Name));
    QCOMPARE(p.value(QStringLiteral("Last_Year")).toInt(), 2023);
    QCOMPARE(p.value(QStringLiteral("This_Year")).toInt(), 2024);
    QCOMPARE(p.value(QStringLiteral("CYTotal")).toInt(), 3);  // P4 has no index number
    QCOMPARE(p.value(QStringLiteral("CYCntM")).toString(), cntM);
    QCOMPARE(p.value(QStringLiteral("CYCntE1")).toString(), QStringLiteral("3/4"));  // "a" sat but did not pass
    // QCOMPARE allows doubles only a tiny relative difference, so the percentages must really be
    // rounded to two decimals.
    QCOMPARE(p.value(QStringLiteral("CYPcntE1")).toDouble(), 75.0);
    // Code group 1 is P1 and P4, group 2 is P2 alone. P3 has no group and counts only in the
    // paper's overall figure.
    QCOMPARE(p.value(QStringLiteral("CYCntB201")).toString(), QStringLiteral("2/2"));
    QCOMPARE(p.value(QStringLiteral("CYCntB202")).toString(), QStringLiteral("1/1"));
    QCOMPARE(p.value(QStringLiteral("CYCntB101")).toString(), QStringLiteral("2/2"));
    QCOMPARE(p.value(QStringLiteral("CYPcntB2")).toDouble(), 100.0);  // every code group, none too
    // P4 is counted among the passes although CYTotal leaves it out.
    QCOMPARE(p.value(QStringLiteral("TotalPass")).toInt(), totalPass);
    QCOMPARE(p.value(QStringLiteral("PassPcnt")).toDouble(), passPcnt);
    QCOMPARE(p.value(QStringLiteral("Total7A")).toInt(), 2);  // P4 too, without an index number
    QCOMPARE(p.value(QStringLiteral("LYTotal")).toInt(), 3);
    // The A and the B pass, the E sat but failed: 2 / 3 = 66.67.
    QCOMPARE(p.value(QStringLiteral("LYCntC2")).toString(), QStringLiteral("2/3"));
    QCOMPARE(p.value(QStringLiteral("LYPcntC2")).toDouble(), 66.67);
    QCOMPARE(p.value(QStringLiteral("LYCntM")).toString(), QStringLiteral("0/0"));
    QVERIFY(p.value(QStringLiteral("LYPcntM")).isNull());  // nobody sat: no percentage
    QCOMPARE(p.value(QStringLiteral("PassPLY")).toDouble(), 0.0);

    // The next year's print: this year's percentages are empty again, last year's are 2024's.
    crit.PrintDate = QDate(2025, 5, 1);
    // The same object is used on purpose: with nobody in 2025, any percentage left from the first
    // Build would show up here.
    d.Build(crit);
    // The map is a copy, so it has to be fetched again after each Build.
    p = d.Passes();
    QCOMPARE(p.value(QStringLiteral("CYCntE1")).toString(), QStringLiteral("0/0"));
    QVERIFY(p.value(QStringLiteral("CYPcntE1")).isNull());
    QVERIFY(p.value(QStringLiteral("PassPcnt")).isNull());
    // 3 of 4 in 2024, the figure that was this year's in the first Build.
    QCOMPARE(p.value(QStringLiteral("LYPcntE1")).toDouble(), 75.0);
  }
};

QV_REGISTER_TEST(tst_UpsrLsData)
#include "tst_UpsrLsData.moc"
