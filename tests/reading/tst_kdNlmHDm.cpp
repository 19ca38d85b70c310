// The NILAM points of a class in a year on real school databases: a new document lists the class
// once, numbered from 1, passing over students with a total of the year; the save, the load
// numbered in student order, the edit that never adds students; the key checks on both parts;
// a student whose year is stored under another class fails the save as a whole; the leavers'
// names of a standard 6 class.
#include <QTest>

#include "reading/kdNlmHDm.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/TestRegistry.h"

using namespace readtest;

namespace {
const QString kWhere = QStringLiteral("Class=? AND RdYear=?");

// The stored totals "StuID:TotalRG" of a class and year, in student order.
QStringList Totals(TdmMain& main, const QString& cls, int year) {
  QStringList out;
  QSqlQuery q = main.db->Execute(
      QStringLiteral("SELECT StuID, TotalRG FROM ReadNmH WHERE Class=? AND RdYear=? ORDER BY StuID"), {cls, year});
  while (q.next()) out << q.value(0).toString() + u':' + q.value(1).toString();
  return out;
}

void AddTotal(TdmMain& main, const QString& stu, int year, const QString& cls, int total) {
  Exec(main, QStringLiteral("INSERT INTO ReadNmH (StuID, RdYear, Class, TotalRG) VALUES (?,?,?,?)"),
       {stu, year, cls, total});
}
}  // namespace

class tst_kdNlmHDm : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void oneYear();
  void keyChecks();
  void yearStoredUnderAnotherClass();
  void leaversOfStandardSix();
  void teacherListAndRights();
};

void tst_kdNlmHDm::oneYear() {
  READ_SCHOOL(school, "nlmh.fdb");
  Exec(main, QStringLiteral("DELETE FROM ReadNmH"));
  TdmNlmH dm(main);
  QVERIFY(dm.tblM->IsEmpty());
  QStringList lines;
  dm.OnProgress = [&](const TBatchProgress& p) {
    if (!p.Finished && p.Status.isEmpty()) lines << p.Line;
  };
  dm.tblM->Insert();
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("RdYear")).toInt(), 2025);
  QCOMPARE(Refusal([&] { dm.RequireKey(); }), QStringLiteral("Class, Year must have value ! "));
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("3A"));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("ClassDesc")).toString(), QStringLiteral("Tiga Amanah"));
  dm.GenerateDetail();
  QCOMPARE(lines.last(), QStringLiteral("Generating record, Class: 3A"));
  QCOMPARE(Rows(*dm.tblD, {QStringLiteral("TotalRG")}), (QStringList{"1:S01:0", "2:S02:0", "3:S03:0"}));
  // Entered twice: nothing more.
  dm.GenerateDetail();
  QCOMPARE(dm.tblD->RecordCount(), 3);
  SetRow(dm, QStringLiteral("S03"), QStringLiteral("TotalRG"), 12);
  SetRow(dm, QStringLiteral("S01"), QStringLiteral("TotalRG"), 7);
  dm.tblM->Post();
  QCOMPARE(lines.last(), QStringLiteral("Posting record, Class: 3A Year: 2025"));
  QCOMPARE(Totals(main, "3A", 2025), (QStringList{"S01:7", "S02:0", "S03:12"}));

  // Loaded: numbered 1..n in student order, whatever the order the rows were stored in.
  Exec(main, QStringLiteral("DELETE FROM ReadNmH WHERE StuID='S01'"));
  AddTotal(main, QStringLiteral("S01"), 2025, QStringLiteral("3A"), 7);
  QVERIFY(Open(dm, {"3A", 2025}));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("ClassDesc")).toString(), QStringLiteral("Tiga Amanah"));
  QCOMPARE(Rows(*dm.tblD, {QStringLiteral("TotalRG"), QStringLiteral("StuName")}),
           (QStringList{"1:S01:7:Aminah", "2:S02:0:Bala", "3:S03:12:Chong"}));

  // An edit after a student joined changes totals and removes rows; the newcomer is not listed.
  Exec(main, QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES ('S06', 'Gopal', '3A', 'M', 6, 0)"));
  dm.tblM->Edit();
  QVERIFY(dm.tblM->FieldByName(QStringLiteral("RdYear")).ReadOnly);
  dm.GenerateDetail();
  QCOMPARE(dm.tblD->RecordCount(), 3);
  SetRow(dm, QStringLiteral("S02"), QStringLiteral("TotalRG"), 4);
  QVERIFY(dm.tblD->Locate(QStringLiteral("StuID"), QStringLiteral("S03")));
  dm.tblD->Delete();
  dm.tblM->Post();
  QCOMPARE(Totals(main, "3A", 2025), (QStringList{"S01:7", "S02:4"}));

  QVERIFY(Open(dm, {"3A", 2025}));
  dm.tblM->Delete();
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM ReadNmH")), 0);
  QVERIFY2(school.msgs->Texts.isEmpty(), qPrintable(school.msgs->Texts.join(u'|')));
}

// Both key parts run the key check while inserting; a student with a total of the year in the
// class is not listed again.
void tst_kdNlmHDm::keyChecks() {
  READ_SCHOOL(school, "nlmhkey.fdb");
  Exec(main, QStringLiteral("DELETE FROM ReadNmH"));
  AddTotal(main, QStringLiteral("S02"), 2024, QStringLiteral("3A"), 9);
  TdmNlmH dm(main);
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("3A"));
  QVERIFY(!dm.KeyFound());
  dm.tblM->FieldByName(QStringLiteral("RdYear")).SetValue(2024);
  QVERIFY(dm.KeyFound());
  QCOMPARE(Refusal([&] { dm.SetKeyExists(dm.KeyFound()); }), QStringLiteral("Record already exists ! "));
  dm.SetKeyExists(false);
  dm.tblM->FieldByName(QStringLiteral("RdYear")).SetValue(2023);
  QVERIFY(!dm.KeyFound());
  QCOMPARE(Refusal([&] { dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QString()); }),
           QStringLiteral("Class Cannot Be Blank !"));
  // Back to the stored year: its rows list the students without a total there, and the post is
  // refused.
  dm.tblM->FieldByName(QStringLiteral("RdYear")).SetValue(2024);
  QVERIFY(dm.KeyFound());
  dm.GenerateDetail();
  QCOMPARE(Rows(*dm.tblD), (QStringList{"1:S01", "2:S03"}));
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), QStringLiteral("Record already exists ! "));
  dm.tblM->Cancel();
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM ReadNmH")), 1);

  // The year-end rows of a class are a stored document; a new one of another year passes over
  // nobody.
  QVERIFY(Open(dm, {"3A", 2024}));
  QCOMPARE(Rows(*dm.tblD, {QStringLiteral("TotalRG")}), (QStringList{"1:S02:9"}));
}

// The total of the year stored under another class (the student moved): he is not offered
// again, since a student has one total a year, and the sheet of the others saves; his own total
// stays as it was.
void tst_kdNlmHDm::yearStoredUnderAnotherClass() {
  READ_SCHOOL(school, "nlmhcls.fdb");
  Exec(main, QStringLiteral("DELETE FROM ReadNmH"));
  AddTotal(main, QStringLiteral("S02"), 2025, QStringLiteral("3B"), 5);
  TdmNlmH dm(main);
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("3A"));
  QVERIFY(!dm.KeyFound());
  dm.GenerateDetail();
  QCOMPARE(Rows(*dm.tblD), (QStringList{"1:S01", "2:S03"}));
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), QString());
  QCOMPARE(Totals(main, "3A", 2025), (QStringList{"S01:0", "S03:0"}));
  QCOMPARE(Totals(main, "3B", 2025), QStringList{"S02:5"});
}

// A class of standard 6 of a past year: its students have left; their names are shown.
void tst_kdNlmHDm::leaversOfStandardSix() {
  READ_SCHOOL(school, "nlmh6.fdb");
  Exec(main, QStringLiteral("DELETE FROM ReadNmH"));
  Exec(main, QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES ('6A', 'Enam', '6', 1, 0)"));
  const QString ins = QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, GYear) VALUES (?,?,?,?,?,?,?)");
  Exec(main, ins, {"S61", "Hamid", "Han", "6A", "M", 1, 2024});
  Exec(main, ins, {"S62", "Indra", "", "6A", "F", 2, 0});
  AddTotal(main, QStringLiteral("S61"), 2024, QStringLiteral("6A"), 30);
  AddTotal(main, QStringLiteral("S62"), 2024, QStringLiteral("6A"), 20);
  AddTotal(main, QStringLiteral("S05"), 2024, QStringLiteral("3A"), 10);  // graduated, in another standard
  TdmNlmH dm(main);
  QVERIFY(Open(dm, {"6A", 2024}));
  QCOMPARE(Rows(*dm.tblD, {QStringLiteral("StuName"), QStringLiteral("StuCName"), QStringLiteral("Sex")}),
           (QStringList{"1:S61:Hamid:Han:M", "2:S62:Indra::F"}));
  QVERIFY(Open(dm, {"3A", 2024}));
  QCOMPARE(Rows(*dm.tblD, {QStringLiteral("StuName")}), QStringList{"1:S05:"});
}

// Under the class-level switch a teacher lists the years of his own classes (the user code
// bound) and may change only those.
void tst_kdNlmHDm::teacherListAndRights() {
  READ_SCHOOL(school, "nlmhrights.fdb");
  Exec(main, QStringLiteral("DELETE FROM ReadNmH"));
  AddTotal(main, QStringLiteral("S01"), 2024, QStringLiteral("3A"), 4);
  AddTotal(main, QStringLiteral("S01"), 2023, QStringLiteral("3A"), 2);
  AddTotal(main, QStringLiteral("S11"), 2024, QStringLiteral("3B"), 6);
  Exec(main, QStringLiteral("UPDATE SysConfig SET SecuChk = 1"));
  for (const char* user : {"T01", "T02"}) {
    Login(main, QLatin1String(user), false);
    TdmNlmH dm(main);
    QCOMPARE(dm.sqlLookup->RecordCount(), 2);
    QCOMPARE(dm.tblM->FieldValue(QStringLiteral("Class")).toString(), QStringLiteral("3A"));
  }
  Login(main, QStringLiteral("T01'"), false);
  QCOMPARE(TdmNlmH(main).sqlLookup->RecordCount(), 0);
  Login(main, QStringLiteral("T02"), false);
  TdmNlmH dm(main);
  dm.SetListSQL(QStringLiteral("SELECT Distinct CLASS,RDYear FROM ReadNmH WHERE Class='3B'"));
  dm.RetrieveDocument();
  const QString denied = QStringLiteral("You have no right to add/edit/delete.");
  QCOMPARE(Refusal([&] { dm.tblM->Edit(); }), denied);
  QCOMPARE(Refusal([&] { dm.tblM->Delete(); }), denied);
  QCOMPARE(Totals(main, "3B", 2024), QStringList{"S11:6"});
}

QV_REGISTER_TEST(tst_kdNlmHDm)
#include "tst_kdNlmHDm.moc"
