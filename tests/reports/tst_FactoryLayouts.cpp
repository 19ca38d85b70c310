// Every factory layout printed from its own report window to a PDF file, on a school whose pupils,
// teachers, classes and school carry long names and whose marks are full: no text prints over
// another, none is wider than its place or runs into its neighbour, no figure is cut short, none
// is under 7 pt.
#include <QCheckBox>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <utility>

#include "app/ModuleForms.h"
#include "framework/RbRepIO.h"
#include "framework/kvRBRep.h"
#include "platform/report/RenderedReport.h"
#include "shell/FormRegistry.h"
#include "tests/reports/PrintThroughWindow.h"
#include "tests/reports/RealSchoolData.h"
#include "tests/reports/SeedListingData.h"
#include "tests/reports/SeedResultData.h"
#include "tests/reports/WidestFigures.h"
#include "tests/support/FirstTermSchool.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

Q_DECLARE_METATYPE(TRbLayoutEntry)

namespace {

// The longest texts the school's records hold where a layout prints them.
const QString kLongName = QStringLiteral("Nur Aisyah Humaira binti Mohd Khairul Anuar Syafiq Al-Haj");
const QString kLongTeacher = QStringLiteral("Puan Siti Nurhaliza binti Tarudin Abdullah Hashim");

// A widest figure each of these folders prints (the widening reaches their data).
const QMap<QString, QString> kWidestPrinted{
    {QStringLiteral("Report Card"), QStringLiteral("9999/9999")},
    {QStringLiteral("Semester Result Sheet"), QStringLiteral("9999/9999")},
    {QStringLiteral("Top Ranking (Semester)"), QStringLiteral("8888.88")},
    {QStringLiteral("Top Ranking (Monthly)"), QStringLiteral("8888.88")},
};

}  // namespace

class tst_FactoryLayouts : public QObject {
  Q_OBJECT
  qvtest::FirstTermSchool s_;
  QMap<QString, QString> formOfFolder_;  // the report window that prints each layout folder

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(s_.db(), QString());
    RegisterModuleForms();
    UpsertSingleRow(s_.db(), QStringLiteral("Company"),
                    {QStringLiteral("Name"), QStringLiteral("Address1"), QStringLiteral("Address2"), QStringLiteral("Address3"),
                     QStringLiteral("State")},
                    {QStringLiteral("Sekolah Kebangsaan Taman Desa Jaya Permai Seri Kembangan"),
                     QStringLiteral("Lot 12345, Jalan Desa Jaya 8/12A"), QStringLiteral("Taman Desa Jaya Permai"),
                     QStringLiteral("43300 Seri Kembangan"), QStringLiteral("Selangor Darul Ehsan")});
    s_.exec("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', ?, ?)", {kLongTeacher, QStringLiteral("西蒂诺哈丽扎")});
    s_.exec("UPDATE Class SET CDesc = 'Empat Bestar', FormTch = 'T1'");
    s_.exec("UPDATE Student SET Name = ?, CName = ?, Race = 'M', Religion = 'I', Nation = 'MALAYSIA'",
            {kLongName, QStringLiteral("努尔艾莎胡迈拉")});
    // A fee collection of every pupil of 4A, a full amount each.
    for (const char* fee : {"BUKU", "PIBG"}) {
      s_.exec("INSERT INTO Fees (Code, Description) VALUES (?, ?)", {QLatin1String(fee), QLatin1String(fee)});
      s_.exec("INSERT INTO StuFee (Class, Fees, TestYear, RecNo, Amount) VALUES ('4A', ?, 2026, 'R000001', 1250.5)", {QLatin1String(fee)});
      for (int i = 1; i <= 6; ++i)
        s_.exec("INSERT INTO StuFeeD (Class, Fees, TestYear, ItemNo, StuID, RecNo, Amount) VALUES ('4A', ?, 2026, ?, ?, ?, 1250.5)",
                {QLatin1String(fee), i, QStringLiteral("A%1").arg(i), QStringLiteral("R%1").arg(i, 6, 10, QChar(u'0'))});
    }
    s_.exec("UPDATE Subject SET Description = 'Bahasa Melayu Pemahaman & Penulisan'");
    const QString seeded = qvtest::SeedListingData(s_);
    QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
    try { reportstest::SeedResultData(s_); } catch (const std::exception& e) { QFAIL(e.what()); }
    // What a real school's records hold beside them (several holders of an honour, fractional
    // averages, a transfer, mixed UPSR grades, totals under several rows).
    try { reportstest::SeedRealSchoolData(s_); } catch (const std::exception& e) { QFAIL(e.what()); }
    // Every standard has its pass grades (Generate ALL leaves them to each standard).
    s_.exec("UPDATE ResultDef SET PassGrd = 'ABC' WHERE COALESCE(TRIM(PassGrd), '') = ''");
    formOfFolder_ = qvtest::ReportWindowsByFolder(s_.main());
  }

  void printsLegibly_data() {
    QTest::addColumn<TRbLayoutEntry>("layout");
    for (const TRbLayoutEntry& e : BuiltInFactoryLayouts())
      QTest::newRow(qPrintable(e.Folder + QStringLiteral(" / ") + e.Name)) << e;
  }
  void printsLegibly() {
    QFETCH(TRbLayoutEntry, layout);
    const QString folder = layout.Folder.trimmed();
    QTemporaryDir dir;
    const qvtest::PrintedLayout printed =
        qvtest::PrintThroughWindow(s_.main(), formOfFolder_, layout, dir.filePath(QStringLiteral("report.pdf")));
    QVERIFY2(printed.Failure.isEmpty(), qPrintable(printed.Failure));
    // With QUORVEL_LEGIBILITY_PDF set to a folder, each printed file is kept there to look at.
    if (const QString keep = qEnvironmentVariable("QUORVEL_LEGIBILITY_PDF"); !keep.isEmpty()) {
      QString name = folder + QStringLiteral(" - ") + layout.Name + QStringLiteral(".pdf");
      name.replace(u'/', u'_');
      QFile::copy(dir.filePath(QStringLiteral("report.pdf")), QDir(keep).filePath(name));
    }
    QVERIFY2(printed.Messages.isEmpty(), qPrintable(printed.Messages.join(QStringLiteral("; "))));
    const std::unique_ptr<TrepRbRep>& rep = printed.Rep;
    const qvtest::ListingWindowSetup setup = qvtest::ListingSetupOf(folder, layout.Name);
    QCOMPARE(rep->ppReport.TemplateName, layout.Name);
    const qv::report::RenderedReport& out = rep->ppReport.LastOutput();
    QVERIFY(out.pageCount() > 0);
    const QString text = qvtest::RenderedText(out);
    if (!text.contains(setup.Printed)) QFAIL(qPrintable(setup.Printed + QStringLiteral(" is not printed:\n") + text.left(800)));
    if (const QString row = reportstest::PrintedRow(folder, layout.Name); !row.isEmpty())
      QVERIFY2(text.contains(row), qPrintable(row + QStringLiteral(" not printed in:\n") + text.left(3000)));
    const QStringList faults = qvtest::PrintingFaults(out) + qvtest::CutFigures(out) + reportstest::RealSchoolFaults(folder, out);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 12).join(u'\n')));
  }

  // Every figure at the widest a school gives it (positions 9999/9999, totals 8888.88, averages
  // 88.888, marks *88.88 with grade *D, ranks 9999, dates of September): each prints whole on one
  // line of its place, neither broken across lines, cut short, wider than its place nor run into
  // its neighbour.
  void figuresPrintWhole_data() { printsLegibly_data(); }
  void figuresPrintWhole() {
    QFETCH(TRbLayoutEntry, layout);
    QTemporaryDir dir;
    const qvtest::PrintedLayout printed =
        qvtest::PrintThroughWindow(s_.main(), formOfFolder_, layout, dir.filePath(QStringLiteral("report.pdf")));
    QVERIFY2(printed.Failure.isEmpty(), qPrintable(printed.Failure));
    qv::report::RenderedReport out;
    {
      const reportstest::WidestFigures widest(printed.Rep->ppReport);
      QString error;
      QVERIFY2(printed.Rep->ppReport.Render(out, &error), qPrintable(error));
    }
    QVERIFY(out.pageCount() > 0);
    const QStringList faults = reportstest::FiguresNotWhole(out);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 12).join(u'\n')));
    const QString text = qvtest::RenderedText(out);
    if (const QString wide = kWidestPrinted.value(layout.Folder.trimmed()); !wide.isEmpty())
      QVERIFY2(text.contains(wide), qPrintable(wide + QStringLiteral(" not printed in:\n") + text.left(3000)));
  }

  // A pupil's total of marks prints as the report card prints it, a whole total without decimals
  // (80, never 80.00) and its average with its own (26.667), in the layouts that print a total
  // beside the card's: the next-year class sheets, and the SEGAK report over three years, whose
  // earlier years print the totals the result calculation stored.
  void wholeTotalsPrintWhole_data() {
    QTest::addColumn<TRbLayoutEntry>("layout");
    QTest::addColumn<QStringList>("printed");  // what prints of A1's total of 80
    for (const TRbLayoutEntry& e : BuiltInFactoryLayouts()) {
      const QString folder = e.Folder.trimmed();
      QStringList printed;
      if (folder == u"Semester Result Sheet (Next Year Class)")
        printed << (e.Name.endsWith(u"Form") ? QStringLiteral("\nTotal 80   Average 26.667 ") : QStringLiteral(" 80 26.667 "));
      else if (folder == u"Segak Skor Report")
        printed << QStringLiteral(" 80 20.000\n") << QStringLiteral("\n2025 80 26.667\n") << QStringLiteral("\n2024 80 26.667\n");
      if (!printed.isEmpty()) QTest::newRow(qPrintable(folder + QStringLiteral(" / ") + e.Name)) << e << printed;
    }
  }
  void wholeTotalsPrintWhole() {
    QFETCH(TRbLayoutEntry, layout);
    QFETCH(QStringList, printed);
    // A1's marks of every test: BM 20, BI 30, MT 30 and TP level 0, a total of 80 in every period
    // (an average of 26.667 over the three subjects of standard 5, of 20 over the four of
    // standard 4); his results of the two years before as the result calculation stores them.
    // Put back afterwards.
    QList<QVariantList> held;
    {
      QSqlQuery q = s_.db().Execute(QStringLiteral("SELECT Class, Subject, TestNo, Mark FROM MarkShD WHERE StuID = 'A1' AND TestYear = 2026"));
      while (q.next()) held.append({q.value(0), q.value(1), q.value(2), q.value(3)});
    }
    const auto restore = qScopeGuard([this, held] {
      for (const QVariantList& r : held)
        s_.exec("UPDATE MarkShD SET Mark = ? WHERE StuID = 'A1' AND TestYear = 2026 AND Class = ? AND Subject = ? AND TestNo = ?",
                {r[3], r[0], r[1], r[2]});
      s_.exec("DELETE FROM Marksheet WHERE StuID = 'A1' AND SmesYear IN (2024, 2025)");
    });
    s_.exec("UPDATE MarkShD SET Mark = CASE Subject WHEN 'BM' THEN 20 WHEN 'TPBM' THEN 0 ELSE 30 END "
            "WHERE StuID = 'A1' AND TestYear = 2026");
    for (const int year : {2024, 2025})
      for (const auto& [subject, mark] : {std::pair{"BM", "20"}, {"BI", "30"}, {"MT", "30"}, {"TOTAL", "80"}, {"AVERG", "26.667"}})
        s_.exec("INSERT INTO Marksheet (StuID, Subject, SmesYear, S1M) VALUES ('A1', ?, ?, ?)",
                {QLatin1String(subject), year, QLatin1String(mark)});
    QTemporaryDir dir;
    const qvtest::PrintedLayout out = qvtest::PrintThroughWindow(
        s_.main(), formOfFolder_, layout, dir.filePath(QStringLiteral("report.pdf")), [](TrepRbRep& rep) {
          if (auto* threeYears = rep.findChild<QCheckBox*>(QStringLiteral("chk3Yr"))) threeYears->setChecked(true);
        });
    QVERIFY2(out.Failure.isEmpty(), qPrintable(out.Failure));
    QVERIFY2(out.Messages.isEmpty(), qPrintable(out.Messages.join(QStringLiteral("; "))));
    const QString text = qvtest::RenderedText(out.Rep->ppReport.LastOutput());
    for (const QString& s : printed) QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not printed in:\n") + text.left(3000)));
    // No whole figure of any pupil prints with decimals of zeros (80.00, 205.00).
    const QRegularExpression zeros(QStringLiteral("(?<![\\d.])\\d+\\.00(?![\\d])"));
    const QRegularExpressionMatch m = zeros.match(text);
    QVERIFY2(!m.hasMatch(), qPrintable(m.captured() + QStringLiteral(" printed in:\n") + text.left(3000)));
  }

  // A row grown by a wrapped text (the school's long names and class teacher's name) prints
  // whole on one page wherever a page ends: a layout whose texts wrap is printed again with its
  // pages begun lower, a step at a time, so that its grown rows come to stand at a page's foot;
  // no page opens with the last lines of a row begun on the page before.
  void grownRowsStayWhole_data() { printsLegibly_data(); }
  void grownRowsStayWhole() {
    QFETCH(TRbLayoutEntry, layout);
    for (const int lower : {0, 15, 30, 45, 60, 75, 90}) {
      TRbLayoutEntry shifted = layout;
      QJsonObject root = QJsonDocument::fromJson(layout.Template).object();
      QJsonObject page = root.value(QStringLiteral("page")).toObject();
      QJsonArray margins = page.value(QStringLiteral("margins")).toArray();
      QCOMPARE(margins.size(), 4);  // left, top, right, bottom
      margins[1] = margins[1].toInt() + lower;
      page[QStringLiteral("margins")] = margins;
      root[QStringLiteral("page")] = page;
      shifted.Template = QJsonDocument(root).toJson(QJsonDocument::Compact);
      QTemporaryDir dir;
      const qvtest::PrintedLayout printed =
          qvtest::PrintThroughWindow(s_.main(), formOfFolder_, shifted, dir.filePath(QStringLiteral("report.pdf")));
      QVERIFY2(printed.Failure.isEmpty(), qPrintable(printed.Failure));
      const qv::report::RenderedReport& out = printed.Rep->ppReport.LastOutput();
      if (lower == 0) {
        // A layout whose texts never wrap has no row that grows.
        bool wraps = false;
        for (const qv::report::RenderedPage& pg : out.pages)
          for (const qv::report::Primitive& p : pg.items) wraps = wraps || (p.kind == qv::report::Primitive::Text && p.continued);
        if (!wraps) return;
      }
      const QStringList faults = reportstest::SplitRowFaults(out);
      QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("pages begun %1 lower: ").arg(lower / 10.0) + faults.mid(0, 6).join(u'\n')));
    }
  }
};

QV_REGISTER_TEST(tst_FactoryLayouts)
#include "tst_FactoryLayouts.moc"
