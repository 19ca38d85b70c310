// The mentors' lists on real school databases: the books a student counts (pages, history,
// library loans up to the last hour of the year, the year's fifth December week); the list
// filled from the teacher's own class with the qualifying students who stand in no list, numbered
// after the list's highest; the present class of every row; the key and the list's refusals.
#include <QDateTime>
#include <QTest>

#include "framework/kvReadFuc.h"
#include "reading/kdMentorDm.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/TestRegistry.h"

using namespace readtest;

namespace {
void AddTeachers(TdmMain& main) {
  Exec(main, QStringLiteral("DELETE FROM Teacher"));
  Exec(main, QStringLiteral("DELETE FROM Mentor"));
  const QString ins = QStringLiteral("INSERT INTO Teacher (Code, Name, CName) VALUES (?,?,?)");
  Exec(main, ins, {"T01", "Rahman", "Lah"});
  Exec(main, ins, {"T03", "Siti", ""});
  Exec(main, ins, {"T09", "Wong", "Huang"});
  Exec(main, ins, {"T05", "Lim", ""});
  Exec(main, QStringLiteral("INSERT INTO Teacher (Code, Name, QDate) VALUES ('T08', 'Quit', ?)"), {QDate(2024, 1, 1)});
}

void Settings(TdmMain& main, int qlfyMem, int cntPage, int pageTot, int impLib) {
  Exec(main, QStringLiteral("DELETE FROM NilamDef"));
  Exec(main, QStringLiteral("INSERT INTO NilamDef (Standard, QlfyMem, CntPage, PageTot, ImpLib) VALUES ('3',?,?,?,?)"),
       {qlfyMem, cntPage, pageTot, impLib});
}

void Read(TdmMain& main, const QString& stu, const QString& period, int malay, int item = 1) {
  Exec(main, QStringLiteral("INSERT INTO ReadBk (Class, YyMmW, ItemNo, StuID, Mal_Bk, Ing_Bk, Chi_Bk, Oth_Bk) "
                            "VALUES ('3A', ?, ?, ?, ?, 0, 0, 0)"),
       {period, item, stu, malay});
}

void Lend(TdmMain& main, const QString& stu, const QString& book, const QDateTime& out, const QString& type = QStringLiteral("S")) {
  Exec(main, QStringLiteral("INSERT INTO BkTrx (StuID, BookID, DateOut, TrxType) VALUES (?,?,?,?)"), {stu, book, out, type});
}

void NewList(TdmMentor& dm, const QString& teacher) {
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("TchID")).SetValue(teacher);
  dm.RequireKey();
}

QStringList StoredList(TdmMain& main, const QString& teacher) {
  return Stored(main, QStringLiteral("Mentor"), QStringLiteral("TchID=?"), {teacher}, {QStringLiteral("Class")});
}
}  // namespace

class tst_kdMentorDm : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void books_data();
  void books();
  void ownClassGeneration();
  void handTypedList();
};

void tst_kdMentorDm::books_data() {
  QTest::addColumn<QList<int>>("settings");  // CntPage, PageTot, ImpLib
  QTest::addColumn<QStringList>("weeks");     // "period:Malay books"
  QTest::addColumn<int>("history");
  QTest::addColumn<QList<QDateTime>>("loans");
  QTest::addColumn<int>("expected");
  const QList<QDateTime> none;
  QTest::newRow("weeks of the year and before") << QList<int>{0, 0, 0} << QStringList{"25031:3", "24115:2"} << 0 << none << 5;
  QTest::newRow("December's fifth week counts") << QList<int>{0, 0, 0} << QStringList{"25125:2"} << 0 << none << 2;
  QTest::newRow("next year's weeks do not") << QList<int>{0, 0, 0} << QStringList{"26011:4"} << 0 << none << 0;
  QTest::newRow("pages, history undivided") << QList<int>{1, 100, 0} << QStringList{"25031:250"} << 3 << none << 5;
  QTest::newRow("loan on the last afternoon")
      << QList<int>{0, 0, 1} << QStringList{} << 0 << QList<QDateTime>{QDateTime(QDate(2025, 12, 31), QTime(15, 0))} << 1;
  QTest::newRow("loan of the next year")
      << QList<int>{0, 0, 1} << QStringList{} << 0 << QList<QDateTime>{QDateTime(QDate(2026, 1, 1), QTime(0, 0))} << 0;
  QTest::newRow("loans off") << QList<int>{0, 0, 0} << QStringList{} << 0
                             << QList<QDateTime>{QDateTime(QDate(2025, 3, 15), QTime(9, 0))} << 0;
  QTest::newRow("loans in pages")
      << QList<int>{1, 100, 1} << QStringList{} << 0
      << QList<QDateTime>{QDateTime(QDate(2025, 3, 15), QTime(9, 0)), QDateTime(QDate(2001, 2, 1), QTime(9, 0))} << 3;
}

void tst_kdMentorDm::books() {
  QFETCH(QList<int>, settings);
  QFETCH(QStringList, weeks);
  QFETCH(int, history);
  QFETCH(QList<QDateTime>, loans);
  QFETCH(int, expected);
  READ_SCHOOL(school, "mentorbooks.fdb");
  Exec(main, QStringLiteral("DELETE FROM ReadBkH"));
  Exec(main, QStringLiteral("DELETE FROM BkTrx"));
  Exec(main, QStringLiteral("DELETE FROM Book"));
  int item = 0;
  for (const QString& w : weeks) Read(main, QStringLiteral("S01"), w.section(u':', 0, 0), w.section(u':', 1).toInt(), ++item);
  Read(main, QStringLiteral("S02"), QStringLiteral("25031"), 9, ++item);  // another student's
  if (history)
    Exec(main, QStringLiteral("INSERT INTO ReadBkH (StuID, RdYear, Class, Mal_Bk, Chi_Bk) VALUES ('S01', 2024, '2A', ?, 0)"),
         {history});
  int n = 0;
  for (const QDateTime& out : loans) {
    const QString book = QStringLiteral("B%1").arg(++n);
    Exec(main, QStringLiteral("INSERT INTO Book (Code, Language, PageNo) VALUES (?, 'M', 150)"), {book});
    Lend(main, QStringLiteral("S01"), book, out);
    Lend(main, QStringLiteral("S01"), book, out.addSecs(60), QStringLiteral("T"));  // not a student's loan
  }
  const TReadingSettings s{settings[0], settings[1], settings[2]};
  QCOMPARE(MentorBooks(*main.db, QStringLiteral("S01"), s, 2025), expected);
}

// QlfyMem 5: five books are not enough, six are; a student in another teacher's list is never
// taken; the new rows follow the list's highest number; nothing without the box ticked or
// without a form class.
void tst_kdMentorDm::ownClassGeneration() {
  READ_SCHOOL(school, "mentorgen.fdb");
  AddTeachers(main);
  Settings(main, 5, 0, 0, 0);
  Exec(main, QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES ('S07', 'Hui', '3A', 'F', 7, 0)"));
  Read(main, QStringLiteral("S01"), QStringLiteral("25031"), 5, 1);
  Read(main, QStringLiteral("S02"), QStringLiteral("25031"), 6, 2);
  Read(main, QStringLiteral("S03"), QStringLiteral("25031"), 7, 3);
  Read(main, QStringLiteral("S07"), QStringLiteral("25125"), 8, 4);
  Exec(main, QStringLiteral("INSERT INTO Mentor (TchID, ItemNo, Class, StuID) VALUES ('T09', 1, '3A', 'S03')"));
  // T01's list of three: S11 stored with his class of an earlier year.
  const QString row = QStringLiteral("INSERT INTO Mentor (TchID, ItemNo, Class, StuID) VALUES ('T01', ?, ?, ?)");
  Exec(main, row, {1, "2B", "S11"});
  Exec(main, row, {2, "3A", "S04"});
  Exec(main, row, {3, "3A", "S05"});

  TdmMentor dm(main);
  QVERIFY(Open(dm, {"T01"}));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("TchName")).toString(), QStringLiteral("Rahman"));
  QCOMPARE(Rows(*dm.tblD, {QStringLiteral("Class")}), (QStringList{"1:S11:3B", "2:S04:3A", "3:S05:3A"}));
  dm.tblM->Edit();
  dm.GenerateDetail();  // not asked for
  QCOMPARE(dm.tblD->RecordCount(), 3);
  QStringList lines;
  dm.OnProgress = [&](const TBatchProgress& p) {
    if (!p.Finished && p.Status.isEmpty()) lines << p.Line;
  };
  dm.GenerateOwnClass = true;
  dm.GenerateDetail();
  QCOMPARE(lines.value(0), QStringLiteral("Generating record, Class: 3A"));
  QCOMPARE(Rows(*dm.tblD, {QStringLiteral("Class")}),
           (QStringList{"1:S11:3B", "2:S04:3A", "3:S05:3A", "4:S02:3A", "5:S07:3A"}));
  dm.tblM->Post();
  QCOMPARE(StoredList(main, "T01"), (QStringList{"1:S11:3B", "2:S04:3A", "3:S05:3A", "4:S02:3A", "5:S07:3A"}));
  QCOMPARE(lines.last(), QStringLiteral("Posting record, Teacher ID: T01"));

  // Generated again: everyone qualifying is in a list now.
  QVERIFY(Open(dm, {"T01"}));
  dm.tblM->Edit();
  dm.GenerateDetail();
  QCOMPARE(dm.tblD->RecordCount(), 5);
  dm.tblM->Cancel();

  // T09 has a list already; T05 is form teacher of no class: his new list stays empty, without
  // a message.
  dm.GenerateOwnClass = true;
  NewList(dm, QStringLiteral("T09"));
  QVERIFY(dm.KeyFound());
  dm.tblM->Cancel();
  NewList(dm, QStringLiteral("T05"));
  QVERIFY(!dm.KeyFound());
  dm.GenerateDetail();
  QCOMPARE(dm.tblD->RecordCount(), 0);
  dm.tblM->Cancel();
  NewList(dm, QStringLiteral("T03"));  // 3B: Farid read nothing
  dm.GenerateDetail();
  QCOMPARE(dm.tblD->RecordCount(), 0);
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), QStringLiteral("<abort>"));
  dm.tblM->Cancel();
  QVERIFY2(school.msgs->Texts == QStringList{"Nothing to post !"}, qPrintable(school.msgs->Texts.join(u'|')));
}

// A list typed by hand: the key checks, the student's present class and names, a student
// listed twice, the next number, the delete.
void tst_kdMentorDm::handTypedList() {
  READ_SCHOOL(school, "mentorhand.fdb");
  AddTeachers(main);
  TdmMentor dm(main);
  QVERIFY(dm.tblM->IsEmpty());
  dm.tblM->Insert();
  QCOMPARE(Refusal([&] { dm.RequireKey(); }), QStringLiteral("Teacher ID must have value ! "));
  QCOMPARE(Refusal([&] { dm.tblM->FieldByName(QStringLiteral("TchID")).SetValue(QStringLiteral("T77")); }),
           QStringLiteral("Teacher ID T77 Not Found !"));
  QCOMPARE(Refusal([&] { dm.tblM->FieldByName(QStringLiteral("TchID")).SetValue(QStringLiteral("T08")); }),
           QStringLiteral("Teacher ID T08 Not Found !"));
  dm.tblM->FieldByName(QStringLiteral("TchID")).SetValue(QStringLiteral("T03"));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("TchName")).toString(), QStringLiteral("Siti"));
  for (const char* stu : {"S11", "S02"}) {
    dm.tblD->Append();
    dm.tblD->FieldByName(QStringLiteral("StuID")).SetValue(QLatin1String(stu));
    dm.tblD->Post();
  }
  QCOMPARE(Rows(*dm.tblD, {QStringLiteral("Class"), QStringLiteral("StuName")}),
           (QStringList{"1:S11:3B:Farid", "2:S02:3A:Bala"}));
  dm.tblD->Append();
  dm.tblD->FieldByName(QStringLiteral("StuID")).SetValue(QStringLiteral("S02"));
  QCOMPARE(Refusal([&] { dm.tblD->Post(); }), QStringLiteral("<abort>"));
  dm.tblD->Cancel();
  QCOMPARE(school.msgs->Texts.value(0), QStringLiteral("Record Already Entered !"));
  dm.tblM->Post();
  QCOMPARE(StoredList(main, "T03"), (QStringList{"1:S11:3B", "2:S02:3A"}));

  // The student moved: the list shows and saves his new class.
  Exec(main, QStringLiteral("UPDATE Student SET Class='3B' WHERE Code='S02'"));
  QVERIFY(Open(dm, {"T03"}));
  dm.tblM->Edit();
  dm.tblD->Append();
  dm.tblD->FieldByName(QStringLiteral("StuID")).SetValue(QStringLiteral("S01"));
  dm.tblD->Post();
  dm.tblM->Post();
  QCOMPARE(StoredList(main, "T03"), (QStringList{"1:S11:3B", "2:S02:3B", "3:S01:3A"}));
  QVERIFY(Open(dm, {"T03"}));
  dm.tblM->Delete();
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM Mentor")), 0);
}

QV_REGISTER_TEST(tst_kdMentorDm)
#include "tst_kdMentorDm.moc"
