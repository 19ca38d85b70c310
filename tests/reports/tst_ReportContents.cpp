// What the reports name, printed whole where a clerk reads it. Each layout is printed from its own
// report window to a PDF file on a school whose records are as long as their columns hold (the
// listing and result records of the factory layout check); the texts and figures each report
// names are on its pages, none cut short (a long text may wrap onto the lines below it) nor run
// into its neighbour, the headings it must not print are not there, and nothing on its pages is
// illegible.
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

#include "app/ModuleForms.h"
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
};

QV_REGISTER_TEST(tst_ReportContents)
#include "tst_ReportContents.moc"
