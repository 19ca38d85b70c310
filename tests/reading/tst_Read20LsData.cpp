// The Nilam 2020 listing: one week of a class range in class and seat order, week 5 listable,
// TotBook without digital items, nothing for an empty week or a reversed range.
#include <QTest>

#include "platform/data/SqlDataset.h"
#include "reading/Read20LsData.h"
#include "tests/reading/ReadRepTestSupport.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/TestRegistry.h"

using readrep::Fixture;
using readrep::FieldRows;

class tst_Read20LsData : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void oneWeek() {
    READ_SCHOOL(school, "read20ls.fdb");
    const Fixture f{main};
    f.read(QStringLiteral("3B"), QStringLiteral("24035"), QStringLiteral("S11"), {{"Mal_Bk", 1}});
    f.read(QStringLiteral("3A"), QStringLiteral("24035"), QStringLiteral("S02"), {{"Mal_Bk", 2}, {"NonBook", 1}, {"Digital", 4}});
    f.read(QStringLiteral("3A"), QStringLiteral("24035"), QStringLiteral("S01"), {{"Chi_nBk", 1}});
    f.read(QStringLiteral("3A"), QStringLiteral("24034"), QStringLiteral("S03"), {{"Mal_Bk", 9}});
    TRead20LsData data(main.db);
    TRead20LsCriteria c{2024, 3, 5, QStringLiteral("3A"), QStringLiteral("3B")};
    QVERIFY(data.Build(c));
    QCOMPARE(FieldRows(*data.Master(), {"CLASS", "CODE", "DIGITAL", "TOTBOOK"}), (QStringList{"3A:S01:0:1", "3A:S02:4:3", "3B:S11:0:1"}));
    c.Week = 2;
    QVERIFY(!data.Build(c));
    c = {2024, 3, 5, QStringLiteral("3B"), QStringLiteral("3A")};
    QVERIFY(!data.Build(c));
  }
};
QV_REGISTER_TEST(tst_Read20LsData)
#include "tst_Read20LsData.moc"
