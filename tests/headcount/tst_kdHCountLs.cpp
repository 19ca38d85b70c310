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

class tst_kdHCountLs : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void previewAndLayouts() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcrep.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 3);
    AddStudent(main, QStringLiteral("C01"), QStringLiteral("5A"), 1);
    Login(main, QStringLiteral("SUP"), true);
    SetMainConnectionProvider([&] { return main.db; });
    const auto noProvider = qScopeGuard([] { SetMainConnectionProvider({}); });
    RegisterHeadCountForms();
    std::unique_ptr<QWidget> w(FindFormClass(QStringLiteral("repHCount"))(main, nullptr));
    auto* r = qobject_cast<TrepHCount*>(w.get());
    QVERIFY(r);
    QCOMPARE(r->objectName(), QStringLiteral("repHCount"));
    QCOMPARE(r->ReportKey, QStringLiteral("Head Count (2,3) - By "));
    QCOMPARE(r->RangeEdits[0].first->Text(), QStringLiteral("4A"));
    QCOMPARE(r->RangeEdits[0].second->Text(), QStringLiteral("5A"));
    QCOMPARE(r->RangeEdits[1].first->Text(), QStringLiteral("AGAMA"));
    QCOMPARE(r->RangeEdits[1].second->Text(), QStringLiteral("SAINS"));
    QCOMPARE(r->spnFromYear->value(), 2016);
    r->cboOrderBy->setCurrentIndex(0);
    QCOMPARE(r->ReportKey, QStringLiteral("Head Count (2,3) - By Class"));

    bool previewed = false;
    r->ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
    r->btnPreview->click();
    QVERIFY2(previewed, qPrintable(school.msgs->Texts.join(u';')));
    QVERIFY(school.msgs->Texts.contains(TrepHCRep::MissingMessage({QStringLiteral("5")})));
    QCOMPARE(r->ReportVariable(QStringLiteral("Range_Class")).toString(), QStringLiteral("Class: From 4A To 5A"));
    QCOMPARE(r->ReportVariable(QStringLiteral("Range_Subject")).toString(), QStringLiteral("Subject: From AGAMA To SAINS"));
    QCOMPARE(r->ReportVariable(QStringLiteral("Range_Test")).toString(), QStringLiteral("Year: 2016"));
    QCOMPARE(r->ReportVariable(QStringLiteral("Rep_Order")).toString(), QStringLiteral("Class"));

    // A reversed class range prints nothing.
    r->RangeEdits[0].first->SetText(QStringLiteral("6A"));
    previewed = false;
    r->btnPreview->click();
    QVERIFY(!previewed);
    QVERIFY(school.msgs->Texts.contains(QStringLiteral("Invalid Range For Class")));
    r->RangeEdits[0].first->SetText(QStringLiteral("4A"));

    QTemporaryDir dir;
    for (const QString& layout : {QStringLiteral("*By Class"), QStringLiteral("*By Standard"), QStringLiteral("*Head Count (2,3)")}) {
      QVERIFY2(r->SelectReportFormat(layout, false) >= 0, qPrintable(layout));
      QVERIFY(r->PrepareReport());
      qv::report::RenderedReport out;
      QString error;
      QVERIFY2(r->ppReport.Render(out, &error), qPrintable(error));
      const QString pdf = dir.filePath(QStringLiteral("hc.pdf"));
      QVERIFY2(qv::report::ExportPdf(out, pdf, &error), qPrintable(error));
      QFile f(pdf);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QCOMPARE(f.read(5), QByteArray("%PDF-"));
      QVERIFY(out.pageLines(0).join(u'\n').contains(QStringLiteral("S02")));
    }
  }
};
QV_REGISTER_TEST(tst_kdHCountLs)
#include "tst_kdHCountLs.moc"
