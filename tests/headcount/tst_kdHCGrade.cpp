// The Head Count (6) window: opened from its menu item; its report key by order, hidden subject
// range, Preview, and each factory layout rendered to PDF with the students and the summary.
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "headcount/HeadCountForms.h"
#include "headcount/kdHCGrade.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportOutputs.h"
#include "shell/kdMain.h"
#include "tests/headcount/HCountSchool.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace hctest;

// Two independent tests. The first drives one window on a freshly made school, from menu to PDF,
// each step working on the state the earlier ones left. The second needs no school: it compares
// the summary's field list with the text of the layout resource.
class tst_kdHCGrade : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void reportWindow() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcgradew.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 3);
    RegisterHeadCountForms();
    qvtest::MenuWindow menu(school);
    // Set before the window opens, because the year it opens with is compared with 2016 below.
    menu.Main().MainModule()->Session.WorkDate = QDate(2016, 3, 1);
    auto* r = qobject_cast<TrepHCGrade*>(menu.Open(QStringLiteral("repHCGrade")));
    QVERIFY(r);
    QCOMPARE(r->windowTitle(), QStringLiteral("Head Count (6)"));
    QVERIFY(r->RangeEdits[1].first->isHidden());
    QCOMPARE(r->spnFromYear->value(), 2016);
    // The order stays on Standard from here on, so all three layouts below, "*By Class" too, are
    // rendered with it.
    r->cboOrderBy->setCurrentText(QStringLiteral("Standard"));
    QCOMPARE(r->ReportKey, QStringLiteral("Head Count (6) - By Standard"));

    bool previewed = false;
    // click() emits its signal before it returns, so the flag can be tested at once. If it is
    // still false, the recorded messages are printed.
    r->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    r->btnPreview->click();
    QVERIFY2(previewed, qPrintable(school.msgs->Texts.join(u';')));

    QTemporaryDir dir;
    for (const QString& layout : {QStringLiteral("*By Class"), QStringLiteral("*By Standard"), QStringLiteral("*Head Count (6)")}) {
      QVERIFY2(r->SelectReportFormat(layout, false) >= 0, qPrintable(layout));
      QVERIFY(r->PrepareReport());
      qv::report::RenderedReport out;
      QString error;
      QVERIFY2(r->ppReport.Render(out, &error), qPrintable(error));
      // Each layout overwrites the same file; f closes at the end of each pass, before the next
      // export.
      const QString pdf = dir.filePath(QStringLiteral("hc6.pdf"));
      QVERIFY2(qv::report::ExportPdf(out, pdf, &error), qPrintable(error));
      QFile f(pdf);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QCOMPARE(f.read(5), QByteArray("%PDF-"));
      // Only the first page is searched, so the students and the summary must both fit on it.
      const QString text = out.pageLines(0).join(u'\n');
      QVERIFY2(text.contains(QStringLiteral("S02")), qPrintable(text));
      QVERIFY2(text.contains(QStringLiteral("Passed some")), qPrintable(text));
      // The zeros matter: a combination no student has must still print its count, not a blank.
      for (const char* label : {"6A 1B: 0", "1A 1B 5C: 0", "7B: 0", "1D 6E: 0"})
        QVERIFY2(text.contains(QLatin1String(label)), qPrintable(layout + u' ' + QLatin1String(label)));
    }
  }

  // Each factory layout prints every count of the summary (the combinations too) and every
  // percentage.
  void layoutsPrintEveryCount() {
    QFile f(QStringLiteral(":/reports/HeadCount6.json"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Unreadable JSON gives an empty array here, so the size check catches it as well.
    const QJsonArray layouts = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("layouts")).toArray();
    QCOMPARE(layouts.size(), 3);
    THCGradeData data;
    QStringList fields;
    for (int i = 0; i < data.Summary()->FieldCount(); ++i) fields << data.Summary()->Fields(i).FieldName();
    for (const QJsonValue& l : layouts) {
      // Turned back into text so that a field is found however deep in the layout it is used.
      const QString json = QString::fromUtf8(QJsonDocument(l.toObject()).toJson(QJsonDocument::Compact));
      for (const QString& name : fields) {
        if (name == QLatin1String("AllAs")) continue;  // always 0
        // The closing brace or quote ends the name: a field X1 would not be satisfied by
        // plSummary.X10.
        QVERIFY2(json.contains(QStringLiteral("plSummary.") + name + u'}') || json.contains(QStringLiteral("plSummary.") + name + u'"'),
                 qPrintable(l.toObject().value(QStringLiteral("name")).toString() + u' ' + name));
      }
    }
  }
};
QV_REGISTER_TEST(tst_kdHCGrade)
#include "tst_kdHCGrade.moc"
