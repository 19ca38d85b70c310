// The reading report windows' shared wiring, on the class record: the class range and the month
// run preset, "Code X Not Found !" for a class not on file, "No record to print !" with nothing
// printed, no range check on a reversed range, the key of each order.
#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include "reading/kdPNRdLs.h"
#include "reading/kdRdBlwLs.h"
#include "tests/reading/ReadRepWindowSupport.h"
#include "tests/support/TestRegistry.h"

class tst_kdReadRep : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void criteriaAndMessages() {
    READ_REPORTS(school, "readrep_base.fdb");
    auto* r = qobject_cast<TrepPNClRdLs*>(menu.Open(QStringLiteral("repPNClRdLs")));
    QVERIFY(r);
    QCOMPARE(r->FromClass(), QStringLiteral("3A"));
    QCOMPARE(r->ToClass(), QStringLiteral("3B"));
    QCOMPARE(r->spnYearFrom->value(), 2025);
    QCOMPARE(r->spnMonFrom->value(), 3);
    QCOMPARE(r->spnMonTo->value(), 3);
    QVERIFY(r->lblFromYM && r->lblToYM);
    QCOMPARE(r->lblFromYM->text(), QStringLiteral("Year/Mon."));

    r->RangeEdits[0].first->Edit()->setText(QStringLiteral("9Z"));
    QVERIFY(!r->RangeEdits[0].first->ValidateText());
    QCOMPARE(school.msgs->Texts.last(), QStringLiteral("Code 9Z Not Found !"));

    // A reversed range is not checked: it finds nothing.
    r->RangeEdits[0].first->AssignText(QStringLiteral("3B"));
    r->RangeEdits[0].second->AssignText(QStringLiteral("3A"));
    school.msgs->Texts.clear();
    QVERIFY(!r->PrepareReport());
    QCOMPARE(school.msgs->Texts, QStringList{QStringLiteral("No record to print !")});
    QCOMPARE(readrep::Preview(*r, *school.msgs, pdfs.filePath("none.pdf")).left(16), QStringLiteral("<not previewed: "));
  }

  void orderKeys() {
    READ_REPORTS(school, "readrep_keys.fdb");
    auto* r = qobject_cast<TrepRdBlwStuLs*>(menu.Open(QStringLiteral("repRdBlwStuLs")));
    QVERIFY(r);
    QCOMPARE(r->cboOrderBy->currentText(), QStringLiteral("Total#,Class"));
    r->cboOrderBy->setCurrentText(QStringLiteral("Class,StuID"));
    QCOMPARE(r->ReportKey, QStringLiteral("Below Satisfy By Student (Jauhari) - By Class,StuID"));
  }
};
QV_REGISTER_TEST(tst_kdReadRep)
#include "tst_kdReadRep.moc"
