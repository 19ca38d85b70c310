// The two visitor listings: the visit log's rows with remark, relation and telephone from the
// parent or else the visitor, the IC and date ranges, the order by name, the range checks; the
// visitor listing's range and order; both windows' defaults, and both factory layouts rendered
// to PDF.
#include <QDateEdit>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "attendance/AttendanceForms.h"
#include "attendance/VstLsData.h"
#include "attendance/kdVstLogLs.h"
#include "attendance/kdVstLs.h"
#include "framework/CodeRange.h"
#include "framework/RbRepIO.h"
#include "framework/kvMainDm.h"
#include "platform/data/SqlDataset.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "tests/attendance/AbsTestSupport.h"
#include "tests/attendance/StaffTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

using namespace stafftest;

namespace {
const char* kVstVisit = "INSERT INTO VstLog (LogDate, VIcNo, Name, LogRem, StuID, Class, LogOut) VALUES (?, ?, ?, ?, ?, ?, ?)";

void AddVstVisits(TdmMain& main) {
  const QVariant none{QMetaType(QMetaType::QDateTime)};
  Exec(main, kVstVisit, {At(2016, 3, 7, 8, 15), "810202-02-2222", "Siti", "MJ", "A02", "4A", At(2016, 3, 7, 9, 0)});
  Exec(main, kVstVisit, {At(2016, 3, 7, 10, 0), "800101-01-1111", "Ali", "XX", "A01", "4A", none});
  Exec(main, kVstVisit, {At(2016, 3, 7, 11, 0), "900303-03-3333", "Kumar", "REM", "B01", "4B", none});
  Exec(main, kVstVisit, {At(2016, 3, 8, 8, 0), "800101-01-1111", "Ali", "REM", "A01", "4A", none});
  Exec(main, kVstVisit, {At(2016, 4, 1, 8, 0), "800101-01-1111", "Ali", "REM", "A01", "4A", none});
}

// "IC Name Remark Relation HPhone" per row of the work table, in its order.
QStringList Rows(Dataset& m) {
  QStringList out;
  for (m.First(); !m.Eof(); m.Next())
    out << QStringLiteral("%1|%2|%3|%4|%5")
               .arg(m.FieldByName(QStringLiteral("VICNO")).AsString(), m.FieldByName(QStringLiteral("NAME")).AsString(),
                    m.FieldByName(QStringLiteral("REMARK")).AsString(), m.FieldByName(QStringLiteral("RELATION")).AsString(),
                    m.FieldByName(QStringLiteral("HPHONE")).AsString());
  return out;
}

using qvtest::RenderToPdf;
}  // namespace

class TestVstLs : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { RegisterAttendanceForms(); }

  // The whole range of March: a visitor who is no parent is listed with his own relation and
  // telephone; an unknown remark code gives an empty remark; the order by name.
  void visitLogRows() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    AddVisitors(*school.main);
    AddVstVisits(*school.main);
    TVstLogLsData data(school.main->db);
    data.Build({"800101-01-1111", "900303-03-3333", QDate(2016, 3, 1), QDate(2016, 3, 31), 0});
    QCOMPARE(Rows(*data.Master()), QStringList({"800101-01-1111|Ali||Bapa|012-3456789", "800101-01-1111|Ali|Remark|Bapa|012-3456789",
                                                "810202-02-2222|Siti|Mesyuarat|Ibu|013-2222222",
                                                "900303-03-3333|Kumar|Remark|Bapa Saudara|019-3333333"}));
    data.Build({"800101-01-1111", "900303-03-3333", QDate(2016, 3, 1), QDate(2016, 3, 31), 1});
    QStringList names;
    for (const QString& r : Rows(*data.Master())) names << r.section(u'|', 1, 1);
    QCOMPARE(names, QStringList({"Ali", "Ali", "Kumar", "Siti"}));
    // The parents' range (the window's default) leaves the other visitor out; the last day is
    // included to its last second.
    data.Build({"800101-01-1111", "810202-02-2222", QDate(2016, 3, 7), QDate(2016, 3, 7), 0});
    QCOMPARE(data.Master()->RecordCount(), 2);
  }

  void ranges_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no start") << "" << "9" << "Starting Visitor ID Cannot Be Blank !";
    QTest::newRow("no end") << "1" << "" << "Ending Visitor ID Cannot Be Blank !";
    QTest::newRow("reversed") << "9" << "1" << "Invalid Range For Visitor ID";
  }
  void ranges() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, refusal);
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    TVstLogLsData log(school.main->db);
    QCOMPARE(abstest::Refusal([&] { log.Build({from, to, QDate(2016, 3, 1), QDate(2016, 3, 31), 0}); }), refusal);
    TVstLsData visitors(school.main->db);
    QCOMPARE(abstest::Refusal([&] { visitors.Build({from, to, 0}); }),
             QString(refusal).replace(QStringLiteral("Visitor ID"), QStringLiteral("Code")));
  }

  // The visit log listing: the parents' range and the current month by default, its report
  // variables, and its factory layout rendered to PDF.
  void visitLogListingPrints() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(*school.main->db, QString());
    AddVisitors(*school.main);
    AddVstVisits(*school.main);
    TrepVstLog rep(*school.main);
    rep.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(rep.ppReport.TemplateName, QStringLiteral("*Visitor Log Listing"));
    const TVstLogLsCriteria c = rep.Criteria();
    QCOMPARE(c.FromIc, QStringLiteral("800101-01-1111"));
    QCOMPARE(c.ToIc, QStringLiteral("810202-02-2222"));
    QCOMPARE(c.FromDate.day(), 1);
    QCOMPARE(c.ToDate, c.FromDate.addMonths(1).addDays(-1));
    rep.dtpStaDate->setDate(QDate(2016, 3, 1));
    rep.dtpEndDate->setDate(QDate(2016, 3, 31));
    rep.rngCode->SetRange(QStringLiteral("800101-01-1111"), QStringLiteral("900303-03-3333"));
    QVERIFY(rep.PrepareData());
    QCOMPARE(rep.ReportVariable(QStringLiteral("Rep_Title")).toString(), QStringLiteral("Senarai Log Visitor"));
    QCOMPARE(rep.ReportVariable(QStringLiteral("Rep_Range")).toString(),
             QStringLiteral("Parent: From 800101-01-1111 To 900303-03-3333"));
    QTemporaryDir dir;
    const QString text = RenderToPdf(rep, dir.filePath(QStringLiteral("vstlog.pdf")));
    for (const QString& s : {QStringLiteral("Senarai Log Visitor"), QStringLiteral("Kumar"), QStringLiteral("Bapa Saudara"),
                             QStringLiteral("Mesyuarat"), QStringLiteral("Total Visits : 4")})
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
  }

  // The visitor listing: every visitor by default, by I/C or by name, rendered to PDF.
  void visitorListingPrints() {
    qvtest::School school;
    QVERIFY2(school.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(*school.main->db, QString());
    AddVisitors(*school.main);
    Exec(*school.main, "INSERT INTO Visitor (IcNo, Name, Addr1, PosCod, HPhone) VALUES ('700101-01-0001', 'Zainal', 'No 1 Jalan Mawar', '53100', '011-1')");
    TrepVstLs rep(*school.main);
    rep.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(rep.ppReport.TemplateName, QStringLiteral("*Visitor Listing"));
    QCOMPARE(rep.Criteria().FromIc, QStringLiteral("700101-01-0001"));
    QCOMPARE(rep.Criteria().ToIc, QStringLiteral("900303-03-3333"));
    rep.cboOrderBy->setCurrentIndex(1);
    QVERIFY(rep.PrepareData());
    QCOMPARE(rep.Data().Master()->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Kumar"));
    QCOMPARE(rep.ReportVariable(QStringLiteral("Rep_Range")).toString(),
             QStringLiteral("I/C No.: From 700101-01-0001 To 900303-03-3333"));
    QTemporaryDir dir;
    const QString text = RenderToPdf(rep, dir.filePath(QStringLiteral("vst.pdf")));
    for (const QString& s : {QStringLiteral("Visitor Listing"), QStringLiteral("Zainal"), QStringLiteral("No 1 Jalan Mawar"),
                             QStringLiteral("Total Visitors : 2")})
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    QVERIFY(text.indexOf(QStringLiteral("Kumar")) < text.indexOf(QStringLiteral("Zainal")));
  }
};

QV_REGISTER_TEST(TestVstLs)
#include "tst_kdVstLs.moc"
