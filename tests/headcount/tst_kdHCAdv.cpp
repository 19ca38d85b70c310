// The advance process window: opened from its menu item; its defaults, its question, its refusal
// without starting grades and a run to the end, with no increase where no advance is asked for.
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "headcount/HeadCountForms.h"
#include "headcount/kdHCAdv.h"
#include "shell/kdMain.h"
#include "tests/headcount/HCountSchool.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace hctest;

class tst_kdHCAdv : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void advanceWindow() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcadvw.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 1);
    RegisterHeadCountForms();
    qvtest::MenuWindow menu(school);
    menu.Main().MainModule()->Session.WorkDate = QDate(2016, 3, 1);
    auto* w = qobject_cast<TfrmHCAdv*>(menu.Open(QStringLiteral("frmHCAdv")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Head Count Advance Process"));
    QCOMPARE(w->spnStd->value(), 0);
    QCOMPARE(w->spnYear->value(), 2016);
    school.msgs->SetAnswer(QMessageBox::No);
    w->btnStart->click();
    QCOMPARE(school.msgs->Texts,
             QStringList{QStringLiteral("This operation will generate Head Count records. \nDo you wish to continue ?")});
    school.msgs->SetAnswer(QMessageBox::Yes);
    w->spnStd->setValue(4);
    w->btnStart->click();
    QVERIFY2(school.msgs->Texts.last().startsWith(QStringLiteral("No Head Count (5) starting grades for Standard 4 !")),
             qPrintable(school.msgs->Texts.last()));
    Exec(main, QStringLiteral("INSERT INTO StuHeadC (StuID, Subject, Standard, Class, TOV, TOVGrd) VALUES ('S01', 'MATH', '4', '4A', 50, 'C')"));
    w->btnStart->click();
    QCOMPARE(school.msgs->Texts.last(), QStringLiteral("Head Count Process Completed."));
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCntD WHERE StuID = 'S01' AND TestYear = 2016")), 1);
    // A new school has set no advance rates: no student is meant to rise a grade, so the C
    // student's target stays at the starting mark (not lifted by the whole 60 of grade B).
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCntD WHERE StuID = 'S01' AND ETR = 50 AND Increase = 0")), 1);
  }
};
QV_REGISTER_TEST(tst_kdHCAdv)
#include "tst_kdHCAdv.moc"
