// The Jauhari sheet on real school databases: a new sheet's week from the work date, the rows of
// the class with the default counts, the save, the load, an edit after a student joined, the
// delete; the key checks; a failed save stores nothing; a save over a changed sheet; two students
// on one seat; the "NILAM" class rights and the teacher's list; the counting unit.
#include <QTest>

#include "platform/db/FbShim.h"
#include "reading/kdReadDm.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/TestRegistry.h"

using namespace readtest;

namespace {
const QString kWhere = QStringLiteral("Class=? AND YyMmW=?");

// A new sheet of the class for the work date's week, generated (not saved).
void NewSheet(TdmRead& dm, const QString& cls) {
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(cls);
  dm.RequireKey();
  dm.GenerateDetail();
}
}  // namespace

class tst_kdReadDm : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void oneSheet_data() { qvtest::AddDbModes(); }
  void oneSheet();
  void newSheetWeek_data();
  void newSheetWeek();
  void keyChecks();
  void keyTypedLookedUpOnce();
  void sheetStoredMeanwhileRefused();
  void failedSaveStoresNothing();
  void saveOverAChangedSheetRefused();
  void twoStudentsOnOneSeat();
  void rightsAndTeacherList();
  void countingUnit();
};

// Insert, generate, save, load, edit after a student joined, save again, delete.
void tst_kdReadDm::oneSheet() {
  QV_TEST_SCHOOL(school);
  qvtest::MessageRecorder msgs;
  TdmMain& main = *school.main;
  AddSchool(main);
  Login(main, QStringLiteral("SUP"), true);
  TdmRead dm(main);
  QVERIFY(dm.tblM->IsEmpty());
  QStringList lines;
  dm.OnProgress = [&](const TBatchProgress& p) {
    if (!p.Finished && p.Status.isEmpty()) lines << p.Line;
  };
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("3A"));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("ClassDesc")).toString(), QStringLiteral("Tiga Amanah"));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("YyMmW")).toString(), QStringLiteral("25031"));
  // The default counts go to every new row (an empty one as 0).
  dm.tblM->FieldByName(QStringLiteral("CHI_BK")).SetValue(2);
  dm.tblM->FieldByName(QStringLiteral("ING_NBK")).SetValue(1);
  dm.tblM->FieldByName(QStringLiteral("MAL_BK")).Clear();
  dm.GenerateDetail();
  QCOMPARE(lines.last(), QStringLiteral("Generating record, Class: 3A"));
  const QStringList counts{QStringLiteral("CHI_BK"), QStringLiteral("MAL_BK"), QStringLiteral("ING_NBK")};
  QCOMPARE(Rows(*dm.tblD, counts), (QStringList{"1:S01:2:0:1", "2:S02:2:0:1", "3:S03:2:0:1"}));
  dm.tblD->First();
  QCOMPARE(dm.tblD->FieldValue(QStringLiteral("StuName")).toString(), QStringLiteral("Aminah"));
  QCOMPARE(dm.tblD->FieldByName(QStringLiteral("Sex")).DisplayText(), QStringLiteral("P"));
  SetRow(dm, QStringLiteral("S02"), QStringLiteral("CHI_BK"), 5);
  dm.tblM->Post();
  QCOMPARE(lines.last(), QStringLiteral("Posting record, Class: 3A Year/Month/Week: 25031"));
  QCOMPARE(Stored(main, "ReadBk", kWhere, {"3A", "25031"}, counts),
           (QStringList{"1:S01:2:0:1", "2:S02:5:0:1", "3:S03:2:0:1"}));

  // Loaded: the week from the period, the defaults back to 0.
  QVERIFY(Open(dm, {"3A", "25031"}));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("Year")).toInt(), 2025);
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("Month")).toInt(), 3);
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("Week")).toInt(), 1);
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("CHI_BK")).toInt(), 0);
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("ClassDesc")).toString(), QStringLiteral("Tiga Amanah"));
  QCOMPARE(Rows(*dm.tblD, counts), (QStringList{"1:S01:2:0:1", "2:S02:5:0:1", "3:S03:2:0:1"}));

  // A student joins: the edit adds his row with the defaults and keeps the stored counts.
  Exec(main, QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES ('S06', 'Gopal', '3A', 'M', 4, 0)"));
  dm.tblM->Edit();
  QVERIFY(dm.Edited());
  QVERIFY(dm.tblM->FieldByName(QStringLiteral("Year")).ReadOnly);
  dm.tblM->FieldByName(QStringLiteral("OTH_BK")).SetValue(3);
  dm.GenerateDetail();
  QCOMPARE(Rows(*dm.tblD, {QStringLiteral("CHI_BK"), QStringLiteral("OTH_BK")}),
           (QStringList{"1:S01:2:0", "2:S02:5:0", "3:S03:2:0", "4:S06:0:3"}));
  dm.tblM->Post();
  QCOMPARE(Stored(main, "ReadBk", kWhere, {"3A", "25031"}, {QStringLiteral("OTH_BK")}),
           (QStringList{"1:S01:0", "2:S02:0", "3:S03:0", "4:S06:3"}));

  // Delete: every row of the key goes.
  QVERIFY(Open(dm, {"3A", "25031"}));
  dm.tblM->Delete();
  QCOMPARE(lines.last(), QStringLiteral("Unposting record, Class: 3A Year/Month/Week: 25031"));
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM ReadBk")), 0);
  QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(u'|')));
}

void tst_kdReadDm::newSheetWeek_data() {
  QTest::addColumn<QDate>("work");
  QTest::addColumn<int>("year");
  QTest::addColumn<int>("month");
  QTest::addColumn<int>("week");
  QTest::addColumn<QString>("period");
  // Year and month are the date's own; only the week number follows the Thursday rule.
  QTest::newRow("Mon 31 Mar 2025") << QDate(2025, 3, 31) << 2025 << 3 << 1 << "25031";
  QTest::newRow("Sat 1 Mar 2025") << QDate(2025, 3, 1) << 2025 << 3 << 4 << "25034";
  QTest::newRow("Thu 30 Jan 2025") << QDate(2025, 1, 30) << 2025 << 1 << 5 << "25015";
}

void tst_kdReadDm::newSheetWeek() {
  QFETCH(QDate, work);
  QFETCH(int, year);
  QFETCH(int, month);
  QFETCH(int, week);
  QFETCH(QString, period);
  READ_SCHOOL(school, "readweek.fdb");
  main.Session.WorkDate = work;
  TdmRead dm(main);
  dm.tblM->Insert();
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("Year")).toInt(), year);
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("Month")).toInt(), month);
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("Week")).toInt(), week);
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("YyMmW")).toString(), period);
  // A typed week changes the period.
  dm.tblM->FieldByName(QStringLiteral("Month")).SetValue(12);
  dm.tblM->FieldByName(QStringLiteral("Year")).SetValue(2024);
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("YyMmW")).toString(), QStringLiteral("2412") + period.right(1));
  dm.tblM->Cancel();
}

// A sheet another workstation stores after this one's key was found free and its rows were
// generated: the save is refused as the key's, and nothing of this one is written.
void tst_kdReadDm::sheetStoredMeanwhileRefused() {
  READ_SCHOOL(school, "readrace.fdb");
  TdmRead dm(main);
  NewSheet(dm, QStringLiteral("3A"));
  QVERIFY(!dm.KeyFound());
  QVERIFY(dm.tblD->RecordCount() > 1);
  Exec(main, QStringLiteral("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID) VALUES ('3A', '25031', 1, 'S01')"));
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), QStringLiteral("Record already exists ! "));
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM ReadBk WHERE ") + kWhere, {QStringLiteral("3A"), QStringLiteral("25031")}),
           1);
}

// A new sheet's key typed field by field (the class, then the year, the month and the week) is
// looked up once, as a whole, when it is asked for: the periods passed through on the way are not
// read, and a sheet stored for one of them does not count.
void tst_kdReadDm::keyTypedLookedUpOnce() {
  READ_SCHOOL(school, "readtyped.fdb");
  Exec(main, QStringLiteral("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID) VALUES ('3A', '24121', 1, 'S01')"));
  TdmRead dm(main);
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("3A"));
  const quint64 before = FbShim::ExecuteCount();
  dm.tblM->FieldByName(QStringLiteral("Year")).SetValue(2024);
  dm.tblM->FieldByName(QStringLiteral("Month")).SetValue(12);
  dm.tblM->FieldByName(QStringLiteral("Week")).SetValue(2);
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("YyMmW")).toString(), QStringLiteral("24122"));
  if (FbShim::Active()) QCOMPARE(FbShim::ExecuteCount() - before, quint64(0));
  QVERIFY(!dm.KeyFound());
  QVERIFY(!dm.KeyFound());
  if (FbShim::Active()) QCOMPARE(FbShim::ExecuteCount() - before, quint64(1));
  // The week typed again to the stored sheet's: found, and the save refused as before.
  dm.tblM->FieldByName(QStringLiteral("Week")).SetValue(1);
  QVERIFY(dm.KeyFound());
  QCOMPARE(Refusal([&] { dm.SetKeyExists(dm.KeyFound()); }), QStringLiteral("Record already exists ! "));
  dm.SetKeyExists(false);
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), QStringLiteral("Record already exists ! "));
  if (FbShim::Active()) QCOMPARE(FbShim::ExecuteCount() - before, quint64(2));
  dm.tblM->Cancel();
}

// An incomplete key, a zero week, and a key already stored.
void tst_kdReadDm::keyChecks() {
  READ_SCHOOL(school, "readkey.fdb");
  Exec(main, QStringLiteral("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID) VALUES ('3A', '25031', 1, 'S01')"));
  TdmRead dm(main);
  dm.tblM->Insert();
  QVERIFY(dm.KeyIncomplete());
  QCOMPARE(Refusal([&] { dm.RequireKey(); }), QStringLiteral("Class, Year, Month, Week# must have value ! "));
  QCOMPARE(Refusal([&] { dm.tblM->FieldByName(QStringLiteral("Week")).SetValue(0); }),
           QStringLiteral("Week# Must Have A Value !"));
  // The week stored by the other reading sheet of the same table: "Record already exists ! ".
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("3A"));
  QVERIFY(!dm.KeyIncomplete());
  QVERIFY(dm.KeyFound());
  QCOMPARE(Refusal([&] { dm.SetKeyExists(dm.KeyFound()); }), QStringLiteral("Record already exists ! "));
  dm.SetKeyExists(false);
  // Another week is free.
  dm.tblM->FieldByName(QStringLiteral("Week")).SetValue(2);
  QVERIFY(!dm.KeyFound());
  // No current student: nothing to post.
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("3C"));
  dm.GenerateDetail();
  QVERIFY(dm.tblD->IsEmpty());
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), QStringLiteral("<abort>"));
  QVERIFY(school.msgs->Texts.contains(QStringLiteral("Nothing to post !")));
  dm.tblM->Cancel();
}

// A save the database refuses leaves the stored sheet as it was and the sheet in edit.
void tst_kdReadDm::failedSaveStoresNothing() {
  READ_SCHOOL(school, "readfail.fdb");
  Exec(main, QStringLiteral("ALTER TABLE ReadBk ADD CONSTRAINT ChkFewBooks CHECK (Chi_Bk < 100)"));
  TdmRead dm(main);
  NewSheet(dm, QStringLiteral("3A"));
  dm.tblM->Post();
  const QStringList stored = Stored(main, "ReadBk", kWhere, {"3A", "25031"}, {QStringLiteral("CHI_BK")});
  QCOMPARE(stored.size(), 3);
  QVERIFY(Open(dm, {"3A", "25031"}));
  dm.tblM->Edit();
  SetRow(dm, QStringLiteral("S01"), QStringLiteral("CHI_BK"), 7);
  SetRow(dm, QStringLiteral("S03"), QStringLiteral("CHI_BK"), 150);
  QVERIFY(!Refusal([&] { dm.tblM->Post(); }).isEmpty());
  QCOMPARE(dm.tblM->State(), DataSetState::Edit);
  QCOMPARE(Stored(main, "ReadBk", kWhere, {"3A", "25031"}, {QStringLiteral("CHI_BK")}), stored);
  // Mended and saved.
  SetRow(dm, QStringLiteral("S03"), QStringLiteral("CHI_BK"), 15);
  dm.tblM->Post();
  QCOMPARE(Stored(main, "ReadBk", kWhere, {"3A", "25031"}, {QStringLiteral("CHI_BK")}),
           (QStringList{"1:S01:7", "2:S02:0", "3:S03:15"}));
}

// Another user saved the sheet after it was loaded: this save is refused and changes nothing.
void tst_kdReadDm::saveOverAChangedSheetRefused() {
  READ_SCHOOL(school, "readstale.fdb");
  TdmRead dm(main);
  NewSheet(dm, QStringLiteral("3A"));
  dm.tblM->Post();
  QVERIFY(Open(dm, {"3A", "25031"}));
  dm.tblM->Edit();
  SetRow(dm, QStringLiteral("S01"), QStringLiteral("MAL_BK"), 4);
  Exec(main, QStringLiteral("UPDATE ReadBk SET Mal_Bk = 9 WHERE StuID = 'S02'"));
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), TdmBatchDoc::DocChangedMessage());
  QCOMPARE(Stored(main, "ReadBk", kWhere, {"3A", "25031"}, {QStringLiteral("MAL_BK")}),
           (QStringList{"1:S01:0", "2:S02:9", "3:S03:0"}));
  dm.tblM->Cancel();
  // A delete over the changed sheet is refused the same way.
  TdmRead other(main);
  QVERIFY(Open(other, {"3A", "25031"}));
  Exec(main, QStringLiteral("UPDATE ReadBk SET Mal_Bk = 8 WHERE StuID = 'S02'"));
  QCOMPARE(Refusal([&] { other.tblM->Delete(); }), TdmBatchDoc::DocChangedMessage());
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM ReadBk")), 3);
}

// Two students on one seat: the second takes the number after the highest, and the sheet saves.
void tst_kdReadDm::twoStudentsOnOneSeat() {
  READ_SCHOOL(school, "readseat.fdb");
  Exec(main, QStringLiteral("UPDATE Student SET SeqNo = 2 WHERE Code = 'S03'"));
  TdmRead dm(main);
  NewSheet(dm, QStringLiteral("3A"));
  QCOMPARE(Rows(*dm.tblD), (QStringList{"1:S01", "2:S02", "3:S03"}));
  dm.tblM->Post();
  QCOMPARE(Stored(main, "ReadBk", kWhere, {"3A", "25031"}), (QStringList{"1:S01", "2:S02", "3:S03"}));
}

// Under the class-level switch: the list holds the sheets of the form and reading teacher's
// classes; edit and delete need the "NILAM" right.
void tst_kdReadDm::rightsAndTeacherList() {
  READ_SCHOOL(school, "readrights.fdb");
  Exec(main, QStringLiteral("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID) VALUES ('3A', '25031', 1, 'S01')"));
  Exec(main, QStringLiteral("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID) VALUES ('3B', '25031', 1, 'S11')"));
  Exec(main, QStringLiteral("UPDATE SysConfig SET SecuChk = 1"));
  const QString denied = QStringLiteral("You have no right to add/edit/delete.");
  for (const char* user : {"T01", "T02"}) {
    Login(main, QLatin1String(user), false);
    TdmRead dm(main);
    QCOMPARE(dm.sqlLookup->RecordCount(), 1);
    QCOMPARE(dm.tblM->FieldValue(QStringLiteral("Class")).toString(), QStringLiteral("3A"));
    dm.tblM->Edit();
    dm.tblM->Cancel();
  }
  Login(main, QStringLiteral("T03"), false);
  TdmRead dm(main);
  QCOMPARE(dm.sqlLookup->RecordCount(), 1);
  // The reading teacher of 3A may not change 3B's sheet: shown through the supervisor's list.
  Login(main, QStringLiteral("T02"), false);
  TdmRead mine(main);
  mine.SetListSQL(QStringLiteral("SELECT Distinct CLASS,YyMmW FROM ReadBk WHERE Class='3B'"));
  mine.RetrieveDocument();
  QCOMPARE(Refusal([&] { mine.tblM->Edit(); }), denied);
  QCOMPARE(Refusal([&] { mine.tblM->Delete(); }), denied);
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM ReadBk WHERE Class='3B'")), 1);
}

// "By Page#" for a standard counting pages, else "By Book#".
void tst_kdReadDm::countingUnit() {
  READ_SCHOOL(school, "readunit.fdb");
  Exec(main, QStringLiteral("DELETE FROM NilamDef"));
  Exec(main, QStringLiteral("INSERT INTO NilamDef (Standard, CntPage, PageTot) VALUES ('3', 1, 50)"));
  Exec(main, QStringLiteral("INSERT INTO NilamDef (Standard, CntPage, PageTot) VALUES ('4', 0, 0)"));
  QCOMPARE(TReadingSheet::CountingUnit(*main.db, QStringLiteral("3A")), QStringLiteral("By Page#"));
  QCOMPARE(TReadingSheet::CountingUnit(*main.db, QStringLiteral("4A")), QStringLiteral("By Book#"));
  QCOMPARE(TReadingSheet::CountingUnit(*main.db, QStringLiteral("5A")), QStringLiteral("By Book#"));
}

QV_REGISTER_TEST(tst_kdReadDm)
#include "tst_kdReadDm.moc"
