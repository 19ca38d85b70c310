// The head-count sheet on real school databases: a new sheet lists the class by seat with each
// student's starting mark, increase and target; students who join are added on regeneration and
// every line renumbered; duplicate seats still save; a failed save stores nothing; the range of
// typed marks; the key messages; the teacher's list with a quote in his code.
#include <QSqlQuery>
#include <QTest>

#include "headcount/kdHCountDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "tests/headcount/HCountSchool.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace hctest;

namespace {
void NewSheet(TdmHCount& dm, const QString& cls, const QString& subject) {
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(cls);
  dm.tblM->FieldByName(QStringLiteral("Subject")).SetValue(subject);
  dm.GenerateDetail();
}

bool Open(TdmHCount& dm, const QString& cls, const QString& subject) {
  dm.sqlLookup->Refresh();
  for (dm.sqlLookup->First(); !dm.sqlLookup->Eof(); dm.sqlLookup->Next())
    if (dm.sqlLookup->FieldValue(QStringLiteral("Class")).toString() == cls &&
        dm.sqlLookup->FieldValue(QStringLiteral("Subject")).toString() == subject) {
      dm.RetrieveDocument();
      return true;
    }
  return false;
}

// "ItemNo:StuID:TOV/Increase/ETR" of the lines in memory, in line order.
QStringList Lines(Dataset& d) {
  QStringList out;
  for (d.First(); !d.Eof(); d.Next())
    out << QStringLiteral("%1:%2:%3/%4/%5")
               .arg(d.FieldByName(QStringLiteral("ItemNo")).AsInteger())
               .arg(d.FieldByName(QStringLiteral("StuID")).AsString())
               .arg(d.FieldByName(QStringLiteral("TOV")).AsFloat())
               .arg(d.FieldByName(QStringLiteral("Increase")).AsInteger())
               .arg(d.FieldByName(QStringLiteral("ETR")).AsFloat());
  return out;
}
QStringList Stored(TdmMain& main, const QString& cls, const QString& subject) {
  QStringList out;
  QSqlQuery q = main.db->Execute(QStringLiteral("SELECT ItemNo, StuID, TOV, Increase, ETR FROM HeadCntD WHERE Class=? AND "
                                                "Subject=? AND TestYear=2016 ORDER BY ItemNo"),
                                 {cls, subject});
  while (q.next())
    out << QStringLiteral("%1:%2:%3/%4/%5")
               .arg(q.value(0).toInt())
               .arg(q.value(1).toString())
               .arg(q.value(2).toDouble())
               .arg(q.value(3).toInt())
               .arg(q.value(4).toDouble());
  return out;
}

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

void SetLine(TdmHCount& dm, const QString& stu, const QString& field, const QVariant& value) {
  QVERIFY(dm.tblD->Locate(QStringLiteral("StuID"), stu));
  dm.tblD->Edit();
  dm.tblD->FieldByName(field).SetValue(value);
  dm.tblD->Post();
}
}  // namespace

#define HC_SCHOOL(var, students)                                                                    \
  qvtest::School var(qvtest::School::RecordMessages);                                               \
  QVERIFY2(var.Create(QStringLiteral("hcdm.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));    \
  AddSchoolYear(*var.main, students);                                                               \
  Login(*var.main, QStringLiteral("SUP"), true);                                                    \
  TdmMain& main = *var.main

class tst_kdHCountDm : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void generateAndRegenerate_data() { qvtest::AddDbModes(); }
  void generateAndRegenerate();
  void noTargetAndUnmappedSubjects();
  void duplicateSeatsSave();
  void failedSaveStoresNothing();
  void markRange_data();
  void markRange();
  void keyMessages();
  void missingSettingsNamed();
  void teacherListWithQuote();
};

// 30 students give 30 lines by seat with TOV from test 2, the increase 10 % rounded up and the
// target; the save stores them. Two who join later are added on regeneration, every line takes
// its student's seat again, and the marks typed stay.
void tst_kdHCountDm::generateAndRegenerate() {
  QV_TEST_SCHOOL(school);
  qvtest::MessageRecorder msgs;
  TdmMain& main = *school.main;
  AddSchoolYear(main, 30);
  Login(main, QStringLiteral("SUP"), true);
  TdmHCount dm(main);
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("MATH"));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("TestYear")).toInt(), 2016);
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("SubjName")).toString(), QStringLiteral("Matematik"));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("ClassDesc")).toString(), QStringLiteral("Empat Amanah"));
  const QStringList lines = Lines(*dm.tblD);
  QCOMPARE(lines.size(), 30);
  QCOMPARE(lines.first(), QStringLiteral("1:S01:41/5/46"));  // 4.1 up to 5
  QCOMPARE(lines.at(14), QStringLiteral("15:S15:55/6/61"));  // 5.5 up to 6
  QCOMPARE(lines.last(), QStringLiteral("30:S30:70/7/77"));
  dm.tblM->Post();
  QCOMPARE(Stored(main, "4A", "MATH"), lines);

  AddStudent(main, QStringLiteral("S31"), QStringLiteral("4A"), 31);
  AddStudent(main, QStringLiteral("S32"), QStringLiteral("4A"), 32);
  Exec(main, QStringLiteral("UPDATE Student SET SeqNo = 33 WHERE Code = 'S01'"));
  QVERIFY(Open(dm, "4A", "MATH"));
  dm.tblM->Edit();
  SetLine(dm, QStringLiteral("S02"), QStringLiteral("ETR"), 90);
  dm.GenerateDetail();
  QStringList after = Lines(*dm.tblD);
  QCOMPARE(after.size(), 32);
  QCOMPARE(after.at(0), QStringLiteral("2:S02:42/5/90"));
  QCOMPARE(after.at(29), QStringLiteral("31:S31:-1/0/0"));  // no mark of test 2
  QCOMPARE(after.at(30), QStringLiteral("32:S32:-1/0/0"));
  QCOMPARE(after.at(31), QStringLiteral("33:S01:41/5/46"));
  dm.tblM->Post();
  QCOMPARE(Stored(main, "4A", "MATH"), after);
}

// AGAMA gets TOV -1 and no target; a subject no paper maps to gets no increase, its target the
// starting mark.
void tst_kdHCountDm::noTargetAndUnmappedSubjects() {
  HC_SCHOOL(school, 2);
  AddMark(main, QStringLiteral("S01"), QStringLiteral("4A"), QStringLiteral("SAINS"), 2, 72.5);
  TdmHCount dm(main);
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("AGAMA"));
  QCOMPARE(Lines(*dm.tblD), (QStringList{"1:S01:-1/0/0", "2:S02:-1/0/0"}));
  QVERIFY(dm.tblD->FieldByName(QStringLiteral("ETR")).IsNull());
  dm.tblM->Cancel();
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("SAINS"));
  QCOMPARE(Lines(*dm.tblD), (QStringList{"1:S01:72.5/0/72.5", "2:S02:-1/0/0"}));
}

// Two students on one seat: the second takes the number after the highest, and the sheet saves.
void tst_kdHCountDm::duplicateSeatsSave() {
  HC_SCHOOL(school, 3);
  AddStudent(main, QStringLiteral("S09"), QStringLiteral("4A"), 2);
  TdmHCount dm(main);
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("MATH"));
  QStringList numbers;
  for (const QString& l : Lines(*dm.tblD)) numbers << l.section(u':', 0, 1);
  QCOMPARE(numbers, (QStringList{"1:S01", "2:S02", "3:S03", "4:S09"}));
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), QString());
  QCOMPARE(Stored(main, "4A", "MATH").size(), 4);
}

// A line the database refuses rolls the whole save back; the sheet stays in insert.
void tst_kdHCountDm::failedSaveStoresNothing() {
  HC_SCHOOL(school, 3);
  Exec(main, QStringLiteral("CREATE EXCEPTION E_HC 'refused'"));
  Exec(main, QStringLiteral("CREATE TRIGGER T_HC FOR HeadCntD BEFORE INSERT AS BEGIN IF (NEW.StuID = 'S03') THEN EXCEPTION E_HC; END"));
  TdmHCount dm(main);
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("MATH"));
  QVERIFY(!Refusal([&] { dm.tblM->Post(); }).isEmpty());
  QVERIFY(dm.tblM->IsEditing());
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCnt")), 0);
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCntD")), 0);
  // An empty sheet is refused before anything is written.
  dm.tblM->Cancel();
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4B"));
  dm.tblM->FieldByName(QStringLiteral("Subject")).SetValue(QStringLiteral("MATH"));
  QVERIFY(!Refusal([&] { dm.tblM->Post(); }).isEmpty());
  QVERIFY(school.msgs->Texts.contains(QStringLiteral("Nothing to post !")));
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCnt")), 0);
}

void tst_kdHCountDm::markRange_data() {
  QTest::addColumn<QString>("subject");
  QTest::addColumn<double>("mark");
  QTest::addColumn<bool>("ok");
  QTest::newRow("100.5") << "MATH" << 100.5 << false;
  QTest::newRow("-2") << "MATH" << -2.0 << false;
  QTest::newRow("-1") << "MATH" << -1.0 << true;
  QTest::newRow("100") << "MATH" << 100.0 << true;
  QTest::newRow("HADIR 180") << "HADIR" << 180.0 << true;
}
void tst_kdHCountDm::markRange() {
  QFETCH(QString, subject);
  QFETCH(double, mark);
  QFETCH(bool, ok);
  QCOMPARE(Refusal([&] { TdmHCount::CheckMark(subject, mark); }), ok ? QString() : TdmHCount::RangeMessage());
  QCOMPARE(TdmHCount::RangeMessage(), QStringLiteral("Marks should be in the range from -1 to 100 only ! "));
}

// An incomplete key and a key already stored.
void tst_kdHCountDm::keyMessages() {
  HC_SCHOOL(school, 2);
  TdmHCount dm(main);
  NewSheet(dm, QStringLiteral("4A"), QStringLiteral("MATH"));
  dm.tblM->Post();
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4A"));
  QVERIFY(dm.KeyIncomplete());
  QCOMPARE(Refusal([&] { dm.RequireKey(); }), QStringLiteral("Class, Subject, Year must have value ! "));
  dm.tblM->FieldByName(QStringLiteral("Subject")).SetValue(QStringLiteral("MATH"));
  QVERIFY(dm.KeyFound());
  QCOMPARE(Refusal([&] { dm.SetKeyExists(dm.KeyFound()); }), QStringLiteral("Record already exists ! "));
  QVERIFY(!Refusal([&] { dm.tblM->Post(); }).isEmpty());
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCnt")), 1);
}

// A standard without head-count settings is refused by name; nothing is generated.
void tst_kdHCountDm::missingSettingsNamed() {
  HC_SCHOOL(school, 2);
  AddStudent(main, QStringLiteral("T01"), QStringLiteral("5A"), 1);
  TdmHCount dm(main);
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("5A"));
  dm.tblM->FieldByName(QStringLiteral("Subject")).SetValue(QStringLiteral("MATH"));
  QCOMPARE(Refusal([&] { dm.GenerateDetail(); }), TdmHCount::NoSettingsMessage(QStringLiteral("5")));
  QVERIFY(dm.tblD->IsEmpty());
}

// Under the class-level switch a teacher lists only his sheets; a quote in his code is a value,
// not SQL.
void tst_kdHCountDm::teacherListWithQuote() {
  HC_SCHOOL(school, 2);
  Exec(main, QStringLiteral("UPDATE SysConfig SET SecuChk = 1"));
  Exec(main, QStringLiteral("INSERT INTO HeadCnt (Class, Subject, TestYear) VALUES ('4A', 'MATH', 2016)"));
  Exec(main, QStringLiteral("INSERT INTO HeadCnt (Class, Subject, TestYear) VALUES ('4B', 'MATH', 2016)"));
  Login(main, QStringLiteral("O'NEIL"), false);
  TdmHCount dm(main);
  QCOMPARE(dm.sqlLookup->RecordCount(), 1);
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("Class")).toString(), QStringLiteral("4B"));
  Login(main, QStringLiteral("T03"), false);
  TdmHCount subjectTeacher(main);
  QCOMPARE(subjectTeacher.sqlLookup->RecordCount(), 1);
  QCOMPARE(subjectTeacher.tblM->FieldValue(QStringLiteral("Class")).toString(), QStringLiteral("4A"));
  subjectTeacher.OpenTeacherSubjects(QStringLiteral("4A"));
  QCOMPARE(subjectTeacher.sqlSubj->RecordCount(), 1);
}

QV_REGISTER_TEST(tst_kdHCountDm)
#include "tst_kdHCountDm.moc"
