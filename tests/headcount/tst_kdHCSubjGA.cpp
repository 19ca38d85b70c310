// The Head Count (5) window: opened from its menu item; its report key, hidden subject range,
// Preview by standard writing the settings and its factory layout rendered to PDF.
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "framework/FormFuc.h"
#include "headcount/HeadCountForms.h"
#include "headcount/kdHCSubjGA.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "shell/kdMain.h"
#include "tests/headcount/HCountSchool.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace hctest;

// Runs one window through two passes over the same school: a click on Preview, whose effect on the
// settings table is read back, then a layout chosen by name, prepared, rendered and exported. The
// order chosen before the first pass still holds in the second.
class tst_kdHCSubjGA : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void reportWindow() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcsgw.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 3);
    RegisterHeadCountForms();
    qvtest::MenuWindow menu(school);
    menu.Main().MainModule()->Session.WorkDate = QDate(2016, 3, 1);
    auto* r = qobject_cast<TrepHCSubjG*>(menu.Open(QStringLiteral("repHCSubjG")));
    QVERIFY(r);
    QCOMPARE(r->windowTitle(), QStringLiteral("Head Count (5)"));
    QCOMPARE(r->ReportKey, QStringLiteral("repHCSubjG-Head Count (5)"));
    QVERIFY(r->RangeEdits[1].first->isHidden());
    QCOMPARE(r->spnFromYear->value(), 2016);
    // Though hidden, the range must hold a subject code from the start, since the user cannot fill
    // it in.
    QCOMPARE(r->RangeEdits[1].first->Text(), QStringLiteral("AGAMA"));
    r->cboOrderBy->setCurrentText(QStringLiteral("Standard"));
    // Unlike Head Count (6), the key does not change with the order.
    QCOMPARE(r->ReportKey, QStringLiteral("repHCSubjG-Head Count (5)"));

    bool previewed = false;
    r->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    r->btnPreview->click();
    QVERIFY2(previewed, qPrintable(school.msgs->Texts.join(u';')));
    // Read before PrepareReport is called directly below, so that call cannot be what wrote the
    // total. A null would read as 0 and fail.
    QCOMPARE(main.db->Scalar(QStringLiteral("SELECT TotStuM FROM HeadCDef WHERE Standard = '4'")).toInt(), 3);

    QVERIFY(r->SelectReportFormat(QStringLiteral("*Head Count (5)"), false) >= 0);
    QVERIFY(r->PrepareReport());
    // Render fills out, and both the PDF and the text check at the end are taken from it.
    qv::report::RenderedReport out;
    QString error;
    QVERIFY2(r->ppReport.Render(out, &error), qPrintable(error));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("hc5.pdf"));
    QVERIFY2(qv::report::ExportPdf(out, pdf, &error), qPrintable(error));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The first five bytes only show that a PDF was written; its content is checked through the
    // rendered page.
    QCOMPARE(f.read(5), QByteArray("%PDF-"));
    QVERIFY(out.pageLines(0).join(u'\n').contains(QStringLiteral("MP5")));
  }
};
QV_REGISTER_TEST(tst_kdHCSubjGA)
#include "tst_kdHCSubjGA.moc"
