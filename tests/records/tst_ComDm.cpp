// The comment document on real school databases: the semester a new document starts with (one
// table of work dates around the semester starts), a document whose key is already stored,
// generation of the class's active students in seat order (and not twice), the typed comment
// codes checked against the code table, and the class-level check: under the switch a subject
// teacher can neither edit nor delete another form teacher's class comments and lists only his
// own classes' documents.
#include <QSqlQuery>
#include <QTest>

#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "records/kdComDm.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/TestRegistry.h"

namespace {
void Exec(TdmMain& main, const QString& sql, const QVariantList& params = {}) {
  main.db->ExecuteNonQuery(sql, params);
}
int Count(TdmMain& main, const QString& sql) { return main.db->Scalar(sql).toInt(); }

void Login(TdmMain& main, const QString& user, bool supervisor, const QDate& workDate = QDate(2024, 3, 1)) {
  main.Session.UserCode = user;
  main.Session.Supervisor = supervisor;
  main.Session.ServiceUser = false;
  main.Session.WorkDate = workDate;
}

// Semesters start 2 January and 3 June 2024; class 4B (form teacher T01) holds three active
// students seated 3, 1, 2, one who left, one graduated; 4A (form teacher T02) one student;
// comment codes G1 and G2.
void AddSchoolYear(TdmMain& main, int secuChk = 0) {
  Exec(main, QStringLiteral("DELETE FROM SysConfig"));
  Exec(main, QStringLiteral("INSERT INTO SysConfig (StDate1, StDate2, SecuChk) VALUES (?, ?, ?)"),
       {QDate(2024, 1, 2), QDate(2024, 6, 3), secuChk});
  const QString cls = QStringLiteral(
      "INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos, Closed) VALUES (?, ?, ?, ?, ?, 0)");
  Exec(main, cls, {"4B", "Empat Bestari", "T01", "4", 2});
  Exec(main, cls, {"4A", "Empat Amanah", "T02", "4", 1});
  const QString ins = QStringLiteral(
      "INSERT INTO Student (Code, Name, CName, Class, Sex, SeqNo, GYear, QDate) VALUES (?,?,?,?,?,?,?,?)");
  const QVariant noDate{QMetaType(QMetaType::QDate)};
  Exec(main, ins, {"S03", "Chong", "Zhong", "4B", "M", 3, 0, noDate});
  Exec(main, ins, {"S01", "Aminah", "", "4B", "F", 1, 0, noDate});
  Exec(main, ins, {"S02", "Bala", "", "4B", "M", 2, 0, noDate});
  Exec(main, ins, {"S04", "Dollah", "", "4B", "M", 4, 0, QDate(2024, 2, 1)});  // left
  Exec(main, ins, {"S05", "Ean", "", "4B", "M", 5, 2023, noDate});             // graduated
  Exec(main, ins, {"S06", "Farid", "", "4A", "M", 1, 0, noDate});
  Exec(main, QStringLiteral("INSERT INTO Comen (Code, CDesc, MDesc) VALUES ('G1', 'Hao', 'Baik')"));
  Exec(main, QStringLiteral("INSERT INTO Comen (Code, CDesc, MDesc) VALUES ('G2', 'Qin', 'Rajin')"));
}

// A new document of the class for 2024, semester 1, generated and posted.
void NewDocument(TdmComen& dm, const QString& cls, int semester = 1) {
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(cls);
  dm.tblM->FieldByName(QStringLiteral("SmesYear")).SetValue(2024);
  dm.tblM->FieldByName(QStringLiteral("SmesNo")).SetValue(semester);
  dm.GenerateDetail();
}

QStringList Column(Dataset& ds, const QString& field) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName(field).AsString();
  return out;
}
}  // namespace

class tst_ComDm : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void semesterOfNewDocument_data();
  void semesterOfNewDocument();
  void generationInSeatOrder_data() { qvtest::AddDbModes(); }
  void generationInSeatOrder();
  void duplicateDocumentRefused_data() { qvtest::AddDbModes(); }
  void duplicateDocumentRefused();
  void commentCodesChecked_data() { qvtest::AddDbModes(); }
  void commentCodesChecked();
  void classRights_data() { qvtest::AddDbModes(); }
  void classRights();
};

void tst_ComDm::semesterOfNewDocument_data() {
  QTest::addColumn<QDate>("workDate");
  QTest::addColumn<QVariant>("semester");
  QTest::newRow("before the first start") << QDate(2024, 1, 1) << QVariant();
  QTest::newRow("on the first start") << QDate(2024, 1, 2) << QVariant(1);
  QTest::newRow("between the starts") << QDate(2024, 6, 2) << QVariant(1);
  QTest::newRow("on the second start") << QDate(2024, 6, 3) << QVariant(2);
  QTest::newRow("after the second start") << QDate(2024, 11, 30) << QVariant(2);
}

void tst_ComDm::semesterOfNewDocument() {
  QFETCH(QDate, workDate);
  QFETCH(QVariant, semester);
  recordstest::School school;
  QVERIFY2(school.Create(QStringLiteral("comsem.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
  TdmMain& main = *school.main;
  AddSchoolYear(main);
  Login(main, QStringLiteral("SUP"), true, workDate);
  TdmComen dm(main);
  dm.tblM->Insert();
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("SmesYear")).toInt(), 2024);
  const QVariant got = dm.tblM->FieldValue(QStringLiteral("SmesNo"));
  QCOMPARE(got.isNull(), semester.isNull());
  if (!semester.isNull()) QCOMPARE(got.toInt(), semester.toInt());
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4B"));
  QCOMPARE(dm.KeyIncomplete(), semester.isNull());
  if (semester.isNull())
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, dm.RequireKey());
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("ClassDesc")).toString(), QStringLiteral("Empat Bestari"));

  // Without a school year set up, no year and no semester.
  dm.tblM->Cancel();
  Exec(main, QStringLiteral("DELETE FROM SysConfig"));
  dm.tblM->Insert();
  QVERIFY(dm.tblM->FieldValue(QStringLiteral("SmesYear")).isNull());
  QVERIFY(dm.tblM->FieldValue(QStringLiteral("SmesNo")).isNull());
  QVERIFY(dm.KeyIncomplete());
}

void tst_ComDm::generationInSeatOrder() {
  QV_TEST_SCHOOL(school);
  TdmMain& main = *school.main;
  AddSchoolYear(main);
  Login(main, QStringLiteral("SUP"), true);
  TdmComen dm(main);
  NewDocument(dm, QStringLiteral("4B"));
  QCOMPARE(Column(*dm.tblD, QStringLiteral("StuID")), QStringList({"S01", "S02", "S03"}));
  QCOMPARE(Column(*dm.tblD, QStringLiteral("ItemNo")), QStringList({"1", "2", "3"}));
  QCOMPARE(Column(*dm.tblD, QStringLiteral("StuName")), QStringList({"Aminah", "Bala", "Chong"}));
  QCOMPARE(Column(*dm.tblD, QStringLiteral("Comen1")), QStringList({"", "", ""}));
  // Entering again in the same edit adds nothing.
  dm.GenerateDetail();
  QCOMPARE(dm.tblD->RecordCount(), 3);
  // While the document is edited, the row moved to is in edit at once.
  dm.tblD->First();
  dm.tblD->Next();
  QCOMPARE(dm.tblD->State(), DataSetState::Edit);
  QCOMPARE(dm.tblD->FieldValue(QStringLiteral("StuID")).toString(), QStringLiteral("S02"));

  dm.tblD->First();
  dm.tblD->Edit();
  dm.tblD->FieldByName(QStringLiteral("Comen1")).SetValue(QStringLiteral("G1"));
  dm.tblD->FieldByName(QStringLiteral("Comen4")).SetValue(QStringLiteral("Pandai melukis"));
  dm.tblD->Post();
  dm.tblM->Post();
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuCome WHERE Class='4B' AND SmesYear=2024 AND SmesNo=1")), 1);
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuComeD WHERE Class='4B' AND SmesYear=2024 AND SmesNo=1")), 3);
  QCOMPARE(main.db->Scalar(QStringLiteral("SELECT Comen4 FROM StuComeD WHERE StuID='S01'")).toString(),
           QStringLiteral("Pandai melukis"));

  // Loaded again: the rows in seat order with their names and the comment's texts; browsing a
  // stored document leaves its rows alone.
  dm.OpenDocumentList();
  dm.tblD->Last();
  QCOMPARE(dm.tblD->State(), DataSetState::Browse);
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("ClassDesc")).toString(), QStringLiteral("Empat Bestari"));
  QCOMPARE(Column(*dm.tblD, QStringLiteral("StuID")), QStringList({"S01", "S02", "S03"}));
  dm.tblD->First();
  QCOMPARE(dm.tblD->FieldValue(QStringLiteral("StuName")).toString(), QStringLiteral("Aminah"));
  QCOMPARE(dm.tblD->FieldValue(QStringLiteral("Comen1Desc")).toString(), QStringLiteral("Hao"));
  QCOMPARE(dm.tblD->FieldValue(QStringLiteral("Comen1BM")).toString(), QStringLiteral("Baik"));

  // A student who joined the class later is added on the next generation, after the others.
  Exec(main, QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES "
                            "('S07', 'Gopal', '4B', 'M', 4, 0)"));
  dm.tblM->Edit();
  dm.GenerateDetail();
  QCOMPARE(Column(*dm.tblD, QStringLiteral("StuID")), QStringList({"S01", "S02", "S03", "S07"}));
  dm.tblM->Post();
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuComeD")), 4);
  QCOMPARE(main.db->Scalar(QStringLiteral("SELECT Comen1 FROM StuComeD WHERE StuID='S01'")).toString(),
           QStringLiteral("G1"));
}

void tst_ComDm::duplicateDocumentRefused() {
  QV_TEST_SCHOOL(school);
  TdmMain& main = *school.main;
  AddSchoolYear(main);
  Login(main, QStringLiteral("SUP"), true);
  TdmComen dm(main);
  NewDocument(dm, QStringLiteral("4B"));
  dm.tblM->Post();
  Exec(main, QStringLiteral("UPDATE StuComeD SET Comen1='G2'"));

  NewDocument(dm, QStringLiteral("4B"));
  QVERIFY(dm.KeyFound());
  QVERIFY(dm.tblD->IsEmpty());  // the stored rows' students are not generated again
  dm.tblD->Append();
  dm.tblD->FieldByName(QStringLiteral("ItemNo")).SetValue(1);
  dm.tblD->FieldByName(QStringLiteral("StuID")).SetValue(QStringLiteral("S01"));
  dm.tblD->Post();
  try {
    dm.tblM->Post();
    QFAIL("the duplicate document was posted");
  } catch (const EQuorvelError& e) {
    QCOMPARE(e.Message(), QStringLiteral("Record already exists ! "));
  }
  dm.tblM->Cancel();
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuCome")), 1);
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuComeD WHERE Comen1='G2'")), 3);

  // Another semester of the same class is a document of its own.
  NewDocument(dm, QStringLiteral("4B"), 2);
  QVERIFY(!dm.KeyFound());
  dm.tblM->Post();
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuCome")), 2);
}

void tst_ComDm::commentCodesChecked() {
  QV_TEST_SCHOOL(school);
  TdmMain& main = *school.main;
  AddSchoolYear(main);
  Login(main, QStringLiteral("SUP"), true);
  TdmComen dm(main);
  NewDocument(dm, QStringLiteral("4B"));
  dm.tblD->First();
  dm.tblD->Edit();
  try {
    dm.tblD->FieldByName(QStringLiteral("Comen2")).SetValue(QStringLiteral("ZZ"));
    QFAIL("an unknown comment code was taken");
  } catch (const EQuorvelError& e) {
    QCOMPARE(e.Message(), QStringLiteral("Comment 2 ZZ Not Found !"));
  }
  dm.tblD->FieldByName(QStringLiteral("Comen2")).SetValue(QStringLiteral("G2"));
  dm.tblD->FieldByName(QStringLiteral("Comen1")).SetValue(QStringLiteral("G1"));
  QCOMPARE(dm.tblD->FieldValue(QStringLiteral("Comen1BM")).toString(), QStringLiteral("Baik"));
  dm.tblD->Post();
  dm.tblM->Post();
  QCOMPARE(main.db->Scalar(QStringLiteral("SELECT Comen2 FROM StuComeD WHERE StuID='S01'")).toString(),
           QStringLiteral("G2"));
}

void tst_ComDm::classRights() {
  QV_TEST_SCHOOL(school);
  TdmMain& main = *school.main;
  AddSchoolYear(main, 1);
  Login(main, QStringLiteral("SUP"), true);
  {
    TdmComen dm(main);
    NewDocument(dm, QStringLiteral("4B"));
    dm.tblM->Post();
    NewDocument(dm, QStringLiteral("4A"));
    dm.tblM->Post();
  }
  // T02 is form teacher of 4A only: he lists 4A's document and cannot change 4B's.
  Login(main, QStringLiteral("T02"), false);
  TdmComen dm(main);
  QCOMPARE(Column(*dm.sqlLookup, QStringLiteral("CLASS")), QStringList({"4A"}));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("Class")).toString(), QStringLiteral("4A"));
  dm.tblM->Edit();  // his own class
  dm.tblM->Cancel();

  dm.SetListSQL(QString::fromLatin1(TdmComen::kListSQL));
  QVERIFY(dm.sqlLookup->Locate(QStringLiteral("CLASS"), QStringLiteral("4B")));
  dm.RetrieveDocument();
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("Class")).toString(), QStringLiteral("4B"));
  QVERIFY_THROWS_EXCEPTION(ERightsError, dm.tblM->Edit());
  QVERIFY_THROWS_EXCEPTION(ERightsError, dm.tblM->Delete());
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuComeD WHERE Class='4B'")), 3);
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuCome")), 2);

  // Without the switch every user lists every document.
  Exec(main, QStringLiteral("UPDATE SysConfig SET SecuChk=0"));
  dm.OpenDocumentList();
  QCOMPARE(Column(*dm.sqlLookup, QStringLiteral("CLASS")), QStringList({"4A", "4B"}));
}

QV_REGISTER_TEST(tst_ComDm)
#include "tst_ComDm.moc"
