// The NILAM sheet on a real school database: a new week lists the class with every count 0 and
// the seat as row number; the counts are saved, loaded, kept when a student joins, and deleted.
#include <QTest>

#include "reading/kdNlmDm.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/TestRegistry.h"

using namespace readtest;

class tst_kdNlmDm : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void oneSheet();
};

void tst_kdNlmDm::oneSheet() {
  READ_SCHOOL(school, "nilam.fdb");
  const QString where = QStringLiteral("Class=? AND YyMmW=?");
  const QStringList counts = TdmNlm::CountFields();
  TdmNlm dm(main);
  QVERIFY(dm.tblM->IsEmpty());
  dm.tblM->Insert();
  dm.tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("3A"));
  dm.tblM->FieldByName(QStringLiteral("Week")).SetValue(2);
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("YyMmW")).toString(), QStringLiteral("25032"));
  dm.GenerateDetail();
  const QString zeros = QStringLiteral(":0").repeated(counts.size());
  QCOMPARE(Rows(*dm.tblD, counts), (QStringList{"1:S01" + zeros, "2:S02" + zeros, "3:S03" + zeros}));
  SetRow(dm, QStringLiteral("S01"), QStringLiteral("R1_10"), 2);
  SetRow(dm, QStringLiteral("S01"), QStringLiteral("R1_30"), 1);
  SetRow(dm, QStringLiteral("S01"), QStringLiteral("G2"), 3);
  SetRow(dm, QStringLiteral("S03"), QStringLiteral("Activity"), 4);
  dm.tblM->Post();
  QCOMPARE(Stored(main, "ReadNm", where, {"3A", "25032"}, {"R1_10", "R1_30", "G2", "Activity"}),
           (QStringList{"1:S01:2:1:3:0", "2:S02:0:0:0:0", "3:S03:0:0:0:4"}));
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM ReadBk")), 0);

  // Loaded, a student joins, the edit adds him with zero counts and keeps the others.
  Exec(main, QStringLiteral("INSERT INTO Student (Code, Name, Class, Sex, SeqNo, GYear) VALUES ('S06', 'Gopal', '3A', 'M', 6, 0)"));
  QVERIFY(Open(dm, {"3A", "25032"}));
  QCOMPARE(dm.tblM->FieldValue(QStringLiteral("Week")).toInt(), 2);
  dm.tblM->Edit();
  dm.GenerateDetail();
  dm.tblM->Post();
  QCOMPARE(Stored(main, "ReadNm", where, {"3A", "25032"}, {"R1_10", "G2", "Activity"}),
           (QStringList{"1:S01:2:3:0", "2:S02:0:0:0", "3:S03:0:0:4", "6:S06:0:0:0"}));

  QVERIFY(Open(dm, {"3A", "25032"}));
  dm.tblM->Delete();
  QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM ReadNm")), 0);
  QVERIFY2(school.msgs->Texts.isEmpty(), qPrintable(school.msgs->Texts.join(u'|')));
}

QV_REGISTER_TEST(tst_kdNlmDm)
#include "tst_kdNlmDm.moc"
