// The main data module: its shared datasets stay closed until asked for, re-read on every
// OpenOrRefresh, are read-only, and the shared queries hold only current students and serving
// teachers.
#include <QTest>

#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "framework/kvSchema.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"
#include "tst_SchemaSupport.h"

// Checks the shared datasets of TdmMain in three steps: their definitions without a database,
// their life against a school database, and their refusal to open without a connection. In the
// database test a second connection writes rows behind the data module's back, so a changed count
// shows when a dataset really reads again. The steps of that test build on each other's rows and
// open datasets, so their order matters.
class tst_MainDm : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void shape();
  // Qt Test pairs this with sharedDatasets by the _data suffix and runs that slot once for each
  // row added here.
  void sharedDatasets_data() { qvtest::AddDbModes(); }
  void sharedDatasets();
  void notConnected();
};

// Needs no connection: table definitions and dataset fields must exist as soon as the module is
// constructed. The exact counts must be changed together with the schema or the dataset list.
void tst_MainDm::shape() {
  TdmMain dm;
  TDBTableList list;
  dm.DefineTables(list);
  QCOMPARE(list.Count(), 152);
  QCOMPARE(list.Items(0).TableName, QStringLiteral("Company"));
  QCOMPARE(dm.DataSets().size(), 57);
  for (Dataset* ds : dm.DataSets()) {
    QVERIFY(!ds->Active());
    QVERIFY2(ds->ReadOnly(), qPrintable(ds->Name));
  }
  // The columns the shared datasets leave out, and the types they give.
  QVERIFY(!dm.tblSysCnf->FindField(QStringLiteral("Passwd")));
  QVERIFY(dm.tblSysCnf->FindField(QStringLiteral("LatePenalty")));
  QCOMPARE(dm.tblSysCnf->FieldByName(QStringLiteral("LatePenalty")).DataType(), FieldType::Float);
  QCOMPARE(dm.tblHoliday->FieldByName(QStringLiteral("HDate")).DataType(), FieldType::DateTime);
  QCOMPARE(dm.tblComen->FieldByName(QStringLiteral("MDesc")).DataType(), FieldType::Memo);
  QVERIFY(!dm.sqlStu->FindField(QStringLiteral("UserPswd")));
  QVERIFY(dm.sqlStu->FindField(QStringLiteral("GYear")));
  QVERIFY(!dm.sqlTch->FindField(QStringLiteral("HemJob6")));
  QCOMPARE(dm.sqlBook->FieldCount(), 1);
  QCOMPARE(dm.tblHeadC->FieldCount(), 153);
}

void tst_MainDm::sharedDatasets() {
  QV_TEST_SCHOOL(school);
  qvtest::DbUiRecorder ui;
  TdmMain& dm = *school.main;
  auto other = school.db->Connect();  // another workstation
  other->ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES ('1A', 'Satu A', '1')"));
  other->ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class) VALUES ('S2', 'Current', '1A')"));
  // S1 differs from S2 by having a GYear, and T2 below from T1 by having a QDate; those two rows
  // must stay out of sqlStu and sqlTch.
  other->ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class, GYear) VALUES ('S1', 'Left', '1A', 2023)"));
  other->ExecuteNonQuery(QStringLiteral("INSERT INTO Teacher (Code, Name) VALUES ('T1', 'Serving')"));
  other->ExecuteNonQuery(QStringLiteral("INSERT INTO Teacher (Code, Name, QDate) VALUES ('T2', 'Quit', '2023-12-31')"));

  dm.OpenDataSets();  // nothing is tagged: all stay closed
  for (Dataset* ds : dm.DataSets()) QVERIFY(!ds->Active());

  dm.OpenOrRefresh({dm.tblClass, dm.sqlStu, dm.sqlTch});
  QVERIFY(dm.tblClass->Active() && !dm.tblSubject->Active());
  QCOMPARE(dm.tblClass->RecordCount(), 1);
  // Two students were inserted, but S1 has GYear 2023, so only S2 is counted.
  QCOMPARE(dm.sqlStu->RecordCount(), 1);
  QCOMPARE(dm.sqlStu->FieldValue(QStringLiteral("Code")).toString(), QStringLiteral("S2"));
  QCOMPARE(dm.sqlTch->RecordCount(), 1);
  QCOMPARE(dm.sqlTch->FieldValue(QStringLiteral("Code")).toString(), QStringLiteral("T1"));

  // Read-only.
  QVERIFY_THROWS_EXCEPTION(EDatasetError, dm.tblClass->Edit());
  QVERIFY_THROWS_EXCEPTION(EDatasetError, dm.tblClass->Insert());

  // A class added elsewhere is there at the next OpenOrRefresh (and RefreshDataSets), in order.
  other->ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES ('0B', 'Pra', '0')"));
  // Still 1 although the table now has two rows: an open dataset keeps what it read until it is
  // refreshed.
  QCOMPARE(dm.tblClass->RecordCount(), 1);
  dm.OpenOrRefresh({dm.tblClass});
  QCOMPARE(dm.tblClass->RecordCount(), 2);
  dm.tblClass->First();
  // 0B was inserted after 1A yet comes first, so the rows do not follow insertion order.
  QCOMPARE(dm.tblClass->FieldValue(QStringLiteral("Code")).toString(), QStringLiteral("0B"));
  other->ExecuteNonQuery(QStringLiteral("INSERT INTO Student (Code, Name, Class) VALUES ('S3', 'New', '1A')"));
  dm.RefreshDataSets();
  // S2 and the new S3; S1 is still left out after the refresh.
  QCOMPARE(dm.sqlStu->RecordCount(), 2);
  QVERIFY(!dm.tblSubject->Active());  // closed ones stay closed

  dm.CloseDataSets();
  for (Dataset* ds : dm.DataSets()) QVERIFY(!ds->Active());
  QVERIFY(ui.errors.isEmpty());
}

// A failed open must throw and also leave the dataset closed, not half open.
void tst_MainDm::notConnected() {
  TdmMain dm;
  QVERIFY(!dm.db->Connected());
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm.OpenOrRefresh({dm.tblSysCnf}));
  QVERIFY(!dm.tblSysCnf->Active());
}

QV_REGISTER_TEST(tst_MainDm)
#include "tst_MainDm.moc"
