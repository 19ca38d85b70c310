// The Head Count (2,3) window: opened by its form name, its criteria defaults and report key
// before and after the order is picked, Preview with the warning for a standard without
// settings, the report variables, and each factory layout rendered to PDF.
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "framework/FormFuc.h"
#include "headcount/HeadCountForms.h"
#include "headcount/kdHCountLs.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "shell/FormRegistry.h"
#include "tests/headcount/HCountSchool.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace hctest;

namespace {
// The window opened by its form name for the supervisor, on the school's connection.
struct THCountLsWindow {
  // Owns the window. Rep is a typed pointer to the same object, and is null if the form found by
  // name is of another class.
  std::unique_ptr<QWidget> Window;
  TrepHCount* Rep = nullptr;
  // The provider keeps main by reference, so the school must be declared before this struct and
  // outlive it.
  explicit THCountLsWindow(TdmMain& main) {
    Login(main, QStringLiteral("SUP"), true);
    SetMainConnectionProvider([&main] { return main.db; });
    RegisterHeadCountForms();
    Window.reset(FindFormClass(QStringLiteral("repHCount"))(main, nullptr));
    Rep = qobject_cast<TrepHCount*>(Window.get());
  }
  // The window is destroyed while the provider can still answer it; the provider is cleared
  // afterwards, before the main it refers to goes.
  ~THCountLsWindow() {
    Window.reset();
    SetMainConnectionProvider({});
  }
};
}  // namespace

class tst_kdHCountLs : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Works on one window throughout, so each step starts from the criteria, order and messages left
  // by the step before.
  void previewAndLayouts() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcrep.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 3);
    // A pupil in 5A brings in standard 5, which has no usable head-count settings; this is what
    // Preview warns about below.
    AddStudent(main, QStringLiteral("C01"), QStringLiteral("5A"), 1);
    const THCountLsWindow w(main);
    TrepHCount* r = w.Rep;
    QVERIFY(r);
    QCOMPARE(r->objectName(), QStringLiteral("repHCount"));
    QCOMPARE(r->ReportKey, QStringLiteral("Head Count (2,3) - By "));
    QCOMPARE(r->RangeEdits[0].first->Text(), QStringLiteral("4A"));
    QCOMPARE(r->RangeEdits[0].second->Text(), QStringLiteral("5A"));
    QCOMPARE(r->RangeEdits[1].first->Text(), QStringLiteral("AGAMA"));
    QCOMPARE(r->RangeEdits[1].second->Text(), QStringLiteral("SAINS"));
    QCOMPARE(r->spnFromYear->value(), 2016);
    // Picking the order completes the report key, which until now ended in "By ".
    r->cboOrderBy->setCurrentIndex(0);
    QCOMPARE(r->ReportKey, QStringLiteral("Head Count (2,3) - By Class"));

    bool previewed = false;
    // The hook is called with the rendered report, so the flag tells whether Preview got as far as
    // an output.
    r->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    r->btnPreview->click();
    QVERIFY2(previewed, qPrintable(school.msgs->Texts.join(u';')));
    // The warning names standard 5 but does not stop the preview, as the flag was already found
    // true.
    QVERIFY(school.msgs->Texts.contains(TrepHCRep::MissingMessage({QStringLiteral("5")})));
    QCOMPARE(r->ReportVariable(QStringLiteral("Range_Class")).toString(), QStringLiteral("Class: From 4A To 5A"));
    QCOMPARE(r->ReportVariable(QStringLiteral("Range_Subject")).toString(), QStringLiteral("Subject: From AGAMA To SAINS"));
    QCOMPARE(r->ReportVariable(QStringLiteral("Range_Test")).toString(), QStringLiteral("Year: 2016"));
    QCOMPARE(r->ReportVariable(QStringLiteral("Rep_Order")).toString(), QStringLiteral("Class"));

    // A reversed class range prints nothing.
    r->RangeEdits[0].first->SetText(QStringLiteral("6A"));
    // Still true from the first preview; without the reset the refusal of 6A to 5A could not be
    // seen.
    previewed = false;
    r->btnPreview->click();
    QVERIFY(!previewed);
    QVERIFY(school.msgs->Texts.contains(QStringLiteral("Invalid Range For Class")));
    // Back to a valid range, which the layouts below are prepared with.
    r->RangeEdits[0].first->SetText(QStringLiteral("4A"));

    QTemporaryDir dir;
    for (const QString& layout : {QStringLiteral("*By Class"), QStringLiteral("*By Standard"), QStringLiteral("*Head Count (2,3)")}) {
      // A negative result means that no layout of this name was selected. The layout has to be
      // chosen before the report is prepared, and the report prepared before it is rendered.
      QVERIFY2(r->SelectReportFormat(layout, false) >= 0, qPrintable(layout));
      QVERIFY(r->PrepareReport());
      qv::report::RenderedReport out;
      QString error;
      QVERIFY2(r->ppReport.Render(out, &error), qPrintable(error));
      const QString pdf = dir.filePath(QStringLiteral("hc.pdf"));
      QVERIFY2(qv::report::ExportPdf(out, pdf, &error), qPrintable(error));
      QFile f(pdf);
      QVERIFY(f.open(QIODevice::ReadOnly));
      // A PDF begins with these five bytes, so an empty file or another format fails here.
      QCOMPARE(f.read(5), QByteArray("%PDF-"));
      // A pupil's code on the first page shows that the layout printed data and not just its
      // headings.
      QVERIFY(out.pageLines(0).join(u'\n').contains(QStringLiteral("S02")));
    }
  }

  // A tracked test read as the second semester's average of 50, 51 and 51.5 prints to two
  // decimals, in the size of the line's other marks and beside its grade, not over it.
  void fractionalAverageprintsAsAMark() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcrepati.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 3);
    // Gives S01 the three marks behind the average: (50 + 51 + 51.5) / 3 = 50.833..., expected in
    // print as 50.83.
    AddSecondSemesterMarks(main);
    const THCountLsWindow w(main);
    TrepHCount* r = w.Rep;
    QVERIFY(r);
    r->RangeEdits[0].second->SetText(QStringLiteral("4B"));
    r->cboOrderBy->setCurrentIndex(0);
    QVERIFY(r->SelectReportFormat(QStringLiteral("*By Class"), false) >= 0);
    QVERIFY(r->PrepareReport());
    qv::report::RenderedReport out;
    QString error;
    QVERIFY2(r->ppReport.Render(out, &error), qPrintable(error));
    QTemporaryDir dir;
    QVERIFY2(qv::report::ExportPdf(out, dir.filePath(QStringLiteral("ati.pdf")), &error), qPrintable(error));
    // S01: TOV 41 (test 2), ATI2 41, ATI4 the average.
    QString line;
    // Lines are read in page order, and one starting with "Standard " settles which subject the
    // pupil lines after it belong to. An S01 line is taken only under MATH; if there are several,
    // the last one stays.
    bool maths = false;
    for (const QString& l : out.pageLines(0)) {
      if (l.startsWith(QStringLiteral("Standard "))) maths = l.contains(QStringLiteral(" MATH "));
      if (maths && l.contains(QStringLiteral(" S01 "))) line = l;
    }
    // The spaces on both sides keep 41 from matching inside a longer number, and the C ties each
    // mark to its grade.
    QVERIFY2(line.contains(QStringLiteral(" 41 C ")) && line.contains(QStringLiteral(" 50.83 C ")), qPrintable(line));
    // These point into the items of out, so out must not be rendered again or changed while they
    // are in use.
    const qv::report::Primitive *average = nullptr, *mark = nullptr, *grade = nullptr;
    for (const qv::report::Primitive& p : out.pages.at(0).items) {
      if (p.text == u"50.83") average = &p;
      if (p.text == u"41" && !mark) mark = &p;
    }
    QVERIFY(average && mark);
    // Looks for the nearest C on the average's row that starts at or beyond its right edge. A
    // grade printed over the number would start further left and be passed over.
    for (const qv::report::Primitive& p : out.pages.at(0).items)
      if (p.text == u"C" && p.rect.top() == average->rect.top() && p.rect.left() >= average->rect.right() &&
          (!grade || p.rect.left() < grade->rect.left()))
        grade = &p;
    QVERIFY(grade);
    // Compares the fonts themselves, since two different indexes may stand for equal fonts.
    QCOMPARE(out.fonts.at(average->font), out.fonts.at(mark->font));
    QVERIFY(!average->cut);
  }
};
QV_REGISTER_TEST(tst_kdHCountLs)
#include "tst_kdHCountLs.moc"
