// The SAP and TOV files: marks in their paper slots (whole numbers, halves away from zero, "T"
// for absent), two slots of one subject, a six-letter subject that is not its five-letter
// neighbour, a subject no slot takes, a test outside 1 to 7, the student columns (identity,
// sex, race), the take-off values from the head-count settings, a standard without them, and the
// files as written (fixed width, no header, three trailing values, an empty DataTOV).
#include <QDir>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include "exchange/Ex2TxtData.h"
#include "exchange/kdExamFiles.h"
#include "platform/data/Dataset.h"
#include "tests/exchange/ExchangeFiles.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace exchangetest;

namespace {
constexpr int kYear = 2025;
QString Slot(const QString& text, int k, int width = 17) {
  return text.leftJustified(width - 6) + QStringLiteral("MP%1").arg(k, 2, 10, QLatin1Char('0')) + QStringLiteral("0 ");
}
// A take-off slot: the mark text, the grade (two characters) and the label.
QString TovSlot(const QString& text, const QString& grade, int k) {
  return text.leftJustified(11) + grade.leftJustified(2) + QStringLiteral("MP%1").arg(k, 2, 10, QLatin1Char('0')) +
         QStringLiteral("0 ");
}
}  // namespace

class tst_kdExamFiles : public QObject {
  Q_OBJECT
  qvtest::School school_;
  DbConnection* db_ = nullptr;
  int item_ = 0;

  void Exec(const QString& sql, const QVariantList& params = {}) { db_->ExecuteNonQuery(sql, params); }
  void Mark(const QString& cls, const QString& stu, const QString& subj, int test, double mark, const QString& grade = {}) {
    Exec("INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
         {cls, subj, kYear, test, ++item_, stu, mark, grade});
    if (db_->Scalar("SELECT COUNT(*) FROM MarkSh WHERE Class = ? AND Subject = ? AND TestYear = ? AND TestNo = ?",
                    {cls, subj, kYear, test})
            .toInt() == 0)
      Exec("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES (?, ?, ?, ?)", {cls, subj, kYear, test});
  }
  QList<QSqlRecord> Students(const QString& from, const QString& to) {
    TEx2TxtSelection s;
    s.FromClass = from;
    s.ToClass = to;
    return ReadEx2TxtSelection(*db_, s);
  }
  static TExamCriteria Criteria(bool tov) {
    TExamCriteria c;
    c.Tov = tov;
    c.Year = kYear;
    c.Month[0] = "03";
    c.Code[0] = "01";
    for (size_t k = 0; k < 7; ++k) {
      c.SlotSubject[k] = TExamFiles::DefaultSlots()[k];
      c.SlotPaper[k] = TExamFiles::PaperOf(c.SlotSubject[k]);
    }
    c.SlotSubject[4] = "SAINSI";  // MP05 takes SAINSI, not SAINS
    c.SlotPaper[4] = "018";
    c.SlotSubject[5] = "MA01";  // MP06 shares MP01's subject
    c.SlotPaper[5] = "022";
    return c;
  }
  // The rows of a table, each its columns joined.
  static QStringList Rows(Dataset& t) {
    QStringList out;
    for (t.First(); !t.Eof(); t.Next()) {
      QString line;
      for (int i = 0; i < t.FieldCount(); ++i) line += t.Fields(i).AsString().leftJustified(t.Fields(i).Size());
      out << line;
    }
    return out;
  }
  static bool FindStudent(Dataset& t, const QString& code) {
    for (t.First(); !t.Eof(); t.Next())
      if (t.FieldValue("Column3").toString().contains("Y" + code)) return true;
    return false;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    db_ = school_.main->db;
    for (const char* t : {"Company", "Class", "Student", "Teacher", "MarkSh", "MarkShD", "HeadCDef", "ResultDef", "GradeTbl",
                          "TestFile", "Marksheet"})
      Exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    Exec("INSERT INTO Company (Roc_No, Name, District) VALUES ('ABC1234', 'SK SAMPLE', 'KINTA')");
    Exec("INSERT INTO Teacher (Code, Name) VALUES ('T1', 'CIKGU SATU')");
    Exec("INSERT INTO Class (Code, CDesc, ClassStd, Closed, FormTch) VALUES ('4A', 'Empat Amanah', '4', 0, 'T1')");
    Exec("INSERT INTO Class (Code, CDesc, ClassStd, Closed) VALUES ('5A', 'Lima A', '5', 0)");
    Exec("INSERT INTO HeadCDef (Standard, UseCurY, LastYear, TestNo) VALUES ('4', 1, 0, 'T1')");
    Exec("INSERT INTO ResultDef (Standard, DefTest) VALUES ('4', 262143)");  // every test in every period
    Exec("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('4', 'A', 80, 100)");
    Exec("INSERT INTO GradeTbl (Standard, Grade, MarkFrom, MarkTo) VALUES ('4', 'B', 60, 79)");
    const QString stu = QStringLiteral(
        "INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex, Race, IcNo, BCert) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?)");
    Exec(stu, {"S0001", "AMY TAN", "4A", 1, "F", "C", "", " BC9 "});
    Exec(stu, {"S0002", "BOB", "4A", 2, "M", "B", "IC2", ""});
    Exec(stu, {"S0003", "CICI", "5A", 1, "F", "M", "IC3", ""});
    Mark("4A", "S0001", "MA01", 1, 85);
    Mark("4A", "S0001", "MA02", 1, 72.5);
    Mark("4A", "S0001", "SAINS", 1, 60);  // no slot takes SAINS here
    Mark("4A", "S0001", "PJ", 1, 90);     // nor PJ
    Mark("4A", "S0001", "MA01", 2, 64.5);
    Mark("4A", "S0001", "MA01", 9, 50);   // a test with no month or code: left out
    Mark("4A", "S0002", "MA02", 1, 10, "X");  // a row with a grade is no mark of the sheet
    Mark("4A", "S0002", "MA01", 1, -1);
    Mark("5A", "S0003", "MA01", 1, 70);
  }

  void markText_data() {
    QTest::addColumn<double>("mark");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 85.0 << "85";
    QTest::newRow("half up") << 72.5 << "73";
    QTest::newRow("just under half") << 72.49 << "72";
    QTest::newRow("a half") << 0.5 << "1";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("absent") << -1.0 << "T";
    QTest::newRow("not counted") << -2.0 << "T";
  }
  void markText() {
    QFETCH(double, mark);
    QFETCH(QString, text);
    QCOMPARE(TExamFiles::MarkText(mark), text);
  }

  void sapTab() {
    TExamFiles files(*db_);
    files.Build(Students("4A", "5A"), Criteria(false));
    QVERIFY(files.SkippedStandards().contains("5"));  // no head-count settings for standard 5

    MemDataset& sap = files.StuSap();
    QCOMPARE(sap.RecordCount(), 3);  // S0001 tests 1 and 2, S0002 test 1; test 9 and 5A left out
    QVERIFY(FindStudent(sap, "S0001"));
    QVERIFY(sap.FieldValue("Column3").toString().startsWith("03 YS0001"));
    QCOMPARE(sap.FieldValue("Column1").toString(), QString("ABC1234202501D44A").leftJustified(25));
    QCOMPARE(sap.FieldValue("Column2").toString(), QString("ABC123420250103D44A").leftJustified(25));
    QCOMPARE(sap.FieldValue("MP010").toString(), Slot("85", 1));
    QCOMPARE(sap.FieldValue("MP020").toString(), Slot("73", 2));
    QCOMPARE(sap.FieldValue("MP060").toString(), Slot("85", 6));  // two slots, one subject
    QCOMPARE(sap.FieldValue("MP050").toString(), Slot("", 5));    // SAINS is not SAINSI
    QCOMPARE(sap.FieldValue("MP200").toString(), Slot("", 20));
    QCOMPARE(sap.FieldValue("Column5").toString(), QString("BC9           P02 0 0 "));
    sap.Next();
    QVERIFY(sap.FieldValue("Column3").toString().startsWith("   YS0001"));  // test 2: no month set
    QCOMPARE(sap.FieldValue("MP010").toString(), Slot("65", 1));
    sap.Next();
    QCOMPARE(sap.FieldValue("MP010").toString(), Slot("T", 1));  // absent
    QCOMPARE(sap.FieldValue("MP020").toString(), Slot("", 2));   // his MA02 row has a grade
    QCOMPARE(sap.FieldValue("Column5").toString(), QString("IC2           L29 0 0 "));

    QStringList subj = Rows(files.Subj());
    QCOMPARE(subj, QStringList({"ABC1234D44A        MP06022 1 2025", "ABC1234D44A        MP02021 1 2025"}));
    QCOMPARE(files.StuKel().RecordCount(), 2);  // tests 1 and 2; not 9
    files.StuKel().First();
    QCOMPARE(files.StuKel().FieldValue("Column2").toString(), QString("03 ABC123420250103D44A").leftJustified(28));
    QCOMPARE(files.StuKel().FieldValue("Column3").toString(), QString("CIKGU SATU"));
    QCOMPARE(files.StuRec().RecordCount(), 2);
    files.StuRec().First();
    QCOMPARE(files.StuRec().FieldValue("Column4").toString(), QString("BC9           P02 0 0 2025"));
    QCOMPARE(files.StuTov().RecordCount(), 0);  // no TOV month
    QCOMPARE(files.Sek().RecordCount(), 1);
    files.Sek().First();
    QCOMPARE(files.Sek().FieldValue("Column1").toString(),
             QString("ABC1234") + QString("SK SAMPLE").leftJustified(50) + QString("KINTA").leftJustified(20));

    // The files: fixed width, no header, three empty values, CR LF; DataTOV empty.
    QTemporaryDir dir;
    files.Write(dir.path(), QStringConverter::Utf8);
    QStringList written = QDir(dir.path()).entryList(QDir::Files);
    written.sort();
    QCOMPARE(written, QStringList({"DKelas.TXT", "DPInduk.TXT", "DPelPep.TXT", "DataTOV.TXT", "TSekolah.TXT", "TblMpAmb.TXT"}));
    QCOMPARE(Raw(dir.filePath("DataTOV.TXT")), QByteArray());
    const QStringList main = Lines(dir.filePath("DPelPep.TXT"));
    QCOMPARE(main.size(), 3);
    QCOMPARE(main[0].size(), 25 + 25 + 12 + 80 + 22 + 20 * 17 + 9);
    QVERIFY(main[0].endsWith(Slot("", 20) + ",\"\",\"\",\"\""));
    QVERIFY(main[0].contains(Slot("85", 1) + Slot("73", 2)));
    QVERIFY(Raw(dir.filePath("DPInduk.TXT")).endsWith("2025,\"\",\"\",\"\"\r\n"));
  }

  void tovTab() {
    TExamCriteria c = Criteria(true);
    c.Month[6] = "09";
    c.Code[6] = "05";
    TExamFiles files(*db_);
    files.Build(Students("4A", "4A"), c);
    MemDataset& tov = files.StuTov();
    QCOMPARE(tov.RecordCount(), 2);
    tov.First();
    // Take-off from test 1 this year: 85 (grade A) in both MA01 slots, 73 (B) in MA02.
    QCOMPARE(tov.FieldValue("MP010").toString(), TovSlot("85", "A ", 1));
    QCOMPARE(tov.FieldValue("MP060").toString(), TovSlot("85", "A ", 6));
    QCOMPARE(tov.FieldValue("MP020").toString(), TovSlot("73", "B ", 2));
    QCOMPARE(tov.FieldValue("MP030").toString(), TovSlot("T", "  ", 3));  // no ING02 mark
    QCOMPARE(tov.FieldValue("Column3").toString(), QString("ABC123420250509D44A").leftJustified(39));
    QCOMPARE(tov.FieldValue("Column4").toString(), QString("P") + QString("AMY TAN").leftJustified(80));
    tov.Next();
    QCOMPARE(tov.FieldValue("MP010").toString(), TovSlot("T", "  ", 1));  // absent
    // The TOV tab: one test-7 record per student in the main file, its class once in DKelas.
    QCOMPARE(files.StuSap().RecordCount(), 2);
    files.StuSap().First();
    QVERIFY(files.StuSap().FieldValue("Column3").toString().startsWith("09 YS0001"));
    QCOMPARE(files.StuSap().FieldValue("MP020").toString(), Slot("73", 2));
    QCOMPARE(files.StuKel().RecordCount(), 1);
    QCOMPARE(files.Subj().RecordCount(), 7);  // one per slot for the first student
  }

  // UseCurY 0: the stored result of the settings' test in the earlier year.
  void storedTakeOff() {
    Exec("UPDATE HeadCDef SET UseCurY = 0, LastYear = 2024, TestNo = 'S3' WHERE Standard = '4'");
    Exec("INSERT INTO Marksheet (StuID, Subject, SmesYear, S3M) VALUES ('S0002', 'MA02', 2024, '66.5')");
    TExamCriteria c = Criteria(false);
    c.Month[6] = "09";
    TExamFiles files(*db_);
    files.Build(Students("4A", "4A"), c);
    Exec("UPDATE HeadCDef SET UseCurY = 1, LastYear = 0, TestNo = 'T1' WHERE Standard = '4'");
    MemDataset& tov = files.StuTov();
    QCOMPARE(tov.RecordCount(), 2);
    tov.Last();
    QCOMPARE(tov.FieldValue("MP020").toString(), TovSlot("67", "B ", 2));
    QCOMPARE(tov.FieldValue("MP010").toString(), TovSlot("T", "  ", 1));
  }
  // A name in Tamil letters (three bytes each in UTF-8) beside a name in Latin ones: every line of
  // DPInduk and DataTOV has the width the system reads, counted in bytes, and the identity stands
  // at the same byte for both; a name longer than its 80 bytes is cut at a whole letter.
  void tamilNameKeepsColumnsInPlace_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");  // the name as the 80 bytes of the file hold it
    const QString tamil = QString::fromUtf8("முருகன் சுப்பிரமணியம்");
    QTest::newRow("fits") << tamil << tamil;
    // 92 bytes: the 80th falls inside the last word's "ப்பி" (a consonant joined to the next, one
    // letter of four signs as the text is drawn), which is left out whole.
    const QString longName = QString::fromUtf8("K. சுப்பிரமணியம் முருகன் சுப்பிரமணி");
    QTest::newRow("cut at a whole letter") << longName << QString::fromUtf8("K. சுப்பிரமணியம் முருகன் சு");
  }
  void tamilNameKeepsColumnsInPlace() {
    QFETCH(QString, name);
    QFETCH(QString, written);
    Exec("DELETE FROM Student WHERE Class = '3T'");
    if (db_->Scalar("SELECT COUNT(*) FROM Class WHERE Code = '3T'").toInt() == 0) {
      Exec("INSERT INTO Class (Code, CDesc, ClassStd, Closed) VALUES ('3T', 'Tiga T', '3', 0)");
      Exec("INSERT INTO HeadCDef (Standard, UseCurY, LastYear, TestNo) VALUES ('3', 1, 0, 'T1')");
    }
    const QString stu = QStringLiteral(
        "INSERT INTO Student (Code, Name, Class, SeqNo, GYear, Sex, Race, IcNo) VALUES (?, ?, '3T', ?, 0, ?, 'I', ?)");
    Exec(stu, {"S0301", name, 1, "M", "150101-08-1234"});
    Exec(stu, {"S0302", "ALI BIN ABU", 2, "M", "150202-10-5678"});
    TExamCriteria c = Criteria(true);
    c.Month[6] = "09";
    c.Code[6] = "05";
    TExamFiles files(*db_);
    files.Build(Students("3T", "3T"), c);
    QTemporaryDir dir;
    files.Write(dir.path(), QStringConverter::Utf8);
    Exec("DELETE FROM Student WHERE Class = '3T'");
    struct Layout {
      const char* file;
      int width, nameAt, nameBytes, identityAt;
    };
    for (const Layout& l : {Layout{"DPInduk.TXT", 143, 28, 80, 108}, Layout{"DataTOV.TXT", 588, 98, 80, 178}}) {
      QList<QByteArray> lines = Raw(dir.filePath(QLatin1String(l.file))).split('\n');
      QCOMPARE(lines.takeLast(), QByteArray());
      QCOMPARE(lines.size(), 2);
      for (const QByteArray& line : lines) QCOMPARE(line.size(), l.width + 1);  // and the CR
      QCOMPARE(lines[0].mid(l.identityAt, 14), QByteArray("150101-08-1234"));
      QCOMPARE(lines[1].mid(l.identityAt, 14), QByteArray("150202-10-5678"));
      const QByteArray held = lines[0].mid(l.nameAt, l.nameBytes);
      QCOMPARE(QString::fromUtf8(held).trimmed(), written);
      QCOMPARE(lines[1].mid(l.nameAt, l.nameBytes), QByteArray("ALI BIN ABU").leftJustified(l.nameBytes));
    }
  }
};

QV_REGISTER_TEST(tst_kdExamFiles)
#include "tst_kdExamFiles.moc"
