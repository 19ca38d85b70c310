// The mark sheet document on real school databases: a new sheet lists the class with every
// student absent and his seat as line number and saves one header and one line per student; the
// lines are checked by the subject's type; a closed test refuses edit, delete and save, a test
// not marked for the subject refuses a teacher's save; the class rights go by the sheet's subject;
// the audit trail of a saved edit and of a delete; a save over a sheet changed meanwhile; two
// students on one seat; a student who joins later; a stored header without lines; the teacher's
// list of sheets and of subjects.
#include <QSqlQuery>
#include <QTest>

#include "framework/TrxLog.h"
#include "framework/kvMainDm.h"
#include "marks/kdMarkDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/db/FbShim.h"
#include "shell/UserLock.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/KillChild.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
void Exec(TdmMain& main, const QString& sql, const QVariantList& params = {}) {
  main.db->ExecuteNonQuery(sql, params);
}
int Count(TdmMain& main, const QString& sql, const QVariantList& params = {}) {
  return main.db->Scalar(sql, params).toInt();
}

void Login(TdmMain& main, const QString& user, bool supervisor) {
  main.Session.UserCode = user;
  main.Session.Supervisor = supervisor;
  main.Session.ServiceUser = false;
  main.Session.WorkDate = QDate(2016, 3, 1);
}

// The school year 2016 (first semester from 4 January) of standard 4: class 4A (form teacher T01)
// with three current students seated 1-3, one who left and one graduated; 4B (form teacher T02)
// with one. Subjects BM (marks), SN (TP levels), PJ (grades) and the attendance count HADIR; T03
// teaches BM and SN in 4A, T04 teaches PJ. Tests 1-6 are open; BM takes tests 1-3 only.
void AddSchoolYear(TdmMain& main, int secuChk = 0) {
  for (const char* t : {"SysConfig", "Class", "ClassD", "Student", "Subject", "StdSubj", "TestFile", "MarkSh", "MarkShD",
                        "TrxLog"})
    Exec(main, QStringLiteral("DELETE FROM ") + QLatin1String(t));
  Exec(main, QStringLiteral("INSERT INTO SysConfig (StDate1, StDate2, SecuChk) VALUES (?, ?, ?)"),
       {QDate(2016, 1, 4), QDate(2016, 6, 6), secuChk});
  const QString cls = QStringLiteral(
      "INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos, Closed) VALUES (?, ?, ?, '4', ?, 0)");
  Exec(main, cls, {"4A", "Empat Amanah", "T01", 1});
  Exec(main, cls, {"4B", "Empat Bestari", "T02", 2});
  const QString classD = QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES (?, ?, ?)");
  Exec(main, classD, {"4A", "BM", "T03"});
  Exec(main, classD, {"4A", "SN", "T03"});
  Exec(main, classD, {"4A", "PJ", "T04"});
  Exec(main, classD, {"4B", "BM", "T04"});
  const QString subj = QStringLiteral("INSERT INTO Subject (Code, Description, CDesc) VALUES (?, ?, ?)");
  Exec(main, subj, {"BM", "Bahasa Melayu", "Ma lai"});
  Exec(main, subj, {"SN", "Sains", "Ke xue"});
  Exec(main, subj, {"PJ", "Pendidikan Jasmani", "Ti yu"});
  Exec(main, subj, {"HADIR", "Kehadiran", "Chu xi"});
  const QString std = QStringLiteral(
      "INSERT INTO StdSubj (Standard, Subject, SubType, TestNo1, TestNo2, TestNo3, TestNo4, TestNo5, TestNo6) "
      "VALUES ('4', ?, ?, 1, 1, 1, ?, ?, ?)");
  Exec(main, std, {"BM", "M", 0, 0, 0});
  Exec(main, std, {"SN", "T", 1, 1, 1});
  Exec(main, std, {"PJ", "G", 1, 1, 1});
  Exec(main, std, {"HADIR", "M", 1, 1, 1});
  for (int t = 1; t <= 6; ++t)
    Exec(main, QStringLiteral("INSERT INTO TestFile (Standard, TestNo, TDesc, Percent, Closed) VALUES ('4', ?, ?, 0, 0)"),
         {t, QStringLiteral("Ujian %1").arg(t)});
  const QString ins = QStringLiteral(
      "INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, GYear, QDate) VALUES (?,?,?,?,?,?,?,?)");
  const QVariant noDate{QMetaType(QMetaType::QDate)};
  Exec(main, ins, {"A03", "Chong", "Zhong", "4A", "M", 3, 0, noDate});
  Exec(main, ins, {"A01", "Aminah", "", "4A", "F", 1, 0, noDate});
  Exec(main, ins, {"A02", "Bala", "", "4A", "M", 2, 0, noDate});
  Exec(main, ins, {"A04", "Dollah", "", "4A", "M", 4, 0, QDate(2016, 2, 1)});  // left
  Exec(main, ins, {"A05", "Ean", "", "4A", "M", 5, 2015, noDate});            // graduated
  Exec(main, ins, {"B01", "Farid", "", "4B", "M", 1, 0, noDate});
}

// A new sheet, generated from the class list (not saved).
void NewSheet(TdmMark& dm, const QString& cls, const QString& subject, int test) {
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(cls);
  dm.tblM->FieldByName(QStringLiteral("Subject")).SetValue(subject);
  dm.tblM->FieldByName(QStringLiteral("TestNo")).SetValue(test);
  dm.GenerateDetail();
}

// Loads the stored sheet of the key through the document list.
bool Open(TdmMark& dm, const QString& cls, const QString& subject, int test) {
  dm.sqlLookup->Refresh();
  for (dm.sqlLookup->First(); !dm.sqlLookup->Eof(); dm.sqlLookup->Next())
    if (dm.sqlLookup->FieldValue(QStringLiteral("Class")).toString() == cls &&
        dm.sqlLookup->FieldValue(QStringLiteral("Subject")).toString() == subject &&
        dm.sqlLookup->FieldValue(QStringLiteral("TestNo")).toInt() == test) {
      dm.RetrieveDocument();
      return true;
    }
  return false;
}

// The lines in memory "ItemNo:StuID:Mark", in line order.
QStringList Lines(Dataset& d) {
  QStringList out;
  for (d.First(); !d.Eof(); d.Next())
    out << QStringLiteral("%1:%2:%3")
               .arg(d.FieldByName(QStringLiteral("ItemNo")).AsInteger())
               .arg(d.FieldByName(QStringLiteral("StuID")).AsString())
               .arg(d.FieldByName(QStringLiteral("Mark")).AsFloat());
  return out;
}
QStringList StoredLines(TdmMain& main, const QString& cls, const QString& subject, int test) {
  QStringList out;
  QSqlQuery q = main.db->Execute(
      QStringLiteral("SELECT ItemNo, StuID, Mark FROM MarkShD WHERE Class=? AND Subject=? AND TestYear=2016 AND "
                     "TestNo=? ORDER BY ItemNo"),
      {cls, subject, test});
  while (q.next()) out << QStringLiteral("%1:%2:%3").arg(q.value(0).toInt()).arg(q.value(1).toString()).arg(q.value(2).toDouble());
  return out;
}

void SetLine(TdmMark& dm, const QString& stu, const QString& field, const QVariant& value) {
  QVERIFY(dm.tblD->Locate(QStringLiteral("StuID"), stu));
  dm.tblD->Edit();
  dm.tblD->FieldByName(field).SetValue(value);
  dm.tblD->Post();
}

// What an action was refused with ("" when it went through).
QString Refusal(const std::function<void()>& action) {
  try {
    action();
    return {};
  } catch (const EAbort&) {
    return QStringLiteral("<abort>");
  } catch (const EQuorvelError& e) {
    return e.Message();
  }
}

// The history lines of one table and status naming the student ("" for all of them).
int Images(const QString& history, const QString& table, const QString& status, const QString& stu = {}) {
  int n = 0;
  for (const QString& line : history.split(QStringLiteral("\r\n")))
    if (line.startsWith(TTrxLog::RowPrefix(table, status)) && (stu.isEmpty() || line.contains(u' ' + stu + u' ')))
      ++n;
  return n;
}

// The killed workstation: opens the parent's school (connection string), logs in as T03 (its
// lock file in the lock folder), opens sheet 4A/BM/1, types a mark on every line and saves; the
// program is killed (SIGKILL) as the save reports the step named (the old lines deleted and the
// new header written: "Post To Master."; half the lines written: "Student ID A02").
const char* const kSaveKillEnv = "QUORVEL_MARKSAVE_KILL_CHILD";
[[noreturn]] void RunSaveKillChild(const QStringList& args) {
  int status = 3;
  try {
    qvtest::School school;
    school.Open(args[0]);
    TUserLockFile lock;
    if (!TakeUserLock(lock, args[1], QStringLiteral("T03")).isEmpty()) ::_exit(6);
    TdmMain& main = *school.main;
    Login(main, QStringLiteral("T03"), true);
    TdmMark dm(main);
    if (!Open(dm, QStringLiteral("4A"), QStringLiteral("BM"), 1)) ::_exit(5);
    dm.tblM->Edit();
    SetLine(dm, QStringLiteral("A01"), QStringLiteral("Mark"), 75);
    SetLine(dm, QStringLiteral("A02"), QStringLiteral("Mark"), 60);
    SetLine(dm, QStringLiteral("A03"), QStringLiteral("Mark"), 55);
    const QString at = args[2];
    dm.OnProgress = [at](const TBatchProgress& p) {
      if (p.Status.startsWith(at)) std::raise(SIGKILL);
    };
    dm.tblM->Post();
  } catch (...) {
    status = 4;
  }
  ::_exit(status);
}
}  // namespace

// An embedded school of its own with the school year, the supervisor logged in.
#define MARK_SCHOOL(var)                                                                            \
  qvtest::School var(qvtest::School::RecordMessages);                                               \
  QVERIFY2(var.Create(QStringLiteral("markdm.fdb")), qPrintable(qvtest::FbTestDb::SkipReason())); \
  AddSchoolYear(*var.main);                                                                         \
  Login(*var.main, QStringLiteral("SUP"), true);                                                    \
  TdmMain& main = *var.main

class tst_kdMarkDm : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsSet(kSaveKillEnv)) RunSaveKillChild(qvtest::KillChildArgs(kSaveKillEnv));
  }

  void newSheetListsTheClass_data() { qvtest::AddDbModes(); }
  void newSheetListsTheClass();
  void newSheetYear();
  void lineChecks_data();
  void lineChecks();
  void closedOrInvalidTestRefused();
  void classRightsBySubject();
  void auditOfEditAndDelete_data() { qvtest::AddDbModes(); }
  void auditOfEditAndDelete();
  void saveOverAChangedSheetRefused();
  void twoWorkstationsSaveTheSameSheet_data() { qvtest::AddDbModes(); }
  void twoWorkstationsSaveTheSameSheet();
  void killedSaveKeepsTheSheet_data();
  void killedSaveKeepsTheSheet();
  void lostConnectionKeepsTheTypedSheet_data() { qvtest::AddDbModes(); }
  void lostConnectionKeepsTheTypedSheet();
  void twoStudentsOnOneSeat();
  void studentJoinsLater();
  void headerWithoutLines();
  void teacherLists();
  void savedSheetSavesAgain_data();
  void savedSheetSavesAgain();
  void loadAndSaveStatements();
  void emptyGradeStoredAsNull();
};

// New sheet 4A, subject of type "M", test 2: every current student with -1 and his seat as line
// number; the save writes one MarkSh row and one MarkShD row per student.
void tst_kdMarkDm::newSheetListsTheClass() {
  QV_TEST_SCHOOL(school);
  qvtest::MessageRecorder msgs;
  TdmMain& main = *school.main;
  AddSchoolYear(main);
  Login(main, QStringLiteral("SUP"), true);
  TdmMark dm(main);
  QVERIFY(dm.tblM->IsEmpty());
  QStringList lines;
  dm.OnProgress = [&](const TBatchProgress& p) {
    if (!p.Finished && p.Status.isEmpty()) lines << p.Line;
  };
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("BM"), 2);
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("ClassDesc")).toString(), QStringLiteral("Empat Amanah"));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("SubjName")).toString(), QStringLiteral("Bahasa Melayu"));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("SubjCName")).toString(), QStringLiteral("Ma lai"));
  QCOMPARE(dm.SubjType(), QStringLiteral("M"));
  QCOMPARE(Lines(*dm.tblD), (QStringList{"1:A01:-1", "2:A02:-1", "3:A03:-1"}));
  dm.tblD->First();
  QCOMPARE(dm.tblD->FieldValue(QStringLiteral("StuName")).toString(), QStringLiteral("Aminah"));
  QVERIFY(dm.tblD->FieldByName(QStringLiteral("Grade")).AsString().isEmpty());
  dm.tblM->Post();
  QCOMPARE(lines.last(), QStringLiteral("Posting record, Class: 4A Subject: BM TestYear: 2016 Test#: 2"));
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM MarkSh WHERE Class='4A' AND Subject='BM' AND TestYear=2016 AND TestNo=2")), 1);
  QCOMPARE(StoredLines(main, "4A", "BM", 2), (QStringList{"1:A01:-1", "2:A02:-1", "3:A03:-1"}));
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM MarkShD")), 3);

  // Loaded again: the shown fields and the lines.
  QVERIFY(Open(dm, "4A", "BM", 2));
  QCOMPARE(dm.SubjType(), QStringLiteral("M"));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("SubjName")).toString(), QStringLiteral("Bahasa Melayu"));
  QCOMPARE(Lines(*dm.tblD), (QStringList{"1:A01:-1", "2:A02:-1", "3:A03:-1"}));
  QVERIFY(!dm.LoadedWithoutDetail());
  // The same key again is refused.
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("BM"), 2);
  QVERIFY(dm.KeyFound());
  QVERIFY(dm.tblD->IsEmpty());  // the stored lines' students are not generated again
  // Saved with no line yet: the stored key is what is wrong, not the empty list.
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), QStringLiteral("Record already exists ! "));
  QVERIFY(dm.tblM->State() == DataSetState::Insert);
  dm.tblD->Append();
  dm.tblD->FieldByName(QStringLiteral("ItemNo")).SetValue(1);
  dm.tblD->FieldByName(QStringLiteral("StuID")).SetValue(QStringLiteral("A01"));
  dm.tblD->Post();
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), QStringLiteral("Record already exists ! "));
  dm.tblM->Cancel();
  // An incomplete key.
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4A"));
  QVERIFY(dm.KeyIncomplete());
  QCOMPARE(Refusal([&] { dm.RequireKey(); }), QStringLiteral("Class, Subject, Year, Test# must have value ! "));
  dm.tblM->Cancel();
  QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(u'|')));
}

// A new sheet takes the year of the first semester's start, else the year of the work date, and
// test 1.
void tst_kdMarkDm::newSheetYear() {
  MARK_SCHOOL(school);
  TdmMark dm(main);
  dm.tblM->Insert();
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("TestYear")).toInt(), 2016);
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("TestNo")).toInt(), 1);
  dm.tblM->Cancel();
  Exec(main, QStringLiteral("UPDATE SysConfig SET StDate1 = NULL"));
  dm.Session.WorkDate = QDate(2017, 8, 9);
  dm.tblM->Insert();
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("TestYear")).toInt(), 2017);
  dm.tblM->Cancel();
}

void tst_kdMarkDm::lineChecks_data() {
  QTest::addColumn<QString>("subject");
  QTest::addColumn<QString>("field");
  QTest::addColumn<QVariant>("value");
  QTest::addColumn<QString>("refusal");
  const QString tp = QStringLiteral("TP Marks should be in the range from -1 or 1 to 6 only ! ");
  const QString range = QStringLiteral("Marks should be in the range from -1 to 100 only ! ");
  const QString grade = QStringLiteral("Grade should be A, B, C, D, E or F only ! ");
  for (double v : {7.0, -2.0, 0.0, 2.5, 0.5})
    QTest::addRow("T %g", v) << "SN" << "Mark" << QVariant(v) << tp;
  for (double v : {-1.0, 1.0, 3.0, 6.0}) QTest::addRow("T %g", v) << "SN" << "Mark" << QVariant(v) << QString();
  for (double v : {100.5, -1.5, 250.0}) QTest::addRow("M %g", v) << "BM" << "Mark" << QVariant(v) << range;
  for (double v : {0.0, 100.0, 67.25, -1.0}) QTest::addRow("M %g", v) << "BM" << "Mark" << QVariant(v) << QString();
  QTest::newRow("HADIR 150") << "HADIR" << "Mark" << QVariant(150.0) << QString();
  QTest::newRow("G G") << "PJ" << "Grade" << QVariant(QStringLiteral("G")) << grade;
  QTest::newRow("G a") << "PJ" << "Grade" << QVariant(QStringLiteral("a")) << grade;
  QTest::newRow("G empty") << "PJ" << "Grade" << QVariant(QString()) << QString();
  QTest::newRow("G A") << "PJ" << "Grade" << QVariant(QStringLiteral("A")) << QString();
  QTest::newRow("G F") << "PJ" << "Grade" << QVariant(QStringLiteral("F")) << QString();
  QTest::newRow("M grade G") << "BM" << "Grade" << QVariant(QStringLiteral("G")) << QString();
}

// Each value typed into a line of a new sheet of the subject: refused with the message, or taken
// and stored.
void tst_kdMarkDm::lineChecks() {
  MARK_SCHOOL(school);
  QFETCH(QString, subject);
  QFETCH(QString, field);
  QFETCH(QVariant, value);
  QFETCH(QString, refusal);
  TdmMark dm(main);
  NewSheet(dm, QStringLiteral("4A"), subject, 1);
  QVERIFY(dm.tblD->Locate(QStringLiteral("StuID"), QStringLiteral("A02")));
  dm.tblD->Edit();
  const QVariant before = dm.tblD->FieldValue(field);
  QCOMPARE(Refusal([&] { dm.tblD->FieldByName(field).SetValue(value); }), refusal);
  if (!refusal.isEmpty()) {
    QCOMPARE(dm.tblD->FieldValue(field), before);  // the value is refused; the line stays in edit
    QCOMPARE(dm.tblD->State(), DataSetState::Edit);
    dm.tblD->Cancel();
    return;
  }
  dm.tblD->Post();
  dm.tblM->Post();
  const QVariant stored = main.db->Scalar(
      QStringLiteral("SELECT %1 FROM MarkShD WHERE StuID='A02' AND Subject=?").arg(field), {subject});
  if (field == QLatin1String("Mark")) QCOMPARE(stored.toDouble(), value.toDouble());
  else QCOMPARE(stored.toString(), value.toString());
}

// A closed test refuses edit, delete and save; a teacher under the class check may save only a
// test marked for the subject.
void tst_kdMarkDm::closedOrInvalidTestRefused() {
  MARK_SCHOOL(school);
  TdmMark dm(main);
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("BM"), 1);
  dm.tblM->Post();
  QVERIFY(Open(dm, "4A", "BM", 1));
  Exec(main, QStringLiteral("UPDATE TestFile SET Closed=1 WHERE Standard='4' AND TestNo IN (1, 3)"));
  const QString closed = QStringLiteral("Test# already closed !");
  QCOMPARE(Refusal([&] { dm.tblM->Edit(); }), closed);
  QCOMPARE(dm.tblM->State(), DataSetState::Browse);
  QCOMPARE(Refusal([&] { dm.tblM->Delete(); }), closed);
  QCOMPARE(StoredLines(main, "4A", "BM", 1).size(), 3);
  QCOMPARE(dm.tblD->RecordCount(), 3);
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("BM"), 3);
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), closed);
  dm.tblM->Cancel();
  // A standard without the test's row is refused, saying where the test is set up.
  Exec(main, QStringLiteral("DELETE FROM TestFile WHERE TestNo=5"));
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("SN"), 5);
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }),
           QStringLiteral("Test# 5 is not set up for Standard 4 ! Add it on the Test page of Setup > Standard Maintenance."));
  dm.tblM->Cancel();
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM MarkSh")), 1);

  // BM does not take test 4: the subject teacher under the class check is refused, a supervisor
  // is not.
  Exec(main, QStringLiteral("UPDATE SysConfig SET SecuChk=1"));
  Login(main, QStringLiteral("T03"), false);
  TdmMark teacher(main);
  NewSheet(teacher, QStringLiteral("4A"), QStringLiteral("BM"), 4);
  QCOMPARE(Refusal([&] { teacher.tblM->Post(); }), QStringLiteral("Test# not valid !"));
  teacher.tblM->Cancel();
  NewSheet(teacher, QStringLiteral("4A"), QStringLiteral("BM"), 2);
  teacher.tblM->Post();
  dm.Session.Supervisor = true;
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("BM"), 4);
  dm.tblM->Post();
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM MarkSh")), 3);
}

// Under the class check the subject's teacher in the class and the class's form teacher may edit
// and delete a sheet; a teacher of another subject may not.
void tst_kdMarkDm::classRightsBySubject() {
  MARK_SCHOOL(school);
  {
    TdmMark dm(main);
    for (const char* s : {"BM", "PJ"}) {
      NewSheet(dm, QStringLiteral("4A"), QLatin1String(s), 1);
      dm.tblM->Post();
    }
  }
  Exec(main, QStringLiteral("UPDATE SysConfig SET SecuChk=1"));
  const QString noRight = QStringLiteral("You have no right to add/edit/delete.");
  Login(main, QStringLiteral("T04"), false);  // teaches PJ in 4A
  TdmMark dm(main);
  QVERIFY(Open(dm, "4A", "BM", 1) == false);  // not in his list
  dm.Session.UserCode = QStringLiteral("T03");
  dm.OpenDocumentList();
  QVERIFY(Open(dm, "4A", "BM", 1));
  QCOMPARE(Refusal([&] { dm.tblM->Edit(); }), QString());
  dm.tblM->Cancel();
  dm.Session.Supervisor = true;
  dm.OpenDocumentList();
  QVERIFY(Open(dm, "4A", "PJ", 1));
  dm.Session.Supervisor = false;
  QCOMPARE(Refusal([&] { dm.tblM->Edit(); }), noRight);
  QCOMPARE(Refusal([&] { dm.tblM->Delete(); }), noRight);
  QCOMPARE(StoredLines(main, "4A", "PJ", 1).size(), 3);
  dm.Session.UserCode = QStringLiteral("T01");  // the form teacher
  QCOMPARE(Refusal([&] { dm.tblM->Delete(); }), QString());
  QCOMPARE(StoredLines(main, "4A", "PJ", 1).size(), 0);
}

// A saved edit writes one "E" entry with the "Old" and "New" images of the lines, inside the
// save; a delete writes "D" with the header's "Old" image.
void tst_kdMarkDm::auditOfEditAndDelete() {
  QV_TEST_SCHOOL(school);
  qvtest::MessageRecorder msgs;
  TdmMain& main = *school.main;
  AddSchoolYear(main);
  Login(main, QStringLiteral("SUP"), true);
  TdmMark dm(main);
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("BM"), 2);
  SetLine(dm, "A01", "Mark", 55);
  dm.tblM->Post();
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM TrxLog")), 0);

  QVERIFY(Open(dm, "4A", "BM", 2));
  dm.tblM->Edit();
  SetLine(dm, "A02", "Mark", 72.5);
  QVERIFY(dm.tblD->Locate(QStringLiteral("StuID"), QStringLiteral("A03")));
  dm.tblD->Delete();
  dm.tblM->Post();
  QCOMPARE(StoredLines(main, "4A", "BM", 2), (QStringList{"1:A01:55", "2:A02:72.5"}));
  {
    QSqlQuery q = main.db->Execute(QStringLiteral(
        "SELECT LogType, Remark, Source, DocNo, DocType, CardID, UserID, History FROM TrxLog"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("E"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("Mark Sheet Entry"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("SA"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("2016/2"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("SAM"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("4A/BM"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("SUP"));
    const QString history = q.value(7).toString();
    QCOMPARE(Images(history, "MARKSHD", "Old", "A02"), 1);
    QCOMPARE(Images(history, "MARKSHD", "New", "A02"), 1);
    QVERIFY(history.contains(QStringLiteral("72.5")));
    QCOMPARE(Images(history, "MARKSHD", "Old", "A03"), 1);
    QCOMPARE(Images(history, "MARKSHD", "Old"), 2);
    QCOMPARE(Images(history, "MARKSHD", "New"), 1);
    QVERIFY(!q.next());
  }

  dm.Session.UserCode = QStringLiteral("T01");
  dm.tblM->Delete();
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM MarkSh")), 0);
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM MarkShD")), 0);
  QSqlQuery q = main.db->Execute(QStringLiteral("SELECT DocNo, CardID, UserID, History FROM TrxLog WHERE LogType='D'"));
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toString(), QStringLiteral("2016/2"));
  QCOMPARE(q.value(1).toString(), QStringLiteral("4A/BM"));
  QCOMPARE(q.value(2).toString(), QStringLiteral("T01"));
  QCOMPARE(Images(q.value(3).toString(), "MARKSH", "Old"), 1);
}

// Two workstations (two connections; on the server, as in a school) open the same sheet, each
// types a mark and saves: the first save is kept whole, the second is refused with the message
// that tells the clerk what to do, and nothing of it is written: no update is lost unseen.
void tst_kdMarkDm::twoWorkstationsSaveTheSameSheet() {
  QFETCH(QString, mode);
  qvtest::School school(qvtest::School::RecordMessages);
  if (!school.Create(mode, QStringLiteral("markdm2.fdb"))) {
    if (qvtest::FbTestDb::LastFailed()) QFAIL(qPrintable(qvtest::FbTestDb::SkipReason()));
    QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
  }
  TdmMain& main = *school.main;
  AddSchoolYear(main);
  Login(main, QStringLiteral("SUP"), true);
  {
    TdmMark first(main);
    NewSheet(first, QStringLiteral("4A"), QStringLiteral("BM"), 1);
    first.tblM->Post();
  }
  TdmMain other;  // the second workstation, with a connection of its own
  school.db->Configure(*other.db);
  other.db->Connect();
  other.Session = main.Session;
  other.Session.UserCode = QStringLiteral("T03");
  TdmMark a(main), b(other);
  QVERIFY(Open(a, "4A", "BM", 1));
  QVERIFY(Open(b, "4A", "BM", 1));
  a.tblM->Edit();
  b.tblM->Edit();
  SetLine(a, "A01", "Mark", 40);
  SetLine(b, "A01", "Mark", 75);
  SetLine(b, "A02", "Mark", 60);
  a.tblM->Post();
  QCOMPARE(Refusal([&] { b.tblM->Post(); }), TdmBatchDoc::DocChangedMessage());
  QCOMPARE(StoredLines(main, "4A", "BM", 1), (QStringList{"1:A01:40", "2:A02:-1", "3:A03:-1"}));
  b.tblM->Cancel();
  QCOMPARE(Lines(*b.tblD), (QStringList{"1:A01:40", "2:A02:-1", "3:A03:-1"}));
}

// Another user changed the stored sheet after it was loaded: the save is refused and nothing is
// written.
void tst_kdMarkDm::saveOverAChangedSheetRefused() {
  MARK_SCHOOL(school);
  TdmMark dm(main);
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("BM"), 1);
  dm.tblM->Post();
  QVERIFY(Open(dm, "4A", "BM", 1));
  dm.tblM->Edit();
  SetLine(dm, "A01", "Mark", 40);
  Exec(main, QStringLiteral("UPDATE MarkShD SET Mark=88 WHERE StuID='A03'"));
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), TdmBatchDoc::DocChangedMessage());
  QCOMPARE(StoredLines(main, "4A", "BM", 1), (QStringList{"1:A01:-1", "2:A02:-1", "3:A03:88"}));
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM TrxLog")), 0);
  dm.tblM->Cancel();
  QCOMPARE(Lines(*dm.tblD), (QStringList{"1:A01:-1", "2:A02:-1", "3:A03:88"}));
}

// A school year, the supervisor logged in, and 4A's BM sheet of test 1 stored with A01's 40.
static void StoreSheetOf4A(TdmMain& main) {
  AddSchoolYear(main);
  Login(main, QStringLiteral("SUP"), true);
  TdmMark first(main);
  NewSheet(first, QStringLiteral("4A"), QStringLiteral("BM"), 1);
  SetLine(first, QStringLiteral("A01"), QStringLiteral("Mark"), 40);
  first.tblM->Post();
}

// A workstation killed in the middle of saving a sheet (the power gone, kill -9), while another
// workstation works on the school (on the server, as in a school): nothing of the killed save is
// stored (the sheet is as it was, no half of its lines), the killed workstation's user logs in
// again (its lock file is no "Already Login"), and the sheet saves whole from there.
void tst_kdMarkDm::killedSaveKeepsTheSheet_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("at");
  for (const char* mode : {"embedded", "server"})
    for (const char* at : {"Post To Master.", "Student ID A02"})
      QTest::addRow("%s, at \"%s\"", mode, at) << QString::fromLatin1(mode) << QString::fromLatin1(at);
}
void tst_kdMarkDm::killedSaveKeepsTheSheet() {
  QFETCH(QString, mode);
  QFETCH(QString, at);
  qvtest::School school(qvtest::School::RecordMessages);
  if (!school.Create(mode, QStringLiteral("markkill.fdb"))) {
    if (qvtest::FbTestDb::LastFailed()) QFAIL(qPrintable(qvtest::FbTestDb::SkipReason()));
    QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
  }
  TdmMain& main = *school.main;
  StoreSheetOf4A(main);
  const QStringList before{"1:A01:40", "2:A02:-1", "3:A03:-1"};
  QCOMPARE(StoredLines(main, "4A", "BM", 1), before);
  QTemporaryDir locks;
  const QString target = main.db->Target().ToString();
  const bool server = main.db->Target().IsRemote();
  if (!server) main.db->Disconnect();  // the embedded engine opens the file for one process at a time
  QString output;
  QVERIFY2(qvtest::RunKilledChild(kSaveKillEnv, {target, locks.path(), at}, QStringLiteral("tst_kdMarkDm"),
                                  QStringLiteral("killedSaveKeepsTheSheet"), &output),
           qPrintable(output));
  if (!server) main.db->Connect();
  QCOMPARE(StoredLines(main, "4A", "BM", 1), before);
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM MarkSh")), 1);

  // The killed workstation starts again: its user logs in and saves the sheet whole.
  TUserLockFile lock;
  QCOMPARE(TakeUserLock(lock, locks.path(), QStringLiteral("T03")), QString());
  TdmMark dm(main);
  QVERIFY(Open(dm, "4A", "BM", 1));
  QCOMPARE(Lines(*dm.tblD), before);
  dm.tblM->Edit();
  SetLine(dm, QStringLiteral("A02"), QStringLiteral("Mark"), 60);
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), QString());
  QCOMPARE(StoredLines(main, "4A", "BM", 1), (QStringList{"1:A01:40", "2:A02:60", "3:A03:-1"}));
}

// The server restarted (the connection dropped) while a sheet is typed: the save says so in words,
// nothing of it is stored, the typed marks stay in the sheet, and the next save reconnects and
// stores them whole.
void tst_kdMarkDm::lostConnectionKeepsTheTypedSheet() {
  QFETCH(QString, mode);
  qvtest::School school(qvtest::School::RecordMessages);
  if (!school.Create(mode, QStringLiteral("marklost.fdb"))) {
    if (qvtest::FbTestDb::LastFailed()) QFAIL(qPrintable(qvtest::FbTestDb::SkipReason()));
    QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
  }
  TdmMain& main = *school.main;
  StoreSheetOf4A(main);
  TdmMark dm(main);
  QVERIFY(Open(dm, "4A", "BM", 1));
  dm.tblM->Edit();
  SetLine(dm, QStringLiteral("A02"), QStringLiteral("Mark"), 60);
  SetLine(dm, QStringLiteral("A03"), QStringLiteral("Mark"), 55);
  const QStringList typed{"1:A01:40", "2:A02:60", "3:A03:55"};

  DbConnection admin;
  school.db->Configure(admin);
  admin.Connect();
  const qlonglong id = main.db->Scalar(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toLongLong();
  admin.ExecuteNonQuery(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?"), {id});

  QCOMPARE(Refusal([&] { dm.tblM->Post(); }),
           QStringLiteral("The connection to the database was lost. Try again: the next attempt connects to it again."));
  QVERIFY(dm.tblM->IsEditing());
  QCOMPARE(Lines(*dm.tblD), typed);
  QCOMPARE(admin.Scalar(QStringLiteral("SELECT COUNT(*) FROM MarkShD WHERE Class='4A' AND Mark=60")).toInt(), 0);
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), QString());
  QCOMPARE(StoredLines(main, "4A", "BM", 1), typed);
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM MarkSh")), 1);
}

// Two students on one seat: the second takes the number after the highest and the sheet saves.
void tst_kdMarkDm::twoStudentsOnOneSeat() {
  MARK_SCHOOL(school);
  Exec(main, QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES ('A06','Hani','4A','F',2,0)"));
  TdmMark dm(main);
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("BM"), 1);
  QCOMPARE(Lines(*dm.tblD), (QStringList{"1:A01:-1", "2:A02:-1", "3:A03:-1", "4:A06:-1"}));
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), QString());
  QCOMPARE(StoredLines(main, "4A", "BM", 1).size(), 4);
}

// A student who joins the class after the sheet was saved gets his absent line on regeneration;
// the other marks stay.
void tst_kdMarkDm::studentJoinsLater() {
  MARK_SCHOOL(school);
  TdmMark dm(main);
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("SN"), 1);
  SetLine(dm, "A01", "Mark", 4);
  SetLine(dm, "A03", "Mark", 6);
  dm.tblM->Post();
  Exec(main, QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES ('A07','Gopal','4A','M',4,0)"));
  QVERIFY(Open(dm, "4A", "SN", 1));
  dm.tblM->Edit();
  dm.GenerateDetail();
  QCOMPARE(Lines(*dm.tblD), (QStringList{"1:A01:4", "2:A02:-1", "3:A03:6", "4:A07:-1"}));
  dm.tblM->Post();
  QCOMPARE(StoredLines(main, "4A", "SN", 1), (QStringList{"1:A01:4", "2:A02:-1", "3:A03:6", "4:A07:-1"}));
}

// A stored header without lines loads as a header alone, flagged for the window; regenerating
// and saving it stores the class list.
void tst_kdMarkDm::headerWithoutLines() {
  MARK_SCHOOL(school);
  Exec(main, QStringLiteral("INSERT INTO MarkSh (Class, Subject, TestYear, TestNo) VALUES ('4A', 'BM', 2016, 2)"));
  TdmMark dm(main);
  QVERIFY(dm.LoadedWithoutDetail());
  QCOMPARE(TdmMark::NoDetailMessage(), QStringLiteral("No Detail Records !"));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("Subject")).toString(), QStringLiteral("BM"));
  QCOMPARE(dm.SubjType(), QStringLiteral("M"));
  QVERIFY(dm.tblD->IsEmpty());
  dm.tblM->Edit();
  dm.GenerateDetail();
  dm.tblM->Post();
  QCOMPARE(StoredLines(main, "4A", "BM", 2), (QStringList{"1:A01:-1", "2:A02:-1", "3:A03:-1"}));
  QVERIFY(Open(dm, "4A", "BM", 2));
  QVERIFY(!dm.LoadedWithoutDetail());
}

// Under the class check a teacher lists the sheets of the classes he is form teacher of and of
// the subjects he teaches in a class (his code bound, never pasted), and his subjects of a class.
void tst_kdMarkDm::teacherLists() {
  MARK_SCHOOL(school);
  {
    TdmMark dm(main);
    const std::pair<const char*, const char*> sheets[] = {{"4A", "BM"}, {"4A", "SN"}, {"4A", "PJ"}, {"4B", "BM"}};
    for (const auto& [cls, subj] : sheets) {
      NewSheet(dm, QLatin1String(cls), QLatin1String(subj), 1);
      dm.tblM->Post();
    }
  }
  auto listed = [](TdmMark& dm) {
    QStringList out;
    for (dm.sqlLookup->First(); !dm.sqlLookup->Eof(); dm.sqlLookup->Next())
      out << dm.sqlLookup->FieldValue(QStringLiteral("Class")).toString() + u'/' +
                 dm.sqlLookup->FieldValue(QStringLiteral("Subject")).toString();
    return out;
  };
  Exec(main, QStringLiteral("UPDATE SysConfig SET SecuChk=1"));
  Login(main, QStringLiteral("T03"), false);
  TdmMark dm(main);
  QCOMPARE(listed(dm), (QStringList{"4A/BM", "4A/SN"}));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("Subject")).toString(), QStringLiteral("BM"));  // the first loaded
  dm.OpenTeacherSubjects(QStringLiteral("4A"));
  QStringList subjects;
  for (dm.sqlSubj->First(); !dm.sqlSubj->Eof(); dm.sqlSubj->Next())
    subjects << dm.sqlSubj->FieldValue(QStringLiteral("Code")).toString();
  QCOMPARE(subjects, (QStringList{"BM", "SN"}));
  dm.Session.UserCode = QStringLiteral("T01");
  dm.OpenDocumentList();
  QCOMPARE(listed(dm), (QStringList{"4A/BM", "4A/PJ", "4A/SN"}));
  dm.Session.UserCode = QStringLiteral("T04");
  dm.OpenDocumentList();
  QCOMPARE(listed(dm), (QStringList{"4A/PJ", "4B/BM"}));
  dm.Session.UserCode = QStringLiteral("'OR'1'='1");
  dm.OpenDocumentList();
  QVERIFY(listed(dm).isEmpty());
  QVERIFY(dm.tblM->IsEmpty());
  // Without the class check, or for a supervisor, every sheet.
  dm.Session.Supervisor = true;
  dm.OpenDocumentList();
  QCOMPARE(listed(dm).size(), 4);
}

// A saved sheet is saved again without being loaded again: what the save noted of the stored
// rows is what they read now, whatever the marks and grades written (fractions, an empty grade,
// a grade never set), so the next save is not taken for another user's change.
void tst_kdMarkDm::savedSheetSavesAgain_data() {
  QTest::addColumn<QVariant>("mark");
  QTest::addColumn<QVariant>("grade");
  QTest::newRow("fraction") << QVariant(45.5) << QVariant(QStringLiteral("A"));
  QTest::newRow("thirds") << QVariant(100.0 / 3) << QVariant(QStringLiteral("B"));
  QTest::newRow("whole, empty grade") << QVariant(71) << QVariant(QString(QLatin1String("")));
  QTest::newRow("grade not set") << QVariant(-1) << QVariant();
}

void tst_kdMarkDm::savedSheetSavesAgain() {
  QFETCH(QVariant, mark);
  QFETCH(QVariant, grade);
  MARK_SCHOOL(school);
  TdmMark dm(main);
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("HADIR"), 1);
  dm.tblM->Post();
  QVERIFY(Open(dm, "4A", "HADIR", 1));
  QCOMPARE(dm.LoadedFingerprint(), dm.StoredFingerprint());
  for (int round = 0; round < 2; ++round) {
    dm.tblM->Edit();
    SetLine(dm, "A02", "Mark", round == 0 ? mark : QVariant(12.25));
    SetLine(dm, "A02", "Grade", grade);
    QCOMPARE(Refusal([&] { dm.tblM->Post(); }), QString());
    QCOMPARE(dm.LoadedFingerprint(), dm.StoredFingerprint());
  }
  QCOMPARE(StoredLines(main, "4A", "HADIR", 1), (QStringList{"1:A01:-1", "2:A02:12.25", "3:A03:-1"}));
}

// A stored sheet loads in one read of its header and one of its lines with the students' names,
// besides the class and subject shown; its saved edit checks the test once, inside the save's
// transaction, reads the stored sheet once (unchanged since the load?) and writes it, without
// reading it back.
void tst_kdMarkDm::loadAndSaveStatements() {
  if (!FbShim::Active()) QSKIP("the statement counts are taken under the driver");
  MARK_SCHOOL(school);
  TdmMark dm(main);
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("BM"), 1);
  dm.tblM->Post();
  Exec(main, QStringLiteral("UPDATE Student SET GYear=2016 WHERE Code='A03'"));  // left: no name
  QVERIFY(Open(dm, "4A", "BM", 1));
  quint64 before = FbShim::ExecuteCount();
  dm.RetrieveDocument();
  QCOMPARE(FbShim::ExecuteCount() - before, quint64(4));
  QCOMPARE(dm.tblD->FieldByName(QStringLiteral("StuName")).AsString(), QStringLiteral("Aminah"));
  QVERIFY(dm.tblD->Locate(QStringLiteral("StuID"), QStringLiteral("A03")));
  QVERIFY(dm.tblD->FieldByName(QStringLiteral("StuName")).AsString().isEmpty());
  dm.tblM->Edit();
  SetLine(dm, "A01", "Mark", 40);
  before = FbShim::ExecuteCount();
  dm.tblM->Post();
  // The test; the header and lines as stored; two deletes; the header, three lines; the audit.
  QCOMPARE(FbShim::ExecuteCount() - before, quint64(1 + 2 + 2 + 1 + 3 + 1));
  QCOMPARE(dm.LoadedFingerprint(), dm.StoredFingerprint());
}

QV_REGISTER_TEST(tst_kdMarkDm)
#include "tst_kdMarkDm.moc"


// A grade subject's empty grade is stored null, whether the line never had a grade or the clerk
// typed one away (the imports store an empty grade so too); a typed grade is stored as typed.
void tst_kdMarkDm::emptyGradeStoredAsNull() {
  MARK_SCHOOL(school);
  TdmMark dm(main);
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("PJ"), 1);
  auto type = [&](const QString& stu, const QString& text) {
    QVERIFY(dm.tblD->Locate(QStringLiteral("StuID"), stu));
    dm.tblD->Edit();
    dm.tblD->FieldByName(QStringLiteral("Grade")).SetText(text);
    dm.tblD->Post();
  };
  type(QStringLiteral("A02"), QStringLiteral("B"));
  type(QStringLiteral("A03"), QStringLiteral("B"));
  type(QStringLiteral("A03"), QString(""));
  dm.tblM->Post();
  QSqlQuery q = main.db->Execute(QStringLiteral("SELECT StuID, COALESCE(Grade, '<null>') FROM MarkShD ORDER BY StuID"));
  QStringList stored;
  while (q.next()) stored << q.value(0).toString() + u':' + q.value(1).toString();
  QCOMPARE(stored, (QStringList{"A01:<null>", "A02:B", "A03:<null>"}));
  // Typed away on the stored sheet.
  QVERIFY(Open(dm, QStringLiteral("4A"), QStringLiteral("PJ"), 1));
  dm.tblM->Edit();
  type(QStringLiteral("A02"), QStringLiteral(" "));
  dm.tblM->Post();
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM MarkShD WHERE Grade IS NULL")), 3);
}
