// The year's marks read once: only the year asked (and the standard asked), searched by the
// period functions as they search a mark dataset.
#include <QTest>

#include "framework/YearMarks.h"
#include "framework/kvMainDm.h"
#include "framework/kvMarkFuc.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/TestSupport.h"

class tst_YearMarks : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void yearAndStandard() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    const QString ins = QStringLiteral(
        "INSERT INTO MarkShD (Class, Subject, TestYear, TestNo, ItemNo, StuID, Mark, Grade) VALUES (?,?,?,?,?,?,?,?)");
    db.ExecuteNonQuery(ins, {"4A", "BM", 2026, 1, 1, "S1", 80, ""});
    db.ExecuteNonQuery(ins, {"4A", "BM", 2026, 2, 1, "S1", -1, ""});
    db.ExecuteNonQuery(ins, {"4A", "PJ", 2026, 1, 1, "S1", -1, "B"});
    db.ExecuteNonQuery(ins, {"5B", "BM", 2026, 1, 1, "S2", 55.5, ""});
    db.ExecuteNonQuery(ins, {"4A", "BM", 2025, 1, 1, "S1", 10, ""});  // another year
    db.ExecuteNonQuery(ins, {"PR", "BM", 2026, 1, 1, "S9", 10, ""});  // not a class of a standard

    const auto all = YearMarks(db, 2026);
    QCOMPARE(all->RecordCount(), 4);
    QCOMPARE(all->IndexFieldNames(), QStringLiteral("StuID;Subject;TestNo"));
    const TResultDef def{0x3F | (0x3F << 6) | (0x3F << 12), 0, 0};
    QCOMPARE(GetPeriodTestMark(def, 1, "S1", "BM", *all, perSem1), 80.0);
    QCOMPARE(GetPeriodTestMark(def, 2, "S1", "BM", *all, perSem1), -1.0);
    QCOMPARE(GetPeriodTestGrade(def, 1, "S1", "PJ", *all, perSem1), QStringLiteral("B"));
    QCOMPARE(GetPeriodTestMark(def, 1, "S2", "BM", *all, perSem1), 55.5);

    // One standard; loading again replaces what the table held.
    LoadYearMarks(*all, db, 2026, "5");
    QCOMPARE(all->RecordCount(), 1);
    QCOMPARE(all->FieldByName("StuID").AsString(), QStringLiteral("S2"));
    LoadYearMarks(*all, db, 2025, "0");
    QCOMPARE(all->RecordCount(), 1);
    QCOMPARE(all->FieldByName("Mark").AsFloat(), 10.0);
  }
};

QV_REGISTER_TEST(tst_YearMarks)
#include "tst_YearMarks.moc"
