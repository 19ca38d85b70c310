// The Head Count (1) window: opened from its menu item; the standard preset "6", the class range
// and the end of the subject range hidden, "Standard" chosen on show, the base report key, the
// range texts, and the factory layout rendered to PDF with a row's keys.
#include <QComboBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "headcount/HeadCountForms.h"
#include "headcount/kdHCGrdLs.h"
#include "shell/kdMain.h"
#include "tests/headcount/HCountSchool.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace hctest;

class tst_kdHCGrdLs : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void reportWindow() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcgrdlsw.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 3);
    RegisterHeadCountForms();
    qvtest::MenuWindow menu(school);
    menu.Main().MainModule()->Session.WorkDate = QDate(2016, 3, 1);
    QVERIFY(menu.Available(QStringLiteral("repHCGrdLs")));
    auto* r = qobject_cast<TrepHCGrdLs*>(menu.Open(QStringLiteral("repHCGrdLs")));
    QVERIFY(r);
    QCOMPARE(r->windowTitle(), QStringLiteral("Head Count (1)"));
    QCOMPARE(r->cboStaID->currentText(), QStringLiteral("6"));
    QCOMPARE(r->cboStaID->count(), 6);
    QVERIFY(r->RangeEdits[0].first->isHidden());
    QVERIFY(!r->RangeEdits[1].first->isHidden());
    QVERIFY(r->RangeEdits[1].second->isHidden());
    QCOMPARE(r->cboOrderBy->currentText(), QStringLiteral("Standard"));
    QCOMPARE(r->ReportKey, QStringLiteral("repHCGrdLs-Head Count (1)"));
    QCOMPARE(r->spnFromYear->value(), 2016);

    r->cboStaID->setCurrentText(QStringLiteral("4"));
    r->RangeEdits[1].first->Edit()->setText(QStringLiteral("MATH"));
    QVERIFY2(r->SelectReportFormat(QStringLiteral("*Head Count (1)"), false) >= 0, "no factory layout");
    QVERIFY(r->PrepareReport());
    QCOMPARE(r->Data().Rows()->RecordCount(), 1);
    QTemporaryDir dir;
    const QString text = qvtest::RenderToPdf(*r, dir.filePath(QStringLiteral("hc1.pdf")));
    for (const char* want : {"Standard: 4", "Subject: MATH", "Year: 2016", "Class -", "Students: 3", "TOV on ETR total"})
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

  // A new school without subjects is told there is none, not asked for a starting subject.
  void noSubjectOnFile() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcgrdlsnew.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    Exec(*school.main, QStringLiteral("INSERT INTO SysConfig (SecuChk, RepLine) VALUES (0, 30)"));
    Exec(*school.main, QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd) VALUES ('1A', 'Satu A', '1')"));
    Exec(*school.main, QStringLiteral("INSERT INTO Student (Code, Name, Class, SeqNo, GYear) VALUES ('A', 'ALI', '1A', 1, 0)"));
    RegisterHeadCountForms();
    qvtest::MenuWindow menu(school);
    auto* r = qobject_cast<TrepHCGrdLs*>(menu.Open(QStringLiteral("repHCGrdLs")));
    QVERIFY(r);
    QVERIFY(r->RangeEdits[1].first->Text().isEmpty());
    school.msgs->Texts.clear();
    QVERIFY(!r->PrepareReport());
    QCOMPARE(school.msgs->Texts, QStringList{QStringLiteral("There is no Subject on file to report on !")});
  }
};
QV_REGISTER_TEST(tst_kdHCGrdLs)
#include "tst_kdHCGrdLs.moc"
