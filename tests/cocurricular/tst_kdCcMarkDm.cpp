// The co-curricular mark sheet on real school databases: the sheet takes only the class's
// students of its type of group; marks are checked by their ranges (attendance by the standard's
// CcM110) as typed and on the save; commitment items given twice are refused; the items' marks
// are shown; no class right is asked; a standard without result settings is refused; a save
// over a changed sheet; every key part runs the key check.
#include <QTest>

#include "cocurricular/kdCcMarkDm.h"
#include "tests/cocurricular/CcTestSupport.h"
#include "tests/support/TestRegistry.h"

using namespace cctest;

namespace {
const QString kWhere = QStringLiteral("Class=? AND CcType=? AND CcYear=?");

void NewSheet(TdmCcMark& dm, const QString& cls, const QString& type) {
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(cls);
  dm.tblM->FieldByName(QStringLiteral("CcType")).SetValue(type);
  dm.RequireKey();
  dm.RequireResultDef();
  dm.GenerateDetail();
}
}  // namespace

class tst_kdCcMarkDm : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void oneSheet_data() { qvtest::AddDbModes(); }
  void oneSheet();
  void groupFilter_data();
  void groupFilter();
  void markRanges_data();
  void markRanges();
  void itemsAndSaveChecks();
  void keyChecksAndNoRights();
};

// Insert, generate, type, save, load, regenerate after a student joined, delete; a failed save
// stores nothing.
void tst_kdCcMarkDm::oneSheet() {
  QV_TEST_SCHOOL(school);
  qvtest::MessageRecorder msgs;
  TdmMain& main = *school.main;
  AddSchool(main);
  AddGroups(main);
  Login(main, QStringLiteral("SUP"), true);
  TdmCcMark dm(main);
  QStringList lines;
  dm.OnProgress = [&](const TBatchProgress& p) {
    if (!p.Finished && p.Status.isEmpty()) lines << p.Line;
  };
  NewSheet(dm, QStringLiteral("3A"), QStringLiteral("S"));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("CcYear")).toInt(), 2025);
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("ClassDesc")).toString(), QStringLiteral("Tiga Amanah"));
  QCOMPARE(Rows(*dm.tblD, {QStringLiteral("MarkHd"), QStringLiteral("MarkKd")}),
           (QStringList{"1:S01:0:0", "2:S02:0:0", "3:S03:0:0"}));
  SetRow(dm, QStringLiteral("S02"), QStringLiteral("MarkHd"), 35.5);
  dm.tblM->Post();
  QCOMPARE(lines.last(), QStringLiteral("Posting record, Class: 3A Type: S Year: 2025"));
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM MarkCc")), 1);
  QCOMPARE(Stored(main, "MarkCcD", kWhere, {"3A", "S", 2025}, {QStringLiteral("MarkHd")}),
           (QStringList{"1:S01:0", "2:S02:35.5", "3:S03:0"}));

  // A new sport member; the stored sheet regenerated keeps the marks.
  Exec(main, QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear, ExC3) VALUES ('S06', 'Gopal', '3A', 'M', 6, 0, 'S09')"));
  QVERIFY(Open(dm, {"3A", "S", 2025}));
  dm.tblM->Edit();
  dm.GenerateDetail();
  QCOMPARE(Rows(*dm.tblD, {QStringLiteral("MarkHd")}), (QStringList{"1:S01:0", "2:S02:35.5", "3:S03:0", "6:S06:0"}));
  // The database refuses one row: nothing of the sheet changes.
  Exec(main, QStringLiteral("ALTER TABLE MarkCcD ADD CONSTRAINT ChkNotS06 CHECK (StuID <> 'S06')"));
  QVERIFY(!Refusal([&] { dm.tblM->Post(); }).isEmpty());
  QCOMPARE(dm.tblM->State(), DataSetState::Edit);
  QCOMPARE(Stored(main, "MarkCcD", kWhere, {"3A", "S", 2025}, {QStringLiteral("MarkHd")}),
           (QStringList{"1:S01:0", "2:S02:35.5", "3:S03:0"}));
  dm.tblM->Cancel();

  QVERIFY(Open(dm, {"3A", "S", 2025}));
  dm.tblM->Delete();
  QCOMPARE(lines.last(), QStringLiteral("Unposting record, Class: 3A Type: S Year: 2025"));
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM MarkCc")), 0);
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM MarkCcD")), 0);
  QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(u'|')));
}

void tst_kdCcMarkDm::groupFilter_data() {
  QTest::addColumn<QString>("type");
  QTest::addColumn<QStringList>("rows");
  QTest::newRow("uniform") << "U" << QStringList{"1:S01", "2:S02"};         // S03 blank
  QTest::newRow("club") << "C" << QStringList{"1:S01"};                     // S02 blank, S03 A00
  QTest::newRow("sport") << "S" << QStringList{"1:S01", "2:S02", "3:S03"};
}

// Only the class's students of the sheet's type of group, never another class's.
void tst_kdCcMarkDm::groupFilter() {
  QFETCH(QString, type);
  QFETCH(QStringList, rows);
  CC_SCHOOL(school, "ccgroup.fdb");
  TdmCcMark dm(main);
  NewSheet(dm, QStringLiteral("3A"), type);
  QCOMPARE(Rows(*dm.tblD), rows);
  dm.tblM->Cancel();
}

void tst_kdCcMarkDm::markRanges_data() {
  QTest::addColumn<int>("ccm110");
  QTest::addColumn<QString>("field");
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("refusal");
  const auto range = [](int n) { return QStringLiteral("Marks should be in the range from 0 to %1 only ! ").arg(n); };
  QTest::newRow("MarkHd 45, CcM110 0") << 0 << "MarkHd" << 45.0 << QString();
  QTest::newRow("MarkHd 50, CcM110 0") << 0 << "MarkHd" << 50.0 << QString();
  QTest::newRow("MarkHd 50.5, CcM110 0") << 0 << "MarkHd" << 50.5 << range(50);
  QTest::newRow("MarkHd 45, CcM110 1") << 1 << "MarkHd" << 45.0 << range(40);
  QTest::newRow("MarkHd 40, CcM110 1") << 1 << "MarkHd" << 40.0 << QString();
  QTest::newRow("MarkLb 20") << 1 << "MarkLb" << 20.0 << QString();
  QTest::newRow("MarkLb 20.5") << 1 << "MarkLb" << 20.5 << range(20);
  QTest::newRow("MarkCp 21") << 0 << "MarkCp" << 21.0 << range(20);
  QTest::newRow("MarkJw 10") << 0 << "MarkJw" << 10.0 << QString();
  QTest::newRow("MarkKm 10.01") << 0 << "MarkKm" << 10.01 << range(10);
  for (const char* f : {"MarkHd", "MarkLb", "MarkCp", "MarkJw", "MarkKm", "MarkKd"})
    QTest::addRow("%s -0.5", f) << 0 << f << -0.5 << range(QString::fromLatin1(f) == u"MarkHd" ? 50 : QString::fromLatin1(f) == u"MarkLb" || QString::fromLatin1(f) == u"MarkCp" ? 20 : 10);
}

// As typed (the field's check); a refused value leaves the old one.
void tst_kdCcMarkDm::markRanges() {
  QFETCH(int, ccm110);
  QFETCH(QString, field);
  QFETCH(double, value);
  QFETCH(QString, refusal);
  CC_SCHOOL(school, "ccrange.fdb");
  Exec(main, QStringLiteral("UPDATE ResultDef SET CcM110 = ?"), {ccm110});
  TdmCcMark dm(main);
  NewSheet(dm, QStringLiteral("3A"), QStringLiteral("S"));
  QVERIFY(dm.tblD->Locate(QStringLiteral("StuID"), QStringLiteral("S01")));
  dm.tblD->Edit();
  QCOMPARE(Refusal([&] { dm.tblD->FieldByName(field).SetValue(value); }), refusal);
  QCOMPARE(dm.tblD->FieldByName(field).AsFloat(), refusal.isEmpty() ? value : 0.0);
  dm.tblD->Cancel();
  dm.tblM->Cancel();
}

// The items' marks beside their codes; a commitment item twice; a bad mark stored by another
// path is caught by the save's checks.
void tst_kdCcMarkDm::itemsAndSaveChecks() {
  CC_SCHOOL(school, "ccitems.fdb");
  TdmCcMark dm(main);
  NewSheet(dm, QStringLiteral("3A"), QStringLiteral("C"));
  QVERIFY(dm.tblD->Locate(QStringLiteral("StuID"), QStringLiteral("S01")));
  dm.tblD->Edit();
  dm.tblD->FieldByName(QStringLiteral("CodeKm1")).SetValue(QStringLiteral("KM2"));
  QCOMPARE(dm.tblD->FieldByName(QStringLiteral("MarkKm1")).AsFloat(), 5.0);
  QCOMPARE(Refusal([&] { dm.tblD->FieldByName(QStringLiteral("CodeKm3")).SetValue(QStringLiteral("KM2")); }),
           QStringLiteral("Same Commitment enter twice! "));
  dm.tblD->FieldByName(QStringLiteral("CodeKm2")).SetValue(QStringLiteral("KM1"));
  dm.tblD->FieldByName(QStringLiteral("CodeKm3")).SetValue(QString());
  dm.tblD->FieldByName(QStringLiteral("CodeKm4")).SetValue(QString());  // blanks are never compared
  dm.tblD->FieldByName(QStringLiteral("CodeKd")).SetValue(QStringLiteral("KD1"));
  QCOMPARE(dm.tblD->FieldByName(QStringLiteral("MarkKdm")).AsFloat(), 4.0);
  dm.tblD->Post();
  dm.tblM->Post();
  QCOMPARE(Stored(main, "MarkCcD", kWhere, {"3A", "C", 2025}, {"CodeKm1", "CodeKm2", "CodeKd"}),
           (QStringList{"1:S01:KM2:KM1:KD1"}));
  QVERIFY(Open(dm, {"3A", "C", 2025}));
  QCOMPARE(dm.tblD->FieldByName(QStringLiteral("MarkKm2")).AsFloat(), 3.0);
  QCOMPARE(dm.tblD->FieldByName(QStringLiteral("MarkKdm")).AsFloat(), 4.0);
  // A mark out of range that reached the sheet another way is refused when its row is posted
  // (the standard's settings read again with the sheet).
  Exec(main, QStringLiteral("UPDATE ResultDef SET CcM110 = 1"));
  Exec(main, QStringLiteral("UPDATE MarkCcD SET MarkHd = 45"));
  QVERIFY(Open(dm, {"3A", "C", 2025}));
  dm.tblM->Edit();
  dm.tblD->First();
  dm.tblD->Edit();
  QVERIFY(!Refusal([&] { dm.tblD->Post(); }).isEmpty());
  dm.tblD->Cancel();
  dm.tblM->Cancel();
}

// Every key part runs the key check; no class right is asked under the class-level switch; a
// standard without result settings is refused.
void tst_kdCcMarkDm::keyChecksAndNoRights() {
  CC_SCHOOL(school, "cckey.fdb");
  {
    TdmCcMark dm(main);
    NewSheet(dm, QStringLiteral("3A"), QStringLiteral("U"));
    dm.tblM->Post();
  }
  Exec(main, QStringLiteral("UPDATE SysConfig SET SecuChk = 1"));
  Login(main, QStringLiteral("T09"), false);
  TdmCcMark dm(main);
  dm.tblM->Insert();
  QCOMPARE(Refusal([&] { dm.RequireKey(); }), QStringLiteral("Class, Type, Year must have value ! "));
  dm.tblM->FieldByName(QStringLiteral("CcType")).SetValue(QStringLiteral("U"));
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("3A"));
  QVERIFY(dm.KeyFound());
  // The type and the year changed after the class are checked too.
  dm.tblM->FieldByName(QStringLiteral("CcType")).SetValue(QStringLiteral("C"));
  QVERIFY(!dm.KeyFound());
  dm.tblM->FieldByName(QStringLiteral("CcType")).SetValue(QStringLiteral("U"));
  QVERIFY(dm.KeyFound());
  dm.tblM->FieldByName(QStringLiteral("CcYear")).SetValue(2024);
  QVERIFY(!dm.KeyFound());
  dm.tblM->FieldByName(QStringLiteral("CcYear")).SetValue(2025);
  QVERIFY(dm.KeyFound());
  dm.tblM->Cancel();
  // A teacher of no class edits and deletes the stored sheet.
  QVERIFY(Open(dm, {"3A", "U", 2025}));
  dm.tblM->Edit();
  dm.tblM->Post();
  dm.tblM->Delete();
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM MarkCc")), 0);
  // Standard 3 without result settings.
  Exec(main, QStringLiteral("DELETE FROM ResultDef"));
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("3A"));
  QCOMPARE(Refusal([&] { dm.RequireResultDef(); }), QStringLiteral("Standard 3 has no result settings ! Open Setup / Standard Maintenance to set them up."));
  dm.tblM->Cancel();
}

QV_REGISTER_TEST(tst_kdCcMarkDm)
#include "tst_kdCcMarkDm.moc"
