// The SEGAK sheet on real school databases: a new sheet's year and semester, the rows of the
// class with zero scores, save, load, regenerate after a student joined, delete; the "HEALTH"
// right on entry, save and delete (a delete without it is refused); the teacher's list.
#include <QTest>

#include "cocurricular/kdSegkDm.h"
#include "tests/cocurricular/CcTestSupport.h"
#include "tests/support/TestRegistry.h"

using namespace cctest;

namespace {
const QString kSegkWhere = QStringLiteral("Class=? AND SmesYear=? AND SmesNo=?");
const QStringList kScores{QStringLiteral("NTB"), QStringLiteral("TKT"), QStringLiteral("RTS"), QStringLiteral("JKM")};

void NewSheet(TdmSegk& dm, const QString& cls) {
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(cls);
  dm.RequireKey();
  dm.RequireHealthRights();
  dm.GenerateDetail();
}
}  // namespace

class tst_kdSegkDm : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void oneSheet_data() { qvtest::AddDbModes(); }
  void oneSheet();
  void healthRights();
};

void tst_kdSegkDm::oneSheet() {
  QV_TEST_SCHOOL(school);
  qvtest::MessageRecorder msgs;
  TdmMain& main = *school.main;
  AddSchool(main);
  AddGroups(main);
  Login(main, QStringLiteral("SUP"), true, QDate(2025, 11, 20));
  TdmSegk dm(main);
  QStringList lines;
  dm.OnProgress = [&](const TBatchProgress& p) {
    if (!p.Finished && p.Status.isEmpty()) lines << p.Line;
  };
  NewSheet(dm, QStringLiteral("3A"));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("SmesYear")).toInt(), 2025);
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("SmesNo")).toInt(), 1);
  QCOMPARE(Rows(*dm.tblD, kScores), (QStringList{"1:S01:0:0:0:0", "2:S02:0:0:0:0", "3:S03:0:0:0:0"}));
  SetRow(dm, QStringLiteral("S01"), QStringLiteral("NTB"), 12);
  SetRow(dm, QStringLiteral("S03"), QStringLiteral("JKM"), 30);
  dm.tblM->Post();
  QCOMPARE(lines.last(), QStringLiteral("Posting record, Class: 3A SmesYear: 2025 Smes#: 1"));
  QCOMPARE(Stored(main, "StuSegkD", kSegkWhere, {"3A", 2025, 1}, kScores),
           (QStringList{"1:S01:12:0:0:0", "2:S02:0:0:0:0", "3:S03:0:0:0:30"}));

  Exec(main, QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES ('S06', 'Gopal', '3A', 'M', 6, 0)"));
  QVERIFY(Open(dm, {"3A", 2025, 1}));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("ClassDesc")).toString(), QStringLiteral("Tiga Amanah"));
  dm.tblM->Edit();
  dm.GenerateDetail();
  dm.tblM->Post();
  QCOMPARE(Stored(main, "StuSegkD", kSegkWhere, {"3A", 2025, 1}, {QStringLiteral("NTB")}),
           (QStringList{"1:S01:12", "2:S02:0", "3:S03:0", "6:S06:0"}));

  QVERIFY(Open(dm, {"3A", 2025, 1}));
  dm.tblM->Delete();
  QCOMPARE(lines.last(), QStringLiteral("Unposting record, Class: 3A SmesYear: 2025 Smes#: 1"));
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuSegk")), 0);
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuSegkD")), 0);
  // A key part missing.
  dm.tblM->Insert();
  QCOMPARE(Refusal([&] { dm.RequireKey(); }), QStringLiteral("Class, Year, Smester# must have value ! "));
  dm.tblM->Cancel();
  QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(u'|')));
}

// Under the class-level switch: the form and health teachers list, enter, save and delete the
// class's sheets; a subject teacher may start an edit but neither enter, save nor delete.
void tst_kdSegkDm::healthRights() {
  CC_SCHOOL(school, "segkrights.fdb");
  {
    TdmSegk dm(main);
    NewSheet(dm, QStringLiteral("3A"));
    dm.tblM->Post();
    NewSheet(dm, QStringLiteral("3B"));
    dm.tblM->Post();
  }
  Exec(main, QStringLiteral("UPDATE SysConfig SET SecuChk = 1"));
  Exec(main, QStringLiteral("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES ('3A', 'PJ', 'T07')"));
  const QString denied = QStringLiteral("You have no right to add/edit/delete.");
  Login(main, QStringLiteral("T02"), false);  // health teacher of 3A
  {
    TdmSegk dm(main);
    QCOMPARE(dm.sqlLookup->RecordCount(), 1);
    dm.tblM->Edit();
    dm.RequireHealthRights();
    dm.tblM->Post();
  }
  Login(main, QStringLiteral("T07"), false);  // subject teacher of 3A only
  TdmSegk dm(main);
  QCOMPARE(dm.sqlLookup->RecordCount(), 0);
  dm.SetListSQL(QString::fromLatin1(TdmSegk::kListSQL));
  dm.RetrieveDocument();
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("Class")).toString(), QStringLiteral("3A"));
  dm.tblM->Edit();  // no right is asked to start an edit
  QCOMPARE(Refusal([&] { dm.RequireHealthRights(); }), denied);
  QCOMPARE(Refusal([&] { dm.tblM->Post(); }), denied);
  dm.tblM->Cancel();
  QCOMPARE(Refusal([&] { dm.tblM->Delete(); }), denied);
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM StuSegkD WHERE Class='3A'")), 3);
  // A new sheet: the entry is refused.
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("3A"));
  dm.tblM->FieldByName(QStringLiteral("SmesNo")).SetValue(2);
  QCOMPARE(Refusal([&] { dm.RequireHealthRights(); }), denied);
  dm.tblM->Cancel();
}

QV_REGISTER_TEST(tst_kdSegkDm)
#include "tst_kdSegkDm.moc"
