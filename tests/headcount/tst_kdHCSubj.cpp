// The Head Count (4) window: opened from its menu item; the subject range and the order hidden,
// the "Student ID" range with its checks, the base report key, and the factory layout rendered to
// PDF with the class header and the students' paper columns.
#include <QComboBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "headcount/HeadCountForms.h"
#include "headcount/kdHCSubj.h"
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

    r->cboFromCode->Edit()->setText(QStringLiteral("S01"));
    r->cboToCode->Edit()->setText(QStringLiteral("S03"));
    QVERIFY2(r->SelectReportFormat(QStringLiteral("*Head Count (4)"), false) >= 0, "no factory layout");
    QVERIFY(r->PrepareReport());
    QCOMPARE(r->Data().Lines()->RecordCount(), 3);
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(*r, dir.filePath(QStringLiteral("hc4.pdf")));
    for (const char* want : {"Class 4A", "Empat Amanah", "S02", "Name S03", "1C"})
      QVERIFY2(text.contains(QLatin1String(want)), qPrintable(want + QStringLiteral(" in ") + text));
  }
};
QV_REGISTER_TEST(tst_kdHCSubj)
#include "tst_kdHCSubj.moc"
