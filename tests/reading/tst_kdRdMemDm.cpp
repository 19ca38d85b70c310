// The reader sessions on real school databases: a new document lists the teacher's readers with
// the activity's marks and no session, stores only the rows with sessions, and lists the others
// again after the highest stored number; a reader with a row of that date and activity under
// another teacher is passed over; the key checks; a failed save leaves the stored rows as they
// were.
#include <QTest>

#include "reading/kdRdMemDm.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/TestRegistry.h"

using namespace readtest;

namespace {
const QString kWhere = QStringLiteral("TchID=? AND Doc_Date=? AND Activity=?");
const QDate kDay(2025, 3, 31);

// Teachers T01 and T03; activities "01" (5 marks) and "02" (3 marks); T01 mentors R1..R8 (R8
// has left the school), T03 mentors R1.
void AddReaders(TdmMain& main) {
  for (const char* t : {"Teacher", "Mentor", "ReadRk", "Activity"}) Exec(main, QStringLiteral("DELETE FROM ") + QLatin1String(t));
  Exec(main, QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES ('T01', 'Rahman', 'Lah')"));
  Exec(main, QStringLiteral("INSERT INTO Teacher (Code, Name) VALUES ('T03', 'Siti')"));
  Exec(main, QStringLiteral("INSERT INTO Activity (Code, Description, Marks) VALUES ('01', 'Bercerita', 5)"));
  Exec(main, QStringLiteral("INSERT INTO Activity (Code, Description, Marks) VALUES ('02', 'Bicara', 3)"));
  const QString stu = QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES (?,?,?,?,?,?)");
  for (int i = 1; i <= 8; ++i) {
    const QString code = QStringLiteral("R%1").arg(i);
    Exec(main, stu, {code, QStringLiteral("Reader %1").arg(i), i <= 4 ? "3A" : "3B", "M", 10 + i, i == 8 ? 2024 : 0});
    Exec(main, QStringLiteral("INSERT INTO Mentor (TchID, ItemNo, Class, StuID) VALUES ('T01', ?, '3A', ?)"), {i, code});
  }
  Exec(main, QStringLiteral("INSERT INTO Mentor (TchID, ItemNo, Class, StuID) VALUES ('T03', 1, '3A', 'R1')"));
}

void NewDocument(TdmRdMem& dm, const QString& teacher, const QString& activity) {
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("TchID")).SetValue(teacher);
  dm.tblM->FieldByName(QStringLiteral("Activity")).SetValue(activity);
  dm.RequireKey();
}

QStringList StoredRows(TdmMain& main, const QString& teacher, const QString& activity) {
  return Stored(main, QStringLiteral("ReadRk"), kWhere, {teacher, kDay, activity},
                {QStringLiteral("Class"), QStringLiteral("Listener"), QStringLiteral("NumSess")});
}
}  // namespace

class tst_kdRdMemDm : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void sessionsOfReaders();
  void keyChecks();
  void failedSaveKeepsStoredRows();
};

void tst_kdRdMemDm::sessionsOfReaders() {
  READ_SCHOOL(school, "rdmem.fdb");
  AddReaders(main);
  TdmRdMem dm(main);
  QVERIFY(dm.tblM->IsEmpty());
  QStringList lines;
  dm.OnProgress = [&](const TBatchProgress& p) {
    if (!p.Finished && p.Status.isEmpty()) lines << p.Line;
  };
  NewDocument(dm, QStringLiteral("T01"), QStringLiteral("01"));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("Doc_Date")).toDate(), kDay);
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("TchName")).toString(), QStringLiteral("Rahman"));
  dm.GenerateDetail();
  QCOMPARE(lines.last(), QStringLiteral("Generating record, Teacher ID: T01"));
  const QStringList cols{QStringLiteral("Class"), QStringLiteral("Listener"), QStringLiteral("NumSess")};
  QCOMPARE(Rows(*dm.tblD, cols),
           (QStringList{"1:R1:3A:5:0", "2:R2:3A:5:0", "3:R3:3A:5:0", "4:R4:3A:5:0", "5:R5:3B:5:0", "6:R6:3B:5:0",
                        "7:R7:3B:5:0", "8:R8:3B:5:0"}));
  SetRow(dm, QStringLiteral("R1"), QStringLiteral("NumSess"), 2);
  SetRow(dm, QStringLiteral("R4"), QStringLiteral("NumSess"), 1);
  SetRow(dm, QStringLiteral("R6"), QStringLiteral("NumSess"), 3);
  SetRow(dm, QStringLiteral("R6"), QStringLiteral("Listener"), 4);
  dm.tblM->Post();
  QCOMPARE(StoredRows(main, "T01", "01"), (QStringList{"1:R1:3A:5:2", "4:R4:3A:5:1", "6:R6:3B:4:3"}));

  // Re-generated later: the other five after the highest stored number; the reader who moved
  // shows his new class.
  Exec(main, QStringLiteral("UPDATE Student SET Class='3C' WHERE Code='R4'"));
  QVERIFY(Open(dm, {"T01", kDay, "01"}));
  QCOMPARE(Rows(*dm.tblD, cols), (QStringList{"1:R1:3A:5:2", "4:R4:3C:5:1", "6:R6:3B:4:3"}));
  dm.tblM->Edit();
  dm.GenerateDetail();
  QCOMPARE(Rows(*dm.tblD, cols),
           (QStringList{"1:R1:3A:5:2", "4:R4:3C:5:1", "6:R6:3B:4:3", "7:R2:3A:5:0", "8:R3:3A:5:0", "9:R5:3B:5:0",
                        "10:R7:3B:5:0", "11:R8:3B:5:0"}));
  SetRow(dm, QStringLiteral("R8"), QStringLiteral("NumSess"), 1);
  dm.tblM->Post();
  QCOMPARE(StoredRows(main, "T01", "01"),
           (QStringList{"1:R1:3A:5:2", "4:R4:3C:5:1", "6:R6:3B:4:3", "11:R8:3B:5:1"}));

  // T03's reader R1 has a row of that date and activity under T01: nothing to list.
  NewDocument(dm, QStringLiteral("T03"), QStringLiteral("01"));
  dm.GenerateDetail();
  QCOMPARE(dm.tblD->RecordCount(), 0);
  dm.tblM->Cancel();
  // Another activity: R1 listed with its marks; without sessions nothing is stored.
  NewDocument(dm, QStringLiteral("T03"), QStringLiteral("02"));
  dm.GenerateDetail();
  QCOMPARE(Rows(*dm.tblD, cols), QStringList{"1:R1:3A:3:0"});
  // A reader typed by hand starts without sessions.
  dm.tblD->Append();
  dm.tblD->FieldByName(QStringLiteral("StuID")).SetValue(QStringLiteral("S11"));
  dm.tblD->Post();
  QCOMPARE(Rows(*dm.tblD, cols), (QStringList{"1:R1:3A:3:0", "2:S11:3B::0"}));
  dm.tblM->Post();
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM ReadRk WHERE TchID='T03'")), 0);

  QVERIFY(Open(dm, {"T01", kDay, "01"}));
  dm.tblM->Delete();
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM ReadRk")), 0);
  QVERIFY2(school.msgs->Texts.isEmpty(), qPrintable(school.msgs->Texts.join(u'|')));
}

void tst_kdRdMemDm::keyChecks() {
  READ_SCHOOL(school, "rdmemkey.fdb");
  AddReaders(main);
  Exec(main, QStringLiteral("INSERT INTO ReadRk (TchID, Doc_Date, Activity, ItemNo, Class, StuID, Listener, NumSess) "
                            "VALUES ('T01', ?, '02', 1, '3A', 'R1', 3, 1)"),
       {kDay});
  TdmRdMem dm(main);
  dm.tblM->Insert();
  QCOMPARE(Refusal([&] { dm.RequireKey(); }), QStringLiteral("Teacher ID, Date, Activity must have value ! "));
  dm.tblM->FieldByName(QStringLiteral("TchID")).SetValue(QStringLiteral("T01"));
  QCOMPARE(Refusal([&] { dm.tblM->FieldByName(QStringLiteral("Activity")).SetValue(QStringLiteral("99")); }),
           QStringLiteral("Code 99 Not Found !"));
  QVERIFY(dm.KeyIncomplete());
  dm.tblM->FieldByName(QStringLiteral("Activity")).SetValue(QStringLiteral("02"));
  QVERIFY(dm.KeyFound());
  QCOMPARE(Refusal([&] { dm.SetKeyExists(dm.KeyFound()); }), QStringLiteral("Record already exists ! "));
  dm.SetKeyExists(false);
  // Another date is free.
  dm.tblM->FieldByName(QStringLiteral("Doc_Date")).SetValue(kDay.addDays(1));
  QVERIFY(!dm.KeyFound());
  dm.tblM->Cancel();
}

// Two rows given one number: the save fails on the table's key and the stored document stays
// as it was (its delete is undone with the inserts).
void tst_kdRdMemDm::failedSaveKeepsStoredRows() {
  READ_SCHOOL(school, "rdmemfail.fdb");
  AddReaders(main);
  TdmRdMem dm(main);
  NewDocument(dm, QStringLiteral("T01"), QStringLiteral("01"));
  dm.GenerateDetail();
  SetRow(dm, QStringLiteral("R1"), QStringLiteral("NumSess"), 1);
  SetRow(dm, QStringLiteral("R2"), QStringLiteral("NumSess"), 1);
  dm.tblM->Post();
  QVERIFY(Open(dm, {"T01", kDay, "01"}));
  dm.tblM->Edit();
  SetRow(dm, QStringLiteral("R2"), QStringLiteral("ItemNo"), 1);
  SetRow(dm, QStringLiteral("R1"), QStringLiteral("NumSess"), 4);
  QVERIFY(!Refusal([&] { dm.tblM->Post(); }).isEmpty());
  QCOMPARE(dm.tblM->State(), DataSetState::Edit);
  QCOMPARE(StoredRows(main, "T01", "01"), (QStringList{"1:R1:3A:5:1", "2:R2:3A:5:1"}));
}

QV_REGISTER_TEST(tst_kdRdMemDm)
#include "tst_kdRdMemDm.moc"
