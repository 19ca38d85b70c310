// The Head Count (4) window: opened from its menu item; the subject range and the order hidden,
// the "Student ID" range with its checks, the base report key, and the factory layout rendered to
// PDF with the class header and the students' paper columns.
#include <QComboBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "headcount/HeadCountForms.h"
#include "headcount/kdHCSubj.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "shell/kdMain.h"
#include "tests/headcount/HCountSchool.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace hctest;

class tst_kdHCSubj : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void reportWindow() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcsubjw.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 3);
    RegisterHeadCountForms();
    qvtest::MenuWindow menu(school);
    menu.Main().MainModule()->Session.WorkDate = QDate(2016, 3, 1);
    QVERIFY(menu.Available(QStringLiteral("repHCSubj")));
    auto* r = qobject_cast<TrepHCSubj*>(menu.Open(QStringLiteral("repHCSubj")));
    QVERIFY(r);
    QCOMPARE(r->windowTitle(), QStringLiteral("Head Count (4)"));
    QVERIFY(r->RangeEdits[1].first->isHidden());
    QVERIFY(r->cboOrderBy->isHidden());
    QVERIFY(r->cboFromCode && !r->cboFromCode->isHidden());
    QCOMPARE(r->cboFromCode->Text(), QStringLiteral("S01"));
    QCOMPARE(r->cboToCode->Text(), QStringLiteral("S03"));
    QCOMPARE(r->ReportKey, QStringLiteral("repHCSubj-Head Count (4)"));

    // A code not on file, and a reversed range.
    school.msgs->Texts.clear();
    r->cboFromCode->Edit()->setText(QStringLiteral("ZZ9"));
    QVERIFY(!r->cboFromCode->ValidateText());
    QCOMPARE(school.msgs->Texts, QStringList{QStringLiteral("Code ZZ9 Not Found !")});
    school.msgs->Texts.clear();
    r->cboFromCode->Edit()->setText(QStringLiteral("S03"));
    r->cboToCode->Edit()->setText(QStringLiteral("S01"));
    QVERIFY(!r->PrepareReport());
    QCOMPARE(school.msgs->Texts, QStringList{QStringLiteral("Invalid Range For Student ID")});

    // The hidden subject range holds every subject on file; a school with none is told so, not
    // asked for a starting subject it cannot see.
    r->cboFromCode->Edit()->setText(QStringLiteral("S01"));
    r->cboToCode->Edit()->setText(QStringLiteral("S03"));
    const QString fromSubject = r->RangeEdits[1].first->Text(), toSubject = r->RangeEdits[1].second->Text();
    QVERIFY(!fromSubject.isEmpty());
    r->RangeEdits[1].first->Edit()->clear();
    r->RangeEdits[1].second->Edit()->clear();
    school.msgs->Texts.clear();
    QVERIFY(!r->PrepareReport());
    QCOMPARE(school.msgs->Texts, QStringList{QStringLiteral("There is no Subject on file to report on !")});
    r->RangeEdits[1].first->Edit()->setText(fromSubject);
    r->RangeEdits[1].second->Edit()->setText(toSubject);
    QVERIFY2(r->SelectReportFormat(QStringLiteral("*Head Count (4)"), false) >= 0, "no factory layout");
    QVERIFY(r->PrepareReport());
    QCOMPARE(r->Data().Lines()->RecordCount(), 3);
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(*r, dir.filePath(QStringLiteral("hc4.pdf")));
    for (const char* want : {"Class 4A", "Empat Amanah", "S02", "Name S03", "1C"})
      QVERIFY2(text.contains(QLatin1String(want)), qPrintable(want + QStringLiteral(" in ") + text));
  }

  // A pupil's line holds, under each paper, the UPSR grade, TOV, ETR and the four tracked tests
  // with their grades, each on a line of its own name, and the counts of the grades at the end
  // of each line. S01: UPSR B+ in M; TOV 41 (test 2); ATI2 test 2; ATI4 the second semester's
  // average of 50, 51 and 51.5.
  void paperColumnsAndTrackedTests() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcsubjati.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 3);
    AddSecondSemesterMarks(main);
    Exec(main, QStringLiteral("UPDATE Student SET UPSRB1 = 'A', UPSRB2 = 'D' WHERE Code = 'S01'"));
    RegisterHeadCountForms();
    qvtest::MenuWindow menu(school);
    menu.Main().MainModule()->Session.WorkDate = QDate(2016, 3, 1);
    auto* r = qobject_cast<TrepHCSubj*>(menu.Open(QStringLiteral("repHCSubj")));
    QVERIFY(r);
    QVERIFY(r->SelectReportFormat(QStringLiteral("*Head Count (4)"), false) >= 0);
    QVERIFY(r->PrepareReport());
    QTemporaryDir dir;
    qv::report::RenderedReport out;
    QString error;
    QVERIFY2(r->ppReport.Render(out, &error), qPrintable(error));
    QVERIFY2(qv::report::ExportPdf(out, dir.filePath(QStringLiteral("hc4ati.pdf")), &error), qPrintable(error));
    const QStringList lines = out.pageLines(0);
    const auto lineOf = [&](const QString& start) {
      for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(QStringLiteral(" S01 "))) {
          for (qsizetype j = i; j < lines.size() && j < i + 8; ++j)
            if (lines[j].contains(start + u' ') || lines[j].endsWith(start)) return lines[j].mid(lines[j].indexOf(start)).trimmed();
        }
      return QString();
    };
    // Only M is mapped to a subject: the other papers' UPSR grades are not its figures.
    QVERIFY2(!lineOf(QStringLiteral("UPSR")).isEmpty(), qPrintable(lines.join(u'\n')));
    QCOMPARE(lineOf(QStringLiteral("UPSR")), QStringLiteral("UPSR B+"));
    QCOMPARE(lineOf(QStringLiteral("TOV")), QStringLiteral("TOV 41 C 1C"));
    QCOMPARE(lineOf(QStringLiteral("ETR")), QStringLiteral("ETR 46 C 1C"));
    QCOMPARE(lineOf(QStringLiteral("ATI1")), QStringLiteral("ATI1"));
    QCOMPARE(lineOf(QStringLiteral("ATI2")), QStringLiteral("ATI2 41 C 1C"));
    QCOMPARE(lineOf(QStringLiteral("ATI4")), QStringLiteral("ATI4 50.83 C 1C"));
    // The UPSR grade stands under its own paper's heading.
    const qv::report::Primitive *heading = nullptr, *grade = nullptr;
    for (const qv::report::Primitive& p : out.pages.at(0).items) {
      if (p.text == u"M" && p.label) heading = &p;
      if (p.text == u"B+") grade = &p;
    }
    QVERIFY(heading && grade);
    QVERIFY(grade->rect.left() >= heading->rect.left() && grade->rect.right() <= heading->rect.right());
  }
};
QV_REGISTER_TEST(tst_kdHCSubj)
#include "tst_kdHCSubj.moc"
