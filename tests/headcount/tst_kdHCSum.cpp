// The Head Count (3-Summary) window: opened from its menu item; the end of the subject range
// hidden and following its start (no subject refused), "Class" chosen on show, the base report key, the subject range text, and the factory
// layout rendered to PDF with one row per class.
#include <QComboBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "headcount/HeadCountForms.h"
#include "headcount/kdHCSum.h"
#include "shell/kdMain.h"
#include "tests/headcount/HCountSchool.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace hctest;

class tst_kdHCSum : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void reportWindow() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcsumw.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 3);
    RegisterHeadCountForms();
    qvtest::MenuWindow menu(school);
    menu.Main().MainModule()->Session.WorkDate = QDate(2016, 3, 1);
    QVERIFY(menu.Available(QStringLiteral("repHCSum")));
    auto* r = qobject_cast<TrepHCSum*>(menu.Open(QStringLiteral("repHCSum")));
    QVERIFY(r);
    QCOMPARE(r->windowTitle(), QStringLiteral("Head Count (3-Summary)"));
    QVERIFY(!r->RangeEdits[0].first->isHidden());
    QVERIFY(r->RangeEdits[1].second->isHidden());
    QCOMPARE(r->cboOrderBy->currentText(), QStringLiteral("Class"));
    QCOMPARE(r->ReportKey, QStringLiteral("repHCSum-Head Count (3-Summary)"));

    r->RangeEdits[1].first->Edit()->setText(QStringLiteral("MATH"));
    QVERIFY2(r->SelectReportFormat(QStringLiteral("*Head Count (3-Summary)"), false) >= 0, "no factory layout");
    QVERIFY(r->PrepareReport());
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(*r, dir.filePath(QStringLiteral("hc3s.pdf")));
    for (const char* want : {"Class: From 4A To 5A", "Subject: MATH", "Class 4A", "Students: 3", "AT4", "OTI2"})
      QVERIFY2(text.contains(QLatin1String(want)), qPrintable(want + QStringLiteral(" in ") + text));

    // A subject above the highest UPSR subject is never refused: the hidden end of the range
    // follows the subject chosen.
    Exec(main, QStringLiteral("INSERT INTO Subject (Code, Description, CDesc, UPSRSub) VALUES ('TMK', 'Teknologi', 'Ji shu', 0)"));
    school.msgs->Texts.clear();
    r->RangeEdits[1].first->Edit()->setText(QStringLiteral("TMK"));
    r->PrepareReport();
    QVERIFY2(!school.msgs->Texts.contains(QStringLiteral("Invalid Range For Subject")), qPrintable(school.msgs->Texts.join(u'|')));
    QCOMPARE(r->Criteria().ToSubject, QStringLiteral("TMK"));
  }
};
QV_REGISTER_TEST(tst_kdHCSum)
#include "tst_kdHCSum.moc"
