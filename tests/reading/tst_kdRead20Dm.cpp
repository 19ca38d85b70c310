// The Nilam 2020 sheet: the fiction and non-fiction totals follow their counts in the header and
// the rows until typed over; the calculated book totals and their difference; new rows take the
// fourteen defaults; the sheet's rows are the Jauhari sheet's (one key, one document).
#include <QTest>

#include "reading/kdRead20Dm.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/TestRegistry.h"

using namespace readtest;

class tst_kdRead20Dm : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void totalsFollowTheirCounts() {
    READ_SCHOOL(school, "read20dm.fdb");
    TdmRead20 dm(main);
    Dataset& h = *dm.tblM;
    h.Insert();
    h.FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("3A"));
    h.FieldByName(QStringLiteral("CHI_BK")).SetValue(1);
    h.FieldByName(QStringLiteral("MAL_BK")).SetValue(3);
    QCOMPARE(h.FieldValue(QStringLiteral("TOTFICT")).toInt(), 4);
    h.FieldByName(QStringLiteral("TOTFICT")).SetValue(5);  // typed over: holds
    h.FieldByName(QStringLiteral("CHI_NBK")).SetValue(2);
    QCOMPARE(h.FieldValue(QStringLiteral("TOTFICT")).toInt(), 5);
    QCOMPARE(h.FieldValue(QStringLiteral("TOTNFICT")).toInt(), 2);
    h.FieldByName(QStringLiteral("ING_BK")).SetValue(2);  // a fiction count again
    QCOMPARE(h.FieldValue(QStringLiteral("TOTFICT")).toInt(), 6);
    h.FieldByName(QStringLiteral("DIGITAL")).SetValue(1);
    h.FieldByName(QStringLiteral("PAGECNT")).SetValue(120);
    dm.RequireKey();
    dm.GenerateDetail();
    QCOMPARE(Rows(*dm.tblD, {"MAL_BK", "TOTFICT", "TOTNFICT", "DIGITAL", "PAGECNT", "TOTBOOK1", "TOTBOOK2"}),
             (QStringList{"1:S01:3:6:2:1:120:8:9", "2:S02:3:6:2:1:120:8:9", "3:S03:3:6:2:1:120:8:9"}));
    QVERIFY(dm.TotalsDiffer(0));

    // A row of two fiction, one non-fiction and one digital item: 3 against 4.
    QVERIFY(dm.tblD->Locate(QStringLiteral("StuID"), QStringLiteral("S01")));
    dm.tblD->Edit();
    for (const char* f : {"CHI_BK", "ING_BK", "OTH_BK", "CHI_NBK", "ING_NBK", "OTH_NBK", "NONBOOK"})
      dm.tblD->FieldByName(QLatin1String(f)).SetValue(0);
    dm.tblD->FieldByName(QStringLiteral("MAL_BK")).SetValue(2);
    dm.tblD->FieldByName(QStringLiteral("MAL_NBK")).SetValue(1);
    dm.tblD->FieldByName(QStringLiteral("DIGITAL")).SetValue(1);
    dm.tblD->Post();
    QCOMPARE(dm.tblD->FieldValue(QStringLiteral("TOTFICT")).toInt(), 2);
    QCOMPARE(dm.tblD->FieldValue(QStringLiteral("TOTNFICT")).toInt(), 1);
    QCOMPARE(dm.tblD->FieldValue(QStringLiteral("TOTBOOK1")).toInt(), 3);
    QCOMPARE(dm.tblD->FieldValue(QStringLiteral("TOTBOOK2")).toInt(), 4);
    QVERIFY(dm.TotalsDiffer(dm.tblD->CurrentRow()));
    // Equal totals are not marked.
    dm.tblD->Edit();
    dm.tblD->FieldByName(QStringLiteral("DIGITAL")).SetValue(0);
    dm.tblD->Post();
    QVERIFY(!dm.TotalsDiffer(dm.tblD->CurrentRow()));
    h.Post();

    // Stored with the six counts, loaded again with them; the calculated totals are not stored.
    QCOMPARE(Stored(main, "ReadBk", "Class=? AND YyMmW=?", {"3A", "25031"}, {"TOTFICT", "PAGECNT", "DIGITAL"}),
             (QStringList{"1:S01:2:120:0", "2:S02:6:120:1", "3:S03:6:120:1"}));
    QVERIFY(Open(dm, {"3A", "25031"}));
    QCOMPARE(dm.tblM->FieldValue(QStringLiteral("TOTFICT")).toInt(), 0);
    QCOMPARE(Rows(*dm.tblD, {"TOTFICT", "TOTBOOK1", "TOTBOOK2"}).first(), QStringLiteral("1:S01:2:3:3"));

    // The Jauhari sheet lists and loads the same document.
    TdmRead jauhari(main);
    QVERIFY(Open(jauhari, {"3A", "25031"}));
    QCOMPARE(Rows(*jauhari.tblD, {"MAL_BK", "MAL_NBK"}).first(), QStringLiteral("1:S01:2:1"));
  }
};
QV_REGISTER_TEST(tst_kdRead20Dm)
#include "tst_kdRead20Dm.moc"
