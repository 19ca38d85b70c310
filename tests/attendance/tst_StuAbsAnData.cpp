// The student absent analysis on a real school database: days attended over each student's own
// span (from his registration, up to and including his quit date), a truant day that lowers no
// attendance, the mark counts over the whole span (also lines before his registration), a span
// without school days, and the class range's messages.
#include <QTest>

#include "attendance/StuAbsAnData.h"
#include "platform/core/Errors.h"
#include "tests/attendance/AttRepTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using attrep::Seek;

namespace {
int Int(Dataset& ds, const char* f) { return ds.FieldValue(QLatin1String(f)).toInt(); }
const QDate kFrom(2026, 3, 1), kTo(2026, 3, 31);
}  // namespace

class tst_StuAbsAnData : public QObject {
  Q_OBJECT
  qvtest::School school_;
  TdmMain& main() { return *school_.main; }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("stuabsan.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    const attrep::Fixture f{main()};
    f.clear({"AbsentD", "Absent", "Student", "Class", "Holiday"});
    f.schoolYear();
    for (QDate d = kFrom; d <= kTo; d = d.addDays(1))
      if (d.dayOfWeek() >= 6) f.holiday(QStringLiteral("2"), d);  // 22 school days
    f.cls(QStringLiteral("2A"));
    f.cls(QStringLiteral("2B"));
    const QDate reg(2025, 1, 2);
    f.student(QStringLiteral("K1"), QStringLiteral("2A"), QStringLiteral("M"), reg, {}, {}, QStringLiteral("M"), QStringLiteral("MALAYSIA"), 2);
    f.student(QStringLiteral("K2"), QStringLiteral("2A"), QStringLiteral("F"), QDate(2026, 3, 16), {}, {}, QStringLiteral("M"),
              QStringLiteral("MALAYSIA"), 1);
    f.student(QStringLiteral("K3"), QStringLiteral("2B"), QStringLiteral("M"), reg, QDate(2026, 3, 13), {}, QStringLiteral("M"),
              QStringLiteral("MALAYSIA"), 1);
    f.student(QStringLiteral("K4"), QStringLiteral("2B"), QStringLiteral("M"), reg, QDate(2026, 2, 27));  // left before
    // K1: sick twice, truant once, late, representing the school, with permission, on leave,
    // absent "B" and "0".
    const QList<QPair<int, const char*>> k1{{2, "S"}, {3, "S"}, {4, "P"}, {5, "L"}, {6, "W"}, {9, "K"}, {10, "C"}, {11, "B"}, {12, "0"}};
    for (const auto& [d, t] : k1) f.mark(QStringLiteral("2A"), QDate(2026, 3, d), QStringLiteral("K1"), QLatin1String(t));
    // K2: a line before his registration is counted as a mark, not as an absence of his span.
    f.mark(QStringLiteral("2A"), QDate(2026, 3, 9), QStringLiteral("K2"), QStringLiteral("S"));
  }

  void daysAndMarks() {
    TStuAbsAnData data(main());
    data.Build({QStringLiteral("2A"), QStringLiteral("2B"), kFrom, kTo});
    MemDataset& m = *data.Master();
    // Class and seat order; K4 left before the span.
    QCOMPARE(attrep::Column(m, QStringLiteral("StuID")), (QStringList{"K2", "K1", "K3"}));
    QVERIFY(Seek(m, QStringLiteral("StuID"), QStringLiteral("K1")));
    // 22 school days less S, S, C, B, 0: the truant, late, representing and permitted days are no absence.
    QCOMPARE(Int(m, "Hadir"), 17);
    QCOMPARE(QList<int>({Int(m, "Sakit"), Int(m, "TkHd"), Int(m, "WkSk"), Int(m, "Benar"), Int(m, "Lewat"), Int(m, "Rehat"),
                         Int(m, "Ponte")}),
             QList<int>({2, 2, 1, 1, 1, 1, 1}));
    QCOMPARE(m.FieldValue(QStringLiteral("DateRange")).toString(), QStringLiteral("01/03/2026 - 31/03/2026"));
    QCOMPARE(m.FieldValue(QStringLiteral("StuName")).toString(), QStringLiteral("Murid K1"));
    // K2 from the 16th: 12 school days, none absent; his line of the 9th counted as a mark.
    QVERIFY(Seek(m, QStringLiteral("StuID"), QStringLiteral("K2")));
    QCOMPARE(Int(m, "Hadir"), 12);
    QCOMPARE(Int(m, "Sakit"), 1);
    // K3 up to and including his quit date on Friday the 13th: 10 school days.
    QVERIFY(Seek(m, QStringLiteral("StuID"), QStringLiteral("K3")));
    QCOMPARE(Int(m, "Hadir"), 10);
  }

  // A weekend alone has no school day: Hadir is 0, and a line stored on a day the school days
  // leave out counts nowhere (no attendance below 0).
  void spanWithoutSchoolDays() {
    const attrep::Fixture f{main()};
    f.mark(QStringLiteral("2A"), QDate(2026, 3, 7), QStringLiteral("K1"), QStringLiteral("S"));
    TStuAbsAnData data(main());
    data.Build({QStringLiteral("2A"), QStringLiteral("2A"), QDate(2026, 3, 7), QDate(2026, 3, 8)});
    QVERIFY(Seek(*data.Master(), QStringLiteral("StuID"), QStringLiteral("K1")));
    QCOMPARE(Int(*data.Master(), "Hadir"), 0);
    QCOMPARE(Int(*data.Master(), "Sakit"), 0);
    f.exec(QStringLiteral("DELETE FROM AbsentD WHERE AbsDate = ?"), {QDate(2026, 3, 7)});
  }

  void rangeMessages_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("reversed") << "2B" << "2A" << "Invalid Range For Class ID";
    QTest::newRow("no first") << "" << "2A" << "Starting Class ID Cannot Be Blank !";
    QTest::newRow("no last") << "2A" << "" << "Ending Class ID Cannot Be Blank !";
  }
  void rangeMessages() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    TStuAbsAnData data(main());
    try {
      data.Build({from, to, kFrom, kTo});
      QFAIL("the range was taken");
    } catch (const EQuorvelError& e) {
      QTEST(e.Message(), "message");
    }
    QVERIFY(data.Master()->IsEmpty());
  }
};

QV_REGISTER_TEST(tst_StuAbsAnData)
#include "tst_StuAbsAnData.moc"
