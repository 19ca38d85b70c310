// The height and weight listing's data on a real school database: the sheets of a class range,
// year and semester, and each sheet's rows in row order with the student's names and sex
// letter, blank for a student no longer on file.
#include <QTest>

#include "cocurricular/SHWLsData.h"
#include "platform/data/SqlDataset.h"
#include "tests/cocurricular/CcTestSupport.h"
#include "tests/support/TestRegistry.h"

using namespace cctest;

class tst_SHWLsData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void sheetsAndRows() {
    CC_SCHOOL(school, "shwls.fdb");
    const QString head = QStringLiteral("INSERT INTO StuGrow (Class, SmesYear, SmesNo) VALUES (?, ?, ?)");
    const QString row = QStringLiteral(
        "INSERT INTO StuGrowD (Class, SmesYear, SmesNo, ItemNo, StuID, Height, Weight) VALUES (?, ?, ?, ?, ?, ?, ?)");
    Exec(main, head, {"3A", 2025, 1});
    Exec(main, head, {"3B", 2025, 1});
    Exec(main, head, {"3A", 2025, 2});
    Exec(main, head, {"3A", 2024, 1});
    Exec(main, row, {"3A", 2025, 1, 3, "S03", 131.5, 30});
    Exec(main, row, {"3A", 2025, 1, 1, "S01", 120, 25.5});
    Exec(main, row, {"3A", 2025, 1, 9, "GONE", 110, 20});  // no longer in Student
    Exec(main, row, {"3B", 2025, 1, 1, "S11", 125, 28});

    TSHWLsData data(main.db);
    TSHWLsCriteria c{QStringLiteral("3A"), QStringLiteral("3B"), 2025, 1};
    data.Build(c);
    SqlQuery& m = *data.Master();
    QStringList sheets;
    for (m.First(); !m.Eof(); m.Next())
      sheets << m.FieldByName(QStringLiteral("CLASS")).AsString() + u':' + m.FieldByName(QStringLiteral("CDESC")).AsString();
    QCOMPARE(sheets, (QStringList{"3A:Tiga Amanah", "3B:Tiga Bestari"}));
    SqlQuery& d = *data.Detail();
    const auto rows = [&d] {
      QStringList out;
      for (d.First(); !d.Eof(); d.Next()) {
        QStringList f;
        for (const char* n : {"ITEMNO", "STUID", "NAME", "SEX", "HEIGHT", "WEIGHT"}) f << d.FieldByName(QLatin1String(n)).AsString();
        out << f.join(u':');
      }
      return out;
    };
    QCOMPARE(rows(), (QStringList{"1:S01:Aminah:P:120:25.5", "3:S03:Chong:L:131.5:30", "9:GONE:::110:20"}));
    data.OpenRows(QStringLiteral("3B"), 2025, 1);
    QCOMPARE(rows(), QStringList{"1:S11:Farid:L:125:28"});

    // Semester 2 of 2025 has a sheet of 3A without a line: nothing to list (its heading would
    // print over nothing); a range with no sheet; a bad range.
    data.Build({QStringLiteral("3A"), QStringLiteral("3A"), 2025, 2});
    QVERIFY(m.IsEmpty());
    data.Build({QStringLiteral("3B"), QStringLiteral("3B"), 2024, 1});
    QVERIFY(m.IsEmpty());
    QCOMPARE(Refusal([&] { data.Build({QString(), QStringLiteral("3B"), 2025, 1}); }),
             QStringLiteral("Starting Class Cannot Be Blank !"));
  }
};

QV_REGISTER_TEST(tst_SHWLsData)
#include "tst_SHWLsData.moc"
