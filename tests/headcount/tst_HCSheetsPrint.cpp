// The six head-count sheets as printed from their windows on a class whose figures are not whole
// numbers (one A and two C of three students: 33.33 %, grade point 2.33): every figure fits the
// place its layout gives it, so none runs into its neighbour, and the percentages print with two
// decimals.
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

#include "headcount/HeadCountForms.h"
#include "headcount/kdHCGrdLs.h"
#include "headcount/kdHCRep.h"
#include "shell/kdMain.h"
#include "tests/headcount/HCountSchool.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace hctest;

class tst_HCSheetsPrint : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void figuresFitTheirPlaces_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("figure");  // a figure the sheet must print as it stands
    QTest::newRow("(1)") << "repHCGrdLs" << "*Head Count (1)" << "33.33";
    QTest::newRow("(2,3)") << "repHCount" << "*By Class" << "S03";
    QTest::newRow("(2,3) by standard") << "repHCount" << "*By Standard" << "S03";
    QTest::newRow("(2,3) plain") << "repHCount" << "*Head Count (2,3)" << "S03";
    QTest::newRow("(3-Summary)") << "repHCSum" << "*Head Count (3-Summary)" << "33.33";
    QTest::newRow("(4)") << "repHCSubj" << "*Head Count (4)" << "S03";
    QTest::newRow("(5)") << "repHCSubjG" << "*Head Count (5)" << "100.00";
    QTest::newRow("(6)") << "repHCGrade" << "*By Class" << "S03";
    QTest::newRow("(6) by standard") << "repHCGrade" << "*By Standard" << "S03";
    QTest::newRow("(6) plain") << "repHCGrade" << "*Head Count (6)" << "S03";
  }
  void figuresFitTheirPlaces() {
    QFETCH(QString, form);
    QFETCH(QString, layout);
    QFETCH(QString, figure);
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcprint.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 3);
    // Starting marks 85 (A), 42 and 43 (C); every one a pass (pass grades A, B and C).
    Exec(main, QStringLiteral("UPDATE MarkShD SET Mark = 85 WHERE StuID = 'S01'"));
    RegisterHeadCountForms();
    qvtest::MenuWindow menu(school);
    menu.Main().MainModule()->Session.WorkDate = QDate(2016, 3, 1);
    auto* r = qobject_cast<TrepHCRep*>(menu.Open(form));
    QVERIFY2(r, qPrintable(form));
    if (auto* one = qobject_cast<TrepHCGrdLs*>(r)) one->cboStaID->setCurrentText(QStringLiteral("4"));
    r->RangeEdits[1].first->Edit()->setText(QStringLiteral("MATH"));
    if (!r->RangeEdits[1].second->isHidden()) r->RangeEdits[1].second->Edit()->setText(QStringLiteral("MATH"));
    QVERIFY2(r->SelectReportFormat(layout, false) >= 0, "no factory layout");
    QVERIFY2(r->PrepareReport(), qPrintable(school.msgs->Texts.join(u'|')));
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(*r, dir.filePath(QStringLiteral("hc.pdf")));
    QVERIFY2(text.contains(figure), qPrintable(figure + QStringLiteral(" in ") + text));
    QVERIFY2(!text.contains(QStringLiteral("33.333")), qPrintable(text));
    const QStringList over = qvtest::OverflowingTexts(*r) + qvtest::OverlappingTexts(*r);
    QVERIFY2(over.isEmpty(), qPrintable(over.join(u'\n')));
  }
};
QV_REGISTER_TEST(tst_HCSheetsPrint)
#include "tst_HCSheetsPrint.moc"
