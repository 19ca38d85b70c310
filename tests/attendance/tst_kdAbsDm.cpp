// The attendance register on real school databases: who is on a class's roll on a day (a
// transferred student under his first ID before the transfer, in the new class from it), the
// marks and the counted-absence rule, a register with everyone present, marks saved and changed
// back, a holiday refused, a key already stored, the class check of edit and delete, a save over
// a register changed meanwhile, quick attendance's add right and class checks, "Initial All
// Attendance", and the portal told only after the commit (a deletion's records read before the
// rows go).
#include <QSqlQuery>
#include <QTest>

#include "attendance/AbsRemote.h"
#include "attendance/kdAbsDm.h"
#include "framework/PortalExport.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "tests/attendance/AbsTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace abstest;

class TestAbsentDm : public QObject {
  Q_OBJECT
 private slots:
  void marks_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<bool>("late");
    QTest::newRow("present") << "1" << "Hadir" << false << false;
    QTest::newRow("absent") << "0" << "Tidak Hadir" << true << false;
    QTest::newRow("sick") << "S" << "Sakit" << true << false;
    QTest::newRow("leave") << "C" << "Cuti" << true << false;
    QTest::newRow("late") << "L" << "Lewat" << false << true;
    QTest::newRow("permission") << "K" << "Kebenaran" << false << false;
    QTest::newRow("reason") << "B" << "Bersebab" << true << false;
    QTest::newRow("school") << "W" << "Wakil Sekolah" << false << false;
    QTest::newRow("truant") << "P" << "Ponteng" << true << false;
  }
  void marks() {
    QFETCH(QString, code);
    QFETCH(QString, label);
    QFETCH(bool, counted);
    QFETCH(bool, late);
    QCOMPARE(AttendanceMarkLabel(code), label);
    QCOMPARE(IsCountedAbsence(code), counted);
    QCOMPARE(IsLateMark(code), late);
  }
  void marksInEditorOrder() {
    QStringList codes;
    for (const TAttendanceMark& m : AttendanceMarks()) codes << m.Code;
    QCOMPARE(codes.join(QString()), QStringLiteral("10SCLKBWP"));
  }

  // The roll of a class on a day: seat order; registered after the day, left on or before it, or
  // of a quit year: not on roll; the copy a transfer leaves in the old class lists the student
  // under his first ID before the transfer day, and the new class has him from that day.
  void roll_data() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("codes");
    QTest::newRow("old class before the transfer") << "4A" << QDate(2016, 2, 29) << "A01 A02 A03 A07";
    QTest::newRow("old class from the transfer") << "4A" << QDate(2016, 3, 1) << "A01 A02 A03";
    QTest::newRow("new class before the transfer") << "4B" << QDate(2016, 2, 29) << "B01";
    QTest::newRow("new class from the transfer") << "4B" << QDate(2016, 3, 1) << "B01 A07";
    QTest::newRow("before a leaver's quit date") << "4A" << QDate(2016, 1, 15) << "A01 A02 A03 A04 A07";
    QTest::newRow("on a leaver's quit date") << "4A" << QDate(2016, 2, 1) << "A01 A02 A03 A07";
    QTest::newRow("a late registration") << "4A" << QDate(2016, 3, 10) << "A01 A02 A03 A06";
    QTest::newRow("no class") << "" << QDate(2016, 3, 10) << "";
  }
  void roll() {
    QFETCH(QString, cls);
    QFETCH(QDate, day);
    QFETCH(QString, codes);
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main);
    QStringList got;
    for (const TBatchStudent& s : TdmAbsent::ClassRoll(*school.main->db, cls, day)) got << s.Code;
    QCOMPARE(got.join(u' '), codes);
  }

  // Everyone present: only the header is stored, and it loads with the whole roll present.
  void allPresentStoresOnlyTheHeader() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main);
    {
      auto dm = Make(*school.main);
      NewRegister(*dm, "4A", QDate(2016, 2, 29));
      QCOMPARE(Lines(*dm), QStringList({"1:A01:1", "2:A02:1", "3:A03:1", "5:A07:1"}));
      dm->tblM->Post();
    }
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM Absent WHERE Class='4A'"), 1);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM AbsentD"), 0);
    auto dm = Make(*school.main);
    QVERIFY(dm->LoadRegister("4A", QDate(2016, 2, 29)));
    QCOMPARE(Lines(*dm), QStringList({"1:A01:1", "2:A02:1", "3:A03:1", "5:A07:1"}));
    QVERIFY(dm->tblD->Locate(QStringLiteral("StuID"), QStringLiteral("A07")));
    QCOMPARE(dm->tblD->FieldByName(QStringLiteral("StuName")).AsString(), QStringLiteral("Gopal"));
    QCOMPARE(dm->tblM->FieldByName(QStringLiteral("ClassDesc")).AsString(), QStringLiteral("Empat Amanah"));
  }

  // Only marks other than present are stored, numbered by seat; a stored register loads with the
  // rest of the roll present; a mark changed back to present loses its stored line.
  void marksStoredAndChangedBack() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main);
    const QDate day(2016, 3, 2);
    {
      auto dm = Make(*school.main);
      NewRegister(*dm, "4A", day);
      SetMark(*dm, "A02", "S");
      SetMark(*dm, "A03", "L");
      dm->tblM->Post();
    }
    QCOMPARE(Stored(*school.main, "4A", day), QStringList({"2:A02:S", "3:A03:L"}));
    auto dm = Make(*school.main);
    QVERIFY(dm->LoadRegister("4A", day));
    QCOMPARE(Lines(*dm), QStringList({"1:A01:1", "2:A02:S", "3:A03:L"}));
    dm->tblM->Edit();
    SetMark(*dm, "A02", "1");
    dm->tblM->Post();
    QCOMPARE(Stored(*school.main, "4A", day), QStringList({"3:A03:L"}));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM Absent"), 1);
    // Deleting removes the header and its lines.
    dm->tblM->Delete();
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM Absent"), 0);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM AbsentD"), 0);
  }

  // A stored line of a pupil who is no longer a current student loads with number 0 and no name;
  // two such lines still save (the second one after the highest number).
  void formerStudentsLineNumberedZero() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main);
    const QDate day(2016, 3, 2);
    {
      auto dm = Make(*school.main);
      NewRegister(*dm, "4A", day);
      SetMark(*dm, "A02", "S");
      SetMark(*dm, "A03", "L");
      dm->tblM->Post();
    }
    Exec(*school.main, "UPDATE Student SET GYear=2016 WHERE Code IN ('A02', 'A03')");
    auto dm = Make(*school.main);
    QVERIFY(dm->LoadRegister("4A", day));
    QStringList lines = Lines(*dm);
    lines.sort();
    QCOMPARE(lines, QStringList({"0:A02:S", "0:A03:L", "1:A01:1"}));
    QVERIFY(dm->tblD->Locate(QStringLiteral("StuID"), QStringLiteral("A03")));
    QCOMPARE(dm->tblD->FieldByName(QStringLiteral("StuName")).AsString(), QString());
    dm->tblM->Edit();
    SetMark(*dm, "A01", "L");
    dm->tblM->Post();
    const QStringList stored = Stored(*school.main, "4A", day);
    QCOMPARE(stored.size(), 3);
    QVERIFY(stored.contains(QStringLiteral("1:A01:L")));
    QVERIFY(stored.contains(QStringLiteral("0:A02:S")) || stored.contains(QStringLiteral("0:A03:L")));
    QVERIFY(stored.contains(QStringLiteral("2:A02:S")) || stored.contains(QStringLiteral("2:A03:L")));
  }

  // A new register's date that is a holiday of the class's standard is refused, as typed and at
  // the save; another standard's holiday is a school day.
  void holidayRefused_data() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("holiday of standard 4") << "4A" << QDate(2016, 3, 7) << "Holiday's Date entered !";
    QTest::newRow("same holiday, other class of 4") << "4B" << QDate(2016, 3, 7) << "Holiday's Date entered !";
    QTest::newRow("holiday of standard 1 only") << "4A" << QDate(2016, 2, 8) << "";
    QTest::newRow("school day") << "4A" << QDate(2016, 3, 8) << "";
  }
  void holidayRefused() {
    QFETCH(QString, cls);
    QFETCH(QDate, day);
    QFETCH(QString, refusal);
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main);
    auto dm = Make(*school.main);
    dm->tblM->Insert();
    dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(cls);
    QCOMPARE(Refusal([&] { dm->tblM->FieldByName(QStringLiteral("AbsDate")).SetValue(day); }), refusal);
    if (refusal.isEmpty()) {
      dm->GenerateDetail();
      dm->tblM->Post();
      QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM Absent"), 1);
    }
  }

  // A class and date already stored: found as typed, and the save is refused.
  void keyAlreadyStored() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main);
    Exec(*school.main, "INSERT INTO Absent (Class, AbsDate) VALUES ('4A', ?)", {QDate(2016, 3, 2)});
    auto dm = Make(*school.main);
    NewRegister(*dm, "4A", QDate(2016, 3, 2));
    QVERIFY(dm->KeyFound());
    QCOMPARE(Refusal([&] { dm->tblM->Post(); }), QStringLiteral("Record already exists ! "));
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM Absent"), 1);
  }

  // Edit and delete need the class's own check: under the class-level switch only the form
  // teacher (or a supervisor) changes a stored register.
  void classCheckOnEditAndDelete_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("form teacher") << "T01" << false << true;
    QTest::newRow("other teacher") << "T02" << false << false;
    QTest::newRow("supervisor") << "ADMIN" << true << true;
  }
  void classCheckOnEditAndDelete() {
    QFETCH(QString, user);
    QFETCH(bool, supervisor);
    QFETCH(bool, allowed);
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main, {.secuChk = 1});
    Exec(*school.main, "INSERT INTO Absent (Class, AbsDate) VALUES ('4A', ?)", {QDate(2016, 3, 2)});
    Exec(*school.main, "INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES ('4A', ?, 1, 'A01', 'S')",
         {QDate(2016, 3, 2)});
    Login(*school.main, user, supervisor);
    // The module's list holds every register (another teacher's list would not offer it).
    TAbsentConfig config = Config(*school.main);
    config.SecuChk = 0;
    auto dm = Make(*school.main, config);
    QVERIFY(dm->LoadRegister("4A", QDate(2016, 3, 2)));
    const QString refusal = allowed ? QString() : QStringLiteral("You have no right to add/edit/delete.");
    QCOMPARE(Refusal([&] { dm->tblM->Edit(); }), refusal);
    if (dm->tblM->IsEditing()) dm->tblM->Cancel();
    QCOMPARE(Refusal([&] { dm->tblM->Delete(); }), refusal);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM Absent"), allowed ? 0 : 1);
  }

  // A teacher's register list holds only his form classes' registers under the switch.
  void teacherListsHisClasses() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main, {.secuChk = 1});
    for (const char* c : {"4A", "4B"})
      Exec(*school.main, "INSERT INTO Absent (Class, AbsDate) VALUES (?, ?)", {QString::fromLatin1(c), QDate(2016, 3, 2)});
    Login(*school.main, "T02", false);
    auto dm = Make(*school.main, Config(*school.main));
    QCOMPARE(dm->sqlLookup->RecordCount(), 1);
    QCOMPARE(dm->tblM->FieldByName(QStringLiteral("Class")).AsString(), QStringLiteral("4B"));
  }

  // A save over a register another user changed since it was loaded is refused; nothing is written.
  void staleSaveRefused() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main);
    const QDate day(2016, 3, 2);
    Exec(*school.main, "INSERT INTO Absent (Class, AbsDate) VALUES ('4A', ?)", {day});
    auto first = Make(*school.main);
    auto second = Make(*school.main);
    QVERIFY(first->LoadRegister("4A", day));
    QVERIFY(second->LoadRegister("4A", day));
    first->tblM->Edit();
    SetMark(*first, "A01", "S");
    first->tblM->Post();
    second->tblM->Edit();
    SetMark(*second, "A02", "C");
    QCOMPARE(Refusal([&] { second->tblM->Post(); }), TdmBatchDoc::DocChangedMessage());
    QCOMPARE(Stored(*school.main, "4A", day), QStringList({"1:A01:S"}));
  }

  // Two workstations (two connections; on the server, as in a school) mark the same register at
  // once: the first save is kept whole, the second is refused with the message that tells the
  // clerk what to do, and nothing of it is written: no update is lost unseen.
  void twoWorkstationsSaveTheSameRegister_data() { qvtest::AddDbModes(); }
  void twoWorkstationsSaveTheSameRegister() {
    QV_TEST_SCHOOL(school);
    AddSchool(*school.main);
    const QDate day(2016, 3, 2);
    Exec(*school.main, "INSERT INTO Absent (Class, AbsDate) VALUES ('4A', ?)", {day});
    TdmMain other;  // the second workstation, with a connection of its own
    school.db->Configure(*other.db);
    other.db->Connect();
    other.Session = school.main->Session;
    auto first = Make(*school.main);
    auto second = Make(other);
    QVERIFY(first->LoadRegister("4A", day));
    QVERIFY(second->LoadRegister("4A", day));
    first->tblM->Edit();
    second->tblM->Edit();
    SetMark(*first, "A01", "S");
    SetMark(*second, "A01", "C");
    SetMark(*second, "A02", "C");
    first->tblM->Post();
    QCOMPARE(Refusal([&] { second->tblM->Post(); }), TdmBatchDoc::DocChangedMessage());
    QCOMPARE(Stored(*school.main, "4A", day), QStringList({"1:A01:S"}));
  }

  // Quick attendance: a new register needs the add right of the attendance window's rights row
  // and the class's own check; a class CLASS lacks is refused as typed.
  void quickModeChecks_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("rights");  // -1: no rights row
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no rights row") << "T01" << -1 << "4A" << "You have no rights to add record !";
    QTest::newRow("edit right only") << "T01" << 2 << "4A" << "You have no rights to add record !";
    QTest::newRow("add right, own class") << "T01" << 1 << "4A" << "";
    QTest::newRow("add right, other class") << "T01" << 1 << "4B" << "You have no right to add/edit/delete.";
  }
  void quickModeChecks() {
    QFETCH(QString, user);
    QFETCH(int, rights);
    QFETCH(QString, cls);
    QFETCH(QString, refusal);
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main, {.secuChk = 1});
    if (rights >= 0)
      Exec(*school.main, "INSERT INTO UserRights (Code, FormName, Rights) VALUES (?, 'FRMABSENT', ?)", {user, rights});
    Login(*school.main, user, false);
    auto dm = Make(*school.main, Config(*school.main), nullptr, true);
    NewRegister(*dm, cls, QDate(2016, 3, 2));
    QCOMPARE(Refusal([&] { dm->tblM->Post(); }), refusal);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM Absent"), refusal.isEmpty() ? 1 : 0);
  }
  void quickModeUnknownClass() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main);
    auto dm = Make(*school.main, Config(*school.main), nullptr, true);
    dm->tblM->Insert();
    QCOMPARE(Refusal([&] { dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("9Z")); }),
             QStringLiteral("Code 9Z Not Found !"));
  }

  void initialFrom_data() {
    QTest::addColumn<QDate>("until");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("from");
    QTest::newRow("semester start") << QDate(2016, 3, 15) << QDate(2016, 1, 2) << QDate(2016, 1, 2);
    QTest::newRow("next year") << QDate(2017, 2, 1) << QDate(2016, 1, 2) << QDate(2017, 1, 1);
    QTest::newRow("no start") << QDate(2016, 3, 15) << QDate() << QDate(2016, 1, 1);
  }
  void initialFrom() {
    QFETCH(QDate, until);
    QFETCH(QDate, start);
    QFETCH(QDate, from);
    QCOMPARE(TdmAbsent::InitialFrom(until, start), from);
  }

  // Up to 15/03 from the first semester's start on 02/01: every open class gets a register on
  // every day that is no holiday of its standard; a register already stored stays; a second run
  // creates none and says so; an until date before the start creates nothing.
  void initialAllAttendance() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main, {.stDate1 = QDate(2016, 1, 2)});
    Exec(*school.main, "INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES ('4', ?, 'Cuti Sekolah')",
         {QDate(2016, 1, 2)});
    Exec(*school.main, "INSERT INTO Absent (Class, AbsDate) VALUES ('4A', ?)", {QDate(2016, 3, 2)});
    Exec(*school.main, "INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES ('4A', ?, 1, 'A01', 'S')",
         {QDate(2016, 3, 2)});
    Login(*school.main, "SUP", true);
    auto dm = Make(*school.main, Config(*school.main));
    // 74 days from 02/01 to 15/03/2016; standard 4 has two holidays in them, standard 1 one.
    QCOMPARE(dm->InitialAllAttendance(QDate(2016, 3, 15)), 72 + 72 + 73 - 1);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM Absent WHERE Class='4A'"), 72);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM Absent WHERE Class='4B'"), 72);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM Absent WHERE Class='1A'"), 73);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM Absent WHERE Class='5A'"), 0);  // closed
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM Absent a JOIN Holiday h ON h.HDate=a.AbsDate AND "
                                 "h.Standard=SUBSTRING(a.Class FROM 1 FOR 1)"), 0);
    QCOMPARE(Count(*school.main, "SELECT MIN(AbsDate) - CAST('2016-01-02' AS DATE) FROM Absent WHERE Class='1A'"), 0);
    QCOMPARE(Stored(*school.main, "4A", QDate(2016, 3, 2)), QStringList({"1:A01:S"}));
    QCOMPARE(dm->InitialAllAttendance(QDate(2016, 3, 15)), 0);
    QCOMPARE(TdmAbsent::InitialAllMessage(0), QStringLiteral("No new attendance register created."));
    QCOMPARE(TdmAbsent::InitialAllMessage(216), QStringLiteral("216 attendance registers created."));
    QCOMPARE(dm->InitialAllAttendance(QDate(2015, 12, 31)), 0);
  }
  // The semester break (06/02 to 14/02/2016 here, not entered as holidays) is no class's school
  // day: no register is made on it, nor can one be typed there.
  void initialAllSkipsTheBreak() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main, {.stDate1 = QDate(2016, 1, 2)});
    Exec(*school.main, "UPDATE SysConfig SET EnDate1 = ?, StDate2 = ?", {QDate(2016, 2, 5), QDate(2016, 2, 15)});
    Login(*school.main, "SUP", true);
    auto dm = Make(*school.main, Config(*school.main));
    // 50 days from 02/01 to 20/02, 9 of them the break (standard 1's holiday of 08/02 among them).
    QCOMPARE(dm->InitialAllAttendance(QDate(2016, 2, 20)), 41 * 3);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM Absent WHERE AbsDate > ? AND AbsDate < ?",
                   {QDate(2016, 2, 5), QDate(2016, 2, 15)}),
             0);
    dm->tblM->Insert();
    dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4B"));
    QCOMPARE(Refusal([&] { dm->tblM->FieldByName(QStringLiteral("AbsDate")).SetValue(QDate(2016, 2, 9)); }),
             QStringLiteral("Semester break's date entered ! The days from 06/02/2016 to 14/02/2016 lie between "
                            "semester 1 and semester 2: no class has a session then."));
    dm->tblM->Cancel();
  }
  void initialAllNeedsApprovalRight() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main);
    Exec(*school.main, "INSERT INTO UserRights (Code, FormName, Rights) VALUES ('T01', 'FRMABSENT', 15)");
    Login(*school.main, "T01", false);
    auto dm = Make(*school.main, Config(*school.main));
    QCOMPARE(Refusal([&] { dm->InitialAllAttendance(QDate(2016, 3, 15)); }),
             QStringLiteral("You have no right to add/edit/delete."));
    Exec(*school.main, "UPDATE UserRights SET Rights = 32 WHERE Code = 'T01'");
    QVERIFY(dm->InitialAllAttendance(QDate(2016, 1, 10)) > 0);
  }

  // The portal hears of a save after its commit, and of a deletion with the records read before
  // the rows went, sent after the deletion's commit; a save that fails tells it nothing; with
  // TESSARS off it is never called.
  void portalAfterCommit() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main, {.tesSars = 1});
    TdmMain& main = *school.main;
    QStringList told;
    SetAttendancePortalExport([&](const QString& cls, bool del, const QDate& day) -> TPortalUpload {
      // What the exporter reads now: the stored marks of the day.
      const int rows = Count(main, "SELECT COUNT(*) FROM AbsentD WHERE Class=? AND AbsDate=?", {cls, day});
      told << QStringLiteral("read %1 %2 %3 rows=%4 trx=%5")
                  .arg(cls, del ? "del" : "send", day.toString(Qt::ISODate))
                  .arg(rows)
                  .arg(main.db->InTransaction());
      return [&told, &main, cls, day] {
        told << QStringLiteral("upload headers=%1 trx=%2")
                    .arg(Count(main, "SELECT COUNT(*) FROM Absent WHERE Class=? AND AbsDate=?", {cls, day}))
                    .arg(main.db->InTransaction());
      };
    });
    auto reset = qScopeGuard([] { SetAttendancePortalExport({}); });
    const QDate day(2016, 3, 2);
    auto dm = Make(*school.main, Config(main));
    NewRegister(*dm, "4A", day);
    SetMark(*dm, "A01", "S");
    dm->tblM->Post();
    QCOMPARE(told, QStringList({"read 4A send 2016-03-02 rows=1 trx=0", "upload headers=1 trx=0"}));
    told.clear();
    dm->tblM->Delete();
    QCOMPARE(told, QStringList({"read 4A del 2016-03-02 rows=1 trx=1", "upload headers=0 trx=0"}));
    told.clear();
    // A save refused (the key stored meanwhile) tells nothing.
    NewRegister(*dm, "4A", day);
    Exec(main, "INSERT INTO Absent (Class, AbsDate) VALUES ('4A', ?)", {day});
    QVERIFY(!Refusal([&] { dm->tblM->Post(); }).isEmpty());
    QVERIFY(told.isEmpty());
    dm->tblM->Cancel();
    // Switched off: never called.
    Exec(main, "UPDATE SysConfig SET TESSARS = 0");
    auto off = Make(main, Config(main));
    NewRegister(*off, "4B", day);
    off->tblM->Post();
    QVERIFY(told.isEmpty());
  }

  // A portal upload that fails after the commit is reported as such; the register is stored.
  void portalFailureReportedAfterCommit() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddSchool(*school.main, {.tesSars = 1});
    SetAttendancePortalExport([](const QString&, bool, const QDate&) -> TPortalUpload {
      return [] { throw EQuorvelError(QStringLiteral("portal unreachable")); };
    });
    auto reset = qScopeGuard([] { SetAttendancePortalExport({}); });
    auto dm = Make(*school.main, Config(*school.main));
    NewRegister(*dm, "4A", QDate(2016, 3, 2));
    QCOMPARE(Refusal([&] { dm->tblM->Post(); }),
             QStringLiteral("The register is saved, but the portal was not updated: portal unreachable"));
    QCOMPARE(dm->tblM->State(), DataSetState::Browse);
    QCOMPARE(Count(*school.main, "SELECT COUNT(*) FROM Absent"), 1);
  }
};

QV_REGISTER_TEST(TestAbsentDm)
#include "tst_kdAbsDm.moc"
