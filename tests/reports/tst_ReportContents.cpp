// What the reports name, printed whole where a clerk reads it. Each layout is printed from its own
// report window to a PDF file on a school whose records are as long as their columns hold (the
// listing and result records of the factory layout check); the texts and figures each report
// names are on its pages, none cut short (a long text may wrap onto the lines below it) nor run
// into its neighbour, the headings it must not print are not there, and nothing on its pages is
// illegible.
#include <QComboBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "app/ModuleForms.h"
#include "cocurricular/kdCcHnrDm.h"
#include "platform/data/SqlDataset.h"
#include "framework/RbRepIO.h"
#include "framework/kvRBRep.h"
#include "platform/report/RenderedReport.h"
#include "tests/reports/PrintThroughWindow.h"
#include "tests/reports/SeedListingData.h"
#include "tests/reports/SeedResultData.h"
#include "tests/support/FirstTermSchool.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

namespace {

const QString kSubject = QStringLiteral("Bahasa Melayu Pemahaman & Penulisan");  // 35 characters
const QString kChineseName = QStringLiteral("努尔艾莎胡迈拉");
const QString kTeacher = QStringLiteral("Puan Siti Nurhaliza binti Tarudin");
const QString kTest1 = QStringLiteral("PEPERIKSAAN SEMESTER");  // 20 characters
const QString kTest2 = QStringLiteral("UJIAN BULAN MAC");

// Whether `whole` is printed whole on a page: a text of the page that begins it, not cut short,
// and continued (when it wraps) by the texts below it in the same place.
bool PrintedWhole(const qv::report::RenderedReport& out, const QString& whole) {
  for (const qv::report::RenderedPage& page : out.pages)
    for (const qv::report::Primitive& first : page.items) {
      if (first.kind != qv::report::Primitive::Text || first.cut || first.text.trimmed().isEmpty()) continue;
      QString text = first.text.trimmed();
      if (!whole.startsWith(text)) continue;
      int top = first.rect.top();
      while (text.size() < whole.size()) {
        const qv::report::Primitive* next = nullptr;
        for (const qv::report::Primitive& p : page.items)
          if (p.kind == qv::report::Primitive::Text && !p.cut && p.rect.left() == first.rect.left() && p.rect.top() > top &&
              (!next || p.rect.top() < next->rect.top()))
            next = &p;
        if (!next || !whole.startsWith(text + u' ' + next->text.trimmed())) break;
        text += u' ' + next->text.trimmed();
        top = next->rect.top();
      }
      if (text == whole) return true;
    }
  return false;
}

// The texts of the pages that are exactly `text`.
int Printed(const qv::report::RenderedReport& out, const QString& text) {
  int n = 0;
  for (const qv::report::RenderedPage& page : out.pages)
    for (const qv::report::Primitive& p : page.items) n += p.kind == qv::report::Primitive::Text && p.text.trimmed() == text;
  return n;
}

// The rows of a workbook's sheet as their texts, cell by cell ("unzip" reads its parts).
QList<QStringList> WorkbookRows(const QString& file) {
  const auto part = [&file](const QString& name) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, name});
    const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return ok ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
  };
  const auto text = [](QString t) {
    return t.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  };
  static const QRegularExpression si(QStringLiteral("<si>(.*?)</si>"), QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression t(QStringLiteral("<t[^>]*>(.*?)</t>"), QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression row(QStringLiteral("<row [^>]*>(.*?)</row>"), QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression cell(QStringLiteral("<c r=\"([A-Z]+)[0-9]+\"([^>]*?)(?:/>|>(.*?)</c>)"),
                                       QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression v(QStringLiteral("<v>(.*?)</v>"));
  QStringList strings;
  for (const auto& m : si.globalMatch(part(QStringLiteral("xl/sharedStrings.xml")))) {
    QString all;
    for (const auto& tm : t.globalMatch(m.captured(1))) all += text(tm.captured(1));
    strings << all;
  }
  QList<QStringList> rows;
  for (const auto& r : row.globalMatch(part(QStringLiteral("xl/worksheets/sheet1.xml")))) {
    QStringList cells;
    for (const auto& c : cell.globalMatch(r.captured(1))) {
      int col = 0;
      for (QChar ch : c.captured(1)) col = col * 26 + (ch.unicode() - 'A' + 1);
      while (cells.size() < col) cells << QString();
      const QString value = v.match(c.captured(3)).captured(1);
      cells[col - 1] = c.captured(2).contains(QStringLiteral("t=\"s\"")) ? strings.value(value.toInt()) : value;
    }
    rows << cells;
  }
  return rows;
}

}  // namespace

class tst_ReportContents : public QObject {
  Q_OBJECT
  qvtest::FirstTermSchool s_;
  QMap<QString, QString> windows_;

  QString scalar(const QString& sql) { return s_.db().Scalar(sql).toString(); }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(s_.db(), QString());
    RegisterModuleForms();
    s_.exec("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', ?, '西蒂')", {kTeacher});
    s_.exec("UPDATE Class SET FormTch = 'T1'");
    s_.exec("UPDATE Student SET CName = ?", {kChineseName});
    s_.exec("UPDATE Subject SET Description = ?", {kSubject});
    const QString seeded = qvtest::SeedListingData(s_);
    QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
    try {
      reportstest::SeedResultData(s_);
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    // The particulars of A1 only the master list prints.
    s_.exec("UPDATE Student SET UPSRYear = 2025, UPSRKod = '1', UPSRNo = 'PA001A123', UPSRB1 = 'A', UPSRB2 = 'B', UPSRC1 = 'C', "
            "UPSRC2 = 'A', UPSRE = 'B', UPSRE1 = 'A', UPSRM = 'A', UPSRS = 'B', UPSRP = 'L', UPSRSP = 'IV', "
            "TfFrom = 'SK Bukit Indah Jaya', OldCode = 'X0001', TDate = '2026-03-02', QuitTo = 'SK Seri Serdang', "
            "QRem = 'Berpindah mengikut keluarga ke Serdang', ExC4 = 'PKK', ExC5 = 'BOLA', "
            "Remark = 'Pengawas perpustakaan yang rajin' WHERE Code = 'A1'");
    s_.exec("UPDATE Student SET ResultGrp = 'Kumpulan Cemerlang'");
    // Test names as long as their column holds, and of several short words.
    s_.exec("UPDATE TestFile SET TDesc = ? WHERE Standard = '4' AND TestNo = 1", {kTest1});
    s_.exec("UPDATE TestFile SET TDesc = ? WHERE Standard = '4' AND TestNo = 2", {kTest2});
    windows_ = qvtest::ReportWindowsByFolder(s_.main());
  }

  void printsWhatItNames_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("layout");   // the layout's name, or "" for every layout of the folder
    QTest::addColumn<QString>("type");     // the report type chosen on the window, or ""
    QTest::addColumn<QStringList>("whole");  // printed whole
    QTest::addColumn<QStringList>("absent");  // no text of the pages is one of these
    QTest::addColumn<QStringList>("apart");   // headings two millimetres from their neighbours
    const QString ic = QStringLiteral("161130-10-1234"), born = QStringLiteral("30/11/2016");
    const auto desc = [this](const char* table, const char* code) {
      return scalar(QStringLiteral("SELECT Description FROM %1 WHERE Code = '%2'").arg(QLatin1String(table), QLatin1String(code)));
    };
    // The particulars the reports name.
    QTest::newRow("SEGAK: student ID and IC") << "Segak Skor Report" << "" << ""
        << QStringList{QStringLiteral("A1   ") + ic} << QStringList{} << QStringList{};
    QTest::newRow("co-curricular marks: IC and birth date") << "Co-Curriculum Mark Report" << "" << ""
        << QStringList{ic, born} << QStringList{} << QStringList{};
    QTest::newRow("honours: IC, birth date, memberships, class teacher")
        << "Co-Curriculum Honour Report" << "" << ""
       
        << QStringList{ic, born, desc("ExClass", "PKR"), desc("ExClass", "CAT"), desc("ExClass", "BOL"), kTeacher}
        << QStringList{} << QStringList{};
    QTest::newRow("visitors: third address line and state")
        << "Visitor Listing" << "" << ""
        << QStringList{scalar(QStringLiteral("SELECT Addr3 FROM Visitor WHERE IcNo = '850505-05-5055'")),
                       scalar(QStringLiteral("SELECT State FROM Visitor WHERE IcNo = '850505-05-5055'"))}
        << QStringList{} << QStringList{};
    QTest::newRow("head count (2,3): result group and teachers")
        << "Head Count (2,3)" << "" << "" << QStringList{"Kumpulan Cemerlang", kTeacher} << QStringList{} << QStringList{};
    QTest::newRow("head count (6): Chinese names") << "Head Count (6)" << "" << ""
        << QStringList{kChineseName} << QStringList{} << QStringList{};
    QTest::newRow("marks by test: Chinese names") << "Mark Analyse By Test" << "" << ""
        << QStringList{kChineseName} << QStringList{} << QStringList{};
    QTest::newRow("UPSR subject analysis: passes per paper, no F column")
        << "UPSR Subject Analysis by Test" << "*Subject Analysis (ALL)" << "" << QStringList{"Lulus", "Lulus Semua"} << QStringList{"F"}
        << QStringList{"Jumlah", "Lulus", "Lulus Semua"};
    QTest::newRow("UPSR subject analysis by semester: passes per paper, no F column")
        << "UPSR Subject Analysis by Semester" << "*Subject Analysis (ALL)" << "" << QStringList{"Lulus", "Lulus Semua"} << QStringList{"F"}
        << QStringList{"Jumlah", "Lulus", "Lulus Semua"};
    QTest::newRow("master list: what its purpose names")
        << "Student Master List" << "" << ""
        << QStringList{"PA001A123",
                       "B / A",
                       "SK Bukit Indah Jaya",
                       "X0001",
                       "02/03/2026",
                       "SK Seri Serdang",
                       "Berpindah mengikut keluarga ke Serdang",
                       "PKP  PSS",
                       "Pengawas perpustakaan yang rajin",
                       desc("ExClass", "PKK"),
                       desc("ExClass", "BOLA"),
                       desc("State", "SL"),
                       "03-8945 1234 / 03-8945 5555",
                       "019-876 5432",
                       "88,888.88",
                       scalar(QStringLiteral("SELECT Addr3 FROM Parent WHERE IcNo = '800101-14-2468'"))}
        << QStringList{} << QStringList{};
    // Texts as long as their columns hold, and headings, printed whole and apart.
    // The mark analyses print a subject of marks, the TP analyses a subject of TP levels.
    const QString tpSubject = scalar(QStringLiteral("SELECT Description FROM Subject WHERE Code = 'TPBM'"));
    for (const char* folder : {"Mark Analysis By Class", "Mark Analysis By Class (Standard)", "Mark Analysis By Class (School)",
                               "Mark Analysis By Subject", "Mark Analysis By Subject (All Standard)", "Mark Sheet Checking Report"})
      QTest::newRow(qPrintable(QStringLiteral("35-character subject name: ") + QLatin1String(folder)))
          << folder << "" << "" << QStringList{kSubject} << QStringList{} << QStringList{};
    for (const char* folder : {"TP Analysis By Class", "TP Analysis By Class (Standard)", "TP Analysis By Class (School) ",
                               "TP Analysis By Subject", "TP Analysis By Subject (All Standard)"})
      QTest::newRow(qPrintable(QStringLiteral("35-character subject name: ") + QLatin1String(folder)))
          << folder << "" << "" << QStringList{tpSubject} << QStringList{} << QStringList{};
    QTest::newRow("secondary school statistic: 35-character school name")
        << "Student Statistic By Secondary School (Race)" << "" << ""
        << QStringList{desc("SecdrSch", "SMK001")} << QStringList{} << QStringList{};
    QTest::newRow("class analysis: income titles apart")
        << "Class Analysis" << "" << "Parent Income"
        << QStringList{"<=RM1000", "<=RM2000", "<=RM3000", ">RM3000"} << QStringList{}
        << QStringList{"<=RM1000", "<=RM2000", "<=RM3000", ">RM3000"};
    QTest::newRow("UPSR distinction listing: headings apart")
        << "UPSR Distinction Analysis" << "*UPSR Distinction Listing" << ""
        << QStringList{"Bil. Lulus", "Lulus Semua"} << QStringList{} << QStringList{"Bil. Lulus", "Lulus Semua"};
    QTest::newRow("UPSR distinction summary: headings apart")
        << "UPSR Distinction Analysis" << "*UPSR Distinction Summary" << ""
        << QStringList{"Bil. Lulus", "Lulus Semua"} << QStringList{} << QStringList{"Bil. Lulus", "Lulus Semua"};
    // The report card's headings name the tests whole: wrapped in the narrow columns of the
    // second semester's card between words, smaller where a word is wider than the column
    // ("SEMESTER", not "SEMESTE" and "R"; "PEPERIKSAAN" is too wide even at 7 pt).
    QTest::newRow("report card S1: test names") << "Report Card" << "*REPORT CARD S1" << ""
        << QStringList{kTest1, kTest2} << QStringList{} << QStringList{};
    QTest::newRow("report card S2: test names") << "Report Card" << "*REPORT CARD S2" << ""
        << QStringList{kTest2, QStringLiteral("SEMESTER")} << QStringList{QStringLiteral("SEMESTE")} << QStringList{};
    QTest::newRow("in/out listing: sex as L/P") << "Student In/Out Listing" << "" << ""
        << QStringList{"P"} << QStringList{"M", "F"} << QStringList{};
  }
  void printsWhatItNames() {
    QFETCH(QString, folder);
    QFETCH(QString, layout);
    QFETCH(QString, type);
    QFETCH(QStringList, whole);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, apart);
    int printedLayouts = 0;
    for (const TRbLayoutEntry& e : BuiltInFactoryLayouts()) {
      if (e.Folder.trimmed() != folder.trimmed() || (!layout.isEmpty() && e.Name != layout)) continue;
      ++printedLayouts;
      QTemporaryDir dir;
      const qvtest::PrintedLayout printed =
          qvtest::PrintThroughWindow(s_.main(), windows_, e, dir.filePath(QStringLiteral("report.pdf")), [&type](TrepRbRep& rep) {
            if (type.isEmpty()) return;
            auto* box = rep.findChild<QComboBox*>(QStringLiteral("cboRepType"));
            QVERIFY(box && box->findText(type) >= 0);
            box->setCurrentIndex(box->findText(type));
          });
      QVERIFY2(printed.Failure.isEmpty(), qPrintable(e.Name + QStringLiteral(": ") + printed.Failure));
      QVERIFY2(printed.Messages.isEmpty(), qPrintable(e.Name + QStringLiteral(": ") + printed.Messages.join(QStringLiteral("; "))));
      const qv::report::RenderedReport& out = printed.Rep->ppReport.LastOutput();
      QVERIFY(out.pageCount() > 0);
      for (const QString& w : whole)
        QVERIFY2(PrintedWhole(out, w), qPrintable(e.Name + QStringLiteral(": '") + w + QStringLiteral("' is not printed whole:\n") +
                                                  qvtest::RenderedText(out).left(3000)));
      for (const QString& a : absent) QVERIFY2(Printed(out, a) == 0, qPrintable(e.Name + QStringLiteral(": '") + a + QStringLiteral("' printed")));
      // Headings of neighbouring columns stand two millimetres apart, so that they read as two.
      const QStringList faults = qvtest::PrintingFaults(out) + qvtest::CutFigures(out) + qvtest::TextsRunTogether(out, whole) +
                                 qvtest::TextsRunTogether(out, apart, 20);
      QVERIFY2(faults.isEmpty(), qPrintable(e.Name + u'\n' + faults.mid(0, 12).join(u'\n')));
    }
    QVERIFY2(printedLayouts > 0, "no such layout");
  }

  // The honours kept in the Honour window print on the cards of the semester they were ticked for
  // (A1's, ticked Honour Sem1 and Certificate, on the semester-1 card; A2's, ticked Honour Sem2, on
  // the semester-2 card) and on the co-curricular mark report. A2's comments print in Malay and in
  // Chinese as the comment table words them (one of them in Chinese only); the semester-2 card
  // prints the semester-1 comments too.
  void cardAndMarkReportPrintHonoursAndComments() {
    for (const char* sql : {"INSERT INTO ExStage (Code, Description) VALUES ('ZN', 'Peringkat Zon')",
                            "INSERT INTO ExAchiv (Code, Description, StgCode) VALUES ('ZJ', 'Johan Zon', 'ZN')",
                            "INSERT INTO ExAchiv (Code, Description, StgCode) VALUES ('ZT', 'Tempat Ketiga', 'ZN')",
                            "INSERT INTO ExConTest (Code, Description, CCType) VALUES ('ZPID', 'Pidato Bahasa Melayu', 'C')",
                            "INSERT INTO ExConTest (Code, Description, CCType) VALUES ('ZCAT', 'Catur Terbuka', 'S')",
                            "INSERT INTO Comen (Code, MDesc, CDesc) VALUES ('ZK1', 'Rajin belajar', '专心上课')",
                            "INSERT INTO Comen (Code, MDesc, CDesc) VALUES ('ZK2', '', '热心服务班级')",
                            "INSERT INTO Comen (Code, MDesc, CDesc) VALUES ('ZK3', 'Teruskan usaha', '继续努力')",
                            "UPDATE StuComeD SET Comen1 = 'ZK1', Comen2 = 'ZK2' WHERE StuID = 'A2' AND SmesYear = 2026 AND SmesNo = 1",
                            "INSERT INTO StuComeD (Class, SmesYear, SmesNo, ItemNo, StuID, Comen1) VALUES ('4A', 2026, 2, 1, 'A2', 'ZK3')"})
      s_.exec(sql);
    const auto restore = qScopeGuard([this] {
      for (const char* sql : {"DELETE FROM HonorD WHERE TrxNo IN (SELECT TrxNo FROM Honor WHERE ExContest STARTING WITH 'Z')",
                              "DELETE FROM Honor WHERE ExContest STARTING WITH 'Z'", "DELETE FROM StuComeD WHERE StuID = 'A2' AND SmesNo = 2",
                              "UPDATE StuComeD SET Comen1 = 'KM0001', Comen2 = 'KM0002' WHERE StuID = 'A2' AND SmesNo = 1",
                              "DELETE FROM Comen WHERE Code STARTING WITH 'Z'", "DELETE FROM ExAchiv WHERE Code STARTING WITH 'Z'",
                              "DELETE FROM ExStage WHERE Code = 'ZN'", "DELETE FROM ExConTest WHERE Code STARTING WITH 'Z'"})
        s_.exec(sql);
      RebuildHonourRemarks(s_.db(), {QStringLiteral("A1"), QStringLiteral("A2")});
    });
    {
      TdmCcHnr dm(&s_.db(), s_.main().Session);
      const struct {
        const char *Contest, *Achiv, *Student;
        int Sem1, Sem2, Cert;
      } honours[] = {{"ZPID", "ZJ", "A1", 1, 0, 1}, {"ZCAT", "ZT", "A2", 0, 1, 0}};
      for (const auto& h : honours) {
        Dataset& m = *dm.tblHonorM;
        m.Append();
        const std::pair<const char*, QVariant> values[] = {
            {"CCTYPE", "C"}, {"EXCONTEST", h.Contest}, {"EXSTAGE", "ZN"}, {"EXACHIV", h.Achiv},
            {"EXDATE", QDateTime(QDate(2026, 5, 4), QTime(0, 0))}, {"EXREPCRD1", h.Sem1}, {"EXREPCRD2", h.Sem2}, {"EXCERT", h.Cert}};
        for (const auto& [f, v] : values) m.FieldByName(QLatin1String(f)).SetValue(v);
        dm.OpenStudents(QStringLiteral("4A"));
        QVERIFY(dm.AddSelectedStudents({QLatin1String(h.Student)}).isEmpty());
        m.Post();
      }
    }
    const QString a1 = QStringLiteral("Peringkat Zon-Pidato Bahasa Melayu-Johan Zon");
    const QString a2 = QStringLiteral("Peringkat Zon-Catur Terbuka-Tempat Ketiga");
    const struct {
      const char *folder, *layout;
      int period;  // the card's semester, 0 for the mark report
      QStringList printed, absent;
    } reports[] = {
        {"Report Card", "*REPORT CARD S1", 1, {a1, QStringLiteral("Rajin belajar"), QStringLiteral("专心上课"), QStringLiteral("热心服务班级")},
         {a2, QStringLiteral("继续努力")}},
        {"Report Card", "*REPORT CARD S2", 2,
         {a2, QStringLiteral("专心上课"), QStringLiteral("热心服务班级"), QStringLiteral("Teruskan usaha"), QStringLiteral("继续努力")},
         {a1}},
        {"Co-Curriculum Mark Report", "", 0,
         {QStringLiteral("Pidato Bahasa Melayu"), QStringLiteral("Catur Terbuka"), QStringLiteral("Peringkat Zon - Johan Zon"),
          QStringLiteral("Peringkat Zon - Tempat Ketiga")},
         {}},
    };
    for (const auto& r : reports) {
      const QVector<TRbLayoutEntry> layouts = BuiltInFactoryLayouts();
      const auto e = std::find_if(layouts.cbegin(), layouts.cend(), [&r](const TRbLayoutEntry& l) {
        return l.Folder.trimmed() == QLatin1String(r.folder) && (!*r.layout || l.Name == QLatin1String(r.layout));
      });
      QVERIFY2(e != layouts.cend(), r.folder);
      QTemporaryDir dir;
      const qvtest::PrintedLayout printed =
          qvtest::PrintThroughWindow(s_.main(), windows_, *e, dir.filePath(QStringLiteral("report.pdf")), [&r](TrepRbRep& rep) {
            if (auto* period = rep.findChild<QComboBox*>(QStringLiteral("cboPeriod")); period && r.period > 0)
              period->setCurrentIndex(r.period - 1);
          });
      QVERIFY2(printed.Failure.isEmpty(), qPrintable(printed.Failure));
      QVERIFY2(printed.Messages.isEmpty(), qPrintable(printed.Messages.join(QStringLiteral("; "))));
      const qv::report::RenderedReport& out = printed.Rep->ppReport.LastOutput();
      const QString text = qvtest::RenderedText(out);
      for (const QString& t : r.printed)
        QVERIFY2(text.contains(t), qPrintable(e->Name + QStringLiteral(": '") + t + QStringLiteral("' is not printed")));
      for (const QString& t : r.absent)
        QVERIFY2(!text.contains(t), qPrintable(e->Name + QStringLiteral(": '") + t + QStringLiteral("' is printed")));
      const QStringList faults = qvtest::PrintingFaults(out);
      QVERIFY2(faults.isEmpty(), qPrintable(e->Name + u'\n' + faults.mid(0, 12).join(u'\n')));
    }
  }

  // A pupil's average prints with the same decimals on the report card as on the result sheets
  // (three, as it is calculated): A2's marks 50.02, 70 and 90 and TP level 2 average 53.005.
  void averageAlikeOnCardAndSheets() {
    s_.exec("UPDATE MarkShD SET Mark = 50.02 WHERE StuID = 'A2' AND Subject = 'BM' AND TestNo = 1");
    const auto restore = qScopeGuard([this] { s_.exec("UPDATE MarkShD SET Mark = 50 WHERE StuID = 'A2' AND Subject = 'BM' AND TestNo = 1"); });
    const struct {
      const char *folder, *layout;
    } reports[] = {{"Report Card", "*REPORT CARD S1"},
                   {"Report Card", "*REPORT CARD S2"},
                   {"Semester Result Sheet", "*Semester Result Sheet - Listing"},
                   {"Monthly Result Sheet", "*Monthly Result Sheet - Listing"}};
    const QVector<TRbLayoutEntry> layouts = BuiltInFactoryLayouts();
    for (const auto& r : reports) {
      const auto e = std::find_if(layouts.cbegin(), layouts.cend(), [&r](const TRbLayoutEntry& l) {
        return l.Folder.trimmed() == QLatin1String(r.folder) && l.Name == QLatin1String(r.layout);
      });
      QVERIFY2(e != layouts.cend(), r.layout);
      QTemporaryDir dir;
      const qvtest::PrintedLayout printed = qvtest::PrintThroughWindow(s_.main(), windows_, *e, dir.filePath(QStringLiteral("report.pdf")));
      QVERIFY2(printed.Failure.isEmpty(), qPrintable(printed.Failure));
      const qv::report::RenderedReport& out = printed.Rep->ppReport.LastOutput();
      QVERIFY2(Printed(out, QStringLiteral("53.005")) > 0, qPrintable(QLatin1String(r.layout) + u'\n' + qvtest::RenderedText(out).left(3000)));
    }
  }

  // The result sheet as a workbook: one row per pupil, the pupil's marks (wrapped on the printed
  // sheet) whole in one cell of that row as their text stood, no row holding the rest of a cell.
  void resultSheetWorkbookRowPerPupil() {
    const QVector<TRbLayoutEntry> layouts = BuiltInFactoryLayouts();
    const auto e = std::find_if(layouts.cbegin(), layouts.cend(), [](const TRbLayoutEntry& l) {
      return l.Folder.trimmed() == u"Semester Result Sheet" && l.Name == u"*Semester Result Sheet - Listing";
    });
    QVERIFY(e != layouts.cend());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sheet.xlsx"));
    const qvtest::PrintedLayout printed = qvtest::PrintThroughWindow(s_.main(), windows_, *e, file);
    QVERIFY2(printed.Failure.isEmpty(), qPrintable(printed.Failure));
    // The marks of 6A's pupils (eight papers) wrap on the printed sheet.
    const qv::report::RenderedReport& out = printed.Rep->ppReport.LastOutput();
    bool wrapped = false;
    for (const auto& page : out.pages)
      for (const auto& p : page.items) wrapped = wrapped || (p.kind == qv::report::Primitive::Text && p.continued);
    QVERIFY2(wrapped, qPrintable(qvtest::RenderedText(out).left(3000)));
    const QList<QStringList> rows = WorkbookRows(file);
    QVERIFY(!rows.isEmpty());
    // A row holding marks ("BI 60(B)") is a pupil's, with his class; no row holds only the rest of
    // a wrapped cell.
    static const QRegularExpression mark(QStringLiteral("[A-Z]+ \\*?[0-9.]+\\(\\*?[A-F]\\)"));
    int pupils = 0;
    for (const QStringList& row : rows) {
      const qsizetype marks = std::find_if(row.cbegin(), row.cend(), [](const QString& c) { return mark.match(c).hasMatch(); }) - row.cbegin();
      if (marks == row.size()) continue;
      bool numbered = false;  // the pupil's number on the sheet
      row.value(0).toInt(&numbered);
      QVERIFY2(numbered && !row.value(1).isEmpty(), qPrintable(row.join(u'|')));
      if (!row.at(marks).startsWith(QStringLiteral("CH01 "))) continue;
      ++pupils;
      // The marks as their text stood, each paper two blanks from the next: no line break where
      // the printed sheet wrapped them.
      static const QRegularExpression paper(QStringLiteral("^[A-Z][A-Z0-9]* \\S+$"));
      QVERIFY2(!row.at(marks).contains(u'\n'), qPrintable(row.at(marks)));
      for (const QString& one : row.at(marks).split(QStringLiteral("  ")))
        QVERIFY2(paper.match(one).hasMatch(), qPrintable(row.at(marks)));
      for (const char* subject : {"CH02", "ING01", "ING02", "MA01", "MA02", "MATH", "SAINS"})
        QVERIFY2(row.at(marks).contains(QLatin1String(subject)), qPrintable(row.join(u'|')));
    }
    QStringList all;
    for (const QStringList& row : rows) all << row.join(u'|');
    QVERIFY2(pupils == 12, qPrintable(all.join(u'\n').left(4000)));  // 6A's, of eight papers each
  }
};

QV_REGISTER_TEST(tst_ReportContents)
#include "tst_ReportContents.moc"
