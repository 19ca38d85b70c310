// The teacher absence reports on a real school database: the analysis (days attended from a
// registration in the month, late sign-ins of the period and absences with reason "LE", each
// reason's category in table order), the plain listing by reason, and the salary listing's runs
// (Monday to Wednesday of type "CT" one line of 3 days, two entries two lines, a row whose ToDate
// lies before its day one day and the listing goes on).
#include <QScopeGuard>
#include <QTest>

#include "attendance/TchAbsRepData.h"
#include "platform/data/SqlDataset.h"
#include "tests/attendance/AttRepTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using attrep::Seek;

namespace {
QDate Mar(int d) { return QDate(2026, 3, d); }
int TchAbsInt(Dataset& ds, const char* f) { return ds.FieldValue(QLatin1String(f)).toInt(); }

TTchRepCriteria March() {
  TTchRepCriteria c;
  c.FromCode = QStringLiteral("T01");
  c.ToCode = QStringLiteral("T09");
  c.Date = Mar(1);
  c.EndDate = Mar(31);
  return c;
}

// The salary lines "teacher from-to reason TpGaji/SpGaji/GajiPn".
QStringList Runs(Dataset& m) {
  QStringList out;
  for (m.First(); !m.Eof(); m.Next())
    out << QStringLiteral("%1 %2-%3 %4 %5/%6/%7")
               .arg(m.FieldValue(QStringLiteral("TchID")).toString())
               .arg(m.FieldValue(QStringLiteral("FrDate")).toDate().day())
               .arg(m.FieldValue(QStringLiteral("ToDate")).toDate().day())
               .arg(m.FieldValue(QStringLiteral("Reason")).toString())
               .arg(TchAbsInt(m, "TpGaji"))
               .arg(TchAbsInt(m, "SpGaji"))
               .arg(TchAbsInt(m, "GajiPn"));
  return out;
}
}  // namespace

class tst_TchAbsRepData : public QObject {
  Q_OBJECT
  qvtest::School school_;
  TdmMain& main() { return *school_.main; }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("tchabs.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    const attrep::Fixture f{main()};
    f.clear({"TchLog", "TchAbs", "TchAbr", "Teacher", "TchSess", "TchPos", "Holiday"});
    f.schoolYear();
    for (QDate d = Mar(1); d.month() == 3; d = d.addDays(1))
      if (d.dayOfWeek() >= 6)
        for (const char* cal : {"7", "8"}) f.holiday(QLatin1String(cal), d);  // 22 working days
    const char* abr = "INSERT INTO TchAbr (Code, Description, RsType) VALUES (?, ?, ?)";
    for (const auto& r : {QStringList{"LE", "Lewat", "CR"}, QStringList{"SA", "Sakit", "CS"}, QStringList{"TG", "Tanpa Gaji", "CT"},
                          QStringList{"SG", "Separuh Gaji", "CS"}, QStringList{"RK", "Rehat Khas", "CR"}, QStringList{"BS", "Bersalin", ""},
                          QStringList{"KE", "Kecemasan", "CT"}, QStringList{"KS", "Kursus", "KU"}, QStringList{"LL", "Lain-lain", ""},
                          QStringList{"XX", "Lain", ""}})
      f.exec(QString::fromLatin1(abr), {r[0], r[1], r[2]});
    f.teacher(QStringLiteral("T01"), QStringLiteral("T"), QStringLiteral("PAGI"));
    f.teacher(QStringLiteral("T02"), QStringLiteral("T"), QStringLiteral("PAGI"));
    f.teacher(QStringLiteral("T03"), QStringLiteral("S"), QStringLiteral("PTG"));
    f.teacher(QStringLiteral("T04"), QStringLiteral("T"), QStringLiteral("PAGI"), Mar(10));
    // T01: Monday to Wednesday without pay; a day of each other category; late on the last day
    // and on the day after the period.
    for (int d : {9, 10, 11}) f.absence(QStringLiteral("T01"), Mar(d), Mar(11), QStringLiteral("TG"));
    const QList<QPair<int, const char*>> days{{2, "LE"}, {3, "SA"}, {4, "SG"}, {5, "RK"}, {6, "BS"}, {16, "KE"}, {17, "KS"}, {18, "LL"}, {19, "XX"}};
    for (const auto& [d, r] : days) f.absence(QStringLiteral("T01"), Mar(d), Mar(d), QLatin1String(r));
    f.log(QStringLiteral("T01"), QDateTime(Mar(31), QTime(7, 45)), QStringLiteral("L"));
    f.log(QStringLiteral("T01"), QDateTime(QDate(2026, 4, 1), QTime(7, 45)), QStringLiteral("L"));
    // T02: Monday-Tuesday and Wednesday alone, the same reason.
    f.absence(QStringLiteral("T02"), Mar(16), Mar(17), QStringLiteral("SG"));
    f.absence(QStringLiteral("T02"), Mar(17), Mar(17), QStringLiteral("SG"));
    f.absence(QStringLiteral("T02"), Mar(18), Mar(18), QStringLiteral("SG"));
    // T03: a row whose ToDate lies before its own day, then another day of the same reason.
    f.absence(QStringLiteral("T03"), Mar(23), Mar(20), QStringLiteral("RK"));
    f.absence(QStringLiteral("T03"), Mar(24), Mar(24), QStringLiteral("RK"));
  }

  void categories_data() {
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("column");
    QTest::newRow("late before its type") << "LE" << "CR" << "Lewat";
    QTest::newRow("sick before its type") << "SA" << "CS" << "Sakit";
    QTest::newRow("without pay") << "TG" << "CT" << "TpGaji";
    QTest::newRow("half pay") << "SG" << "CS" << "SpGaji";
    QTest::newRow("special leave") << "RK" << "CR" << "Rehat";
    QTest::newRow("maternity") << "BS" << "" << "BSalin";
    QTest::newRow("emergency of type CT goes by its type") << "KE" << "CT" << "TpGaji";
    QTest::newRow("course") << "KS" << "KU" << "Kursus";
    QTest::newRow("other") << "LL" << "" << "Lain2";
    QTest::newRow("none") << "XX" << "" << "";
  }
  void categories() {
    QFETCH(QString, reason);
    QFETCH(QString, type);
    QTEST(TTchAbsAnData::AbsenceColumn(reason, type), "column");
  }

  void analysis() {
    TTchAbsAnData data(main());
    data.Build(March());
    MemDataset& m = *data.Master();
    QCOMPARE(attrep::Column(m, QStringLiteral("TchID")), (QStringList{"T01", "T02", "T03", "T04"}));
    QVERIFY(Seek(m, QStringLiteral("TchID"), QStringLiteral("T01")));
    QCOMPARE(TchAbsInt(m, "Hadir"), 22 - 12);
    QCOMPARE(TchAbsInt(m, "Lewat"), 2);  // the sign-in of the 31st and the "LE" absence, not that of 1 April
    QCOMPARE(QList<int>({TchAbsInt(m, "Sakit"), TchAbsInt(m, "TpGaji"), TchAbsInt(m, "SpGaji"), TchAbsInt(m, "Rehat"), TchAbsInt(m, "BSalin"), TchAbsInt(m, "Cemas"),
                         TchAbsInt(m, "Kursus"), TchAbsInt(m, "Lain2")}),
             QList<int>({1, 4, 1, 1, 1, 0, 1, 1}));
    QCOMPARE(m.FieldValue(QStringLiteral("DateRange")).toString(), QStringLiteral("01/03/2026 - 31/03/2026"));
    // Registered on the 10th: the working days from the 10th.
    QVERIFY(Seek(m, QStringLiteral("TchID"), QStringLiteral("T04")));
    QCOMPARE(TchAbsInt(m, "Hadir"), 16);
    // Only the types chosen.
    TTchRepCriteria c = March();
    c.Types = {QStringLiteral("S")};
    data.Build(c);
    QCOMPARE(attrep::Column(m, QStringLiteral("TchID")), QStringList{"T03"});
  }

  void listing() {
    TTAbsLsData data(main());
    data.Build({Mar(1), Mar(31), QStringLiteral("ALL"), 0});
    SqlQuery& q = *data.Master();
    QCOMPARE(q.RecordCount(), 12 + 3 + 2);
    data.Build({Mar(1), Mar(31), QStringLiteral("SG"), 1});
    QCOMPARE(q.RecordCount(), 4);
    q.First();
    QCOMPARE(q.FieldValue(QStringLiteral("TCHID")).toString(), QStringLiteral("T01"));
    data.Build({Mar(12), Mar(13), QStringLiteral("ALL"), 2});
    QVERIFY(q.IsEmpty());
  }

  // A stored kind in words (every kind but "L" is an absence) and the remark "REM" as its
  // reason's description, in the plain listing and in the salary listing alike.
  void kindAndRemarkInWords_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("kindWords");
    QTest::addColumn<QString>("remarkWords");
    QTest::newRow("absent, placeholder remark") << "0" << "LL" << "REM" << "Tidak Hadir" << "Lain-lain";
    QTest::newRow("kind A is an absence") << "A" << "SA" << "Demam" << "Tidak Hadir" << "Demam";
    QTest::newRow("kind A, placeholder remark") << "A" << "LL" << "REM" << "Tidak Hadir" << "Lain-lain";
    QTest::newRow("no kind") << "" << "KS" << "Kursus Guru" << "Tidak Hadir" << "Kursus Guru";
    QTest::newRow("late") << "L" << "LE" << "REM" << "Lewat" << "Lewat";
    QTest::newRow("reason the school lacks keeps its remark") << "0" << "ZZ" << "REM" << "Tidak Hadir" << "REM";
  }
  void kindAndRemarkInWords() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QFETCH(QString, remark);
    QFETCH(QString, kindWords);
    QFETCH(QString, remarkWords);
    const attrep::Fixture f{main()};
    const QDate day(2026, 4, 1);
    f.teacher(QStringLiteral("U01"), QStringLiteral("T"), QStringLiteral("PAGI"));
    f.absence(QStringLiteral("U01"), day, day, reason, kind, remark);
    const auto drop = qScopeGuard([&] {
      f.exec(QStringLiteral("DELETE FROM TchAbs WHERE TchID = 'U01'"));
      f.exec(QStringLiteral("DELETE FROM Teacher WHERE Code = 'U01'"));
    });
    TTAbsLsData listing(main());
    listing.Build({day, day, QStringLiteral("ALL"), 0});
    SqlQuery& q = *listing.Master();
    QCOMPARE(q.RecordCount(), 1);
    QCOMPARE(q.FieldValue(QStringLiteral("ATYPE")).toString(), kindWords);
    QCOMPARE(q.FieldValue(QStringLiteral("REMARK")).toString(), remarkWords);
    TTchAbsData salary(main());
    TTchRepCriteria c = March();
    c.FromCode = c.ToCode = QStringLiteral("U01");
    c.Date = c.EndDate = day;
    salary.Build(c);
    QCOMPARE(salary.Master()->RecordCount(), 1);
    QCOMPARE(salary.Master()->FieldValue(QStringLiteral("Remark")).toString(), remarkWords);
  }

  // Runs of one entry and reason, counted by the reason's type; every listed teacher's absences.
  void salaryRuns() {
    TTchAbsData data(main());
    data.Build(March());
    const QStringList runs = Runs(*data.Master());
    QVERIFY2(runs.contains(QStringLiteral("T01 9-11 TG 3/0/0")), qPrintable(runs.join(u'\n')));
    QVERIFY(runs.contains(QStringLiteral("T01 5-5 RK 0/0/1")));  // special leave: full pay
    QVERIFY(runs.contains(QStringLiteral("T02 16-17 SG 0/2/0")));
    QVERIFY(runs.contains(QStringLiteral("T02 18-18 SG 0/1/0")));
    QVERIFY(runs.contains(QStringLiteral("T03 23-20 RK 0/0/1")));
    QVERIFY(runs.contains(QStringLiteral("T03 24-24 RK 0/0/1")));
    QCOMPARE(runs.size(), 1 + 9 + 2 + 2);
    // The type choice only decides whether anything prints.
    TTchRepCriteria c = March();
    c.Types = {QStringLiteral("S")};
    data.Build(c);
    QCOMPARE(data.Master()->RecordCount(), 14);
    c.Types = {QStringLiteral("G")};
    data.Build(c);
    QVERIFY(data.Master()->IsEmpty());
  }
};

QV_REGISTER_TEST(tst_TchAbsRepData)
#include "tst_TchAbsRepData.moc"
