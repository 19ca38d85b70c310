// The NILAM report by student: opened from its menu item with its criteria preset, previewed in
// each order with its factory layout, and "No record to print !" for a range without classes.
#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include "reading/kdRdNmStuLs.h"
#include "tests/reading/ReadRepWindowSupport.h"
#include "tests/support/TestRegistry.h"

// Runs the report window against a few seeded reading rows: it checks the preset criteria, narrows
// the months to March, previews once per sort order and searches the text of each preview. The
// same window is then given a class range that matches nothing, to see the run refused. The seeded
// rows differ in month and class so that the text and the master row count show which were picked.
class tst_kdRdNmStuLs : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void opensAndPrints() {
    READ_REPORTS(school, "kdRdNmStuLs.fdb");
    const QString ins = QStringLiteral(
        "INSERT INTO ReadNm (Class, YyMmW, ItemNo, StuID, R1_10, R1_50, G5, Activity) VALUES (?,?,?,?,?,?,?,?)");
    readtest::Exec(main, ins, {"3A", "25031", 1, "S01", 4, 1, 2, 1});
    readtest::Exec(main, ins, {"3A", "25035", 2, "S03", 0, 1, 0, 0});  // week 5 of March
    // Class 3B lies inside the preset range 3A to 3B, so only the month can keep this row out.
    readtest::Exec(main, ins, {"3B", "25041", 1, "S11", 9, 0, 0, 0});  // April, after the run
    // A total of the year before, stored under the class of that time. 37 differs from every count
    // seeded above, so finding it in the text points to this row.
    readtest::Exec(main, QStringLiteral("INSERT INTO ReadNmH (StuID, RdYear, Class, TotalRG) VALUES (?,?,?,?)"), {"S01", 2024, "2A", 37});

    auto* r = qobject_cast<TrepRdNmStuLs*>(menu.Open(QStringLiteral("repRdNmStuLs")));
    QVERIFY(r);
    QCOMPARE(r->windowTitle(), QStringLiteral("Nilam Report By Student"));
    QCOMPARE(r->FromClass(), QStringLiteral("3A"));
    QCOMPARE(r->ToClass(), QStringLiteral("3B"));
    QCOMPARE(r->spnYear->value(), 2025);
    QCOMPARE(r->spnSMon->value(), 1);
    QCOMPARE(r->spnEMon->value(), 12);
    QCOMPARE(r->cboOrderBy->count(), 2);
    QCOMPARE(r->cboOrderBy->currentText(), QStringLiteral("Class,StuID"));
    r->spnSMon->setValue(3);
    r->spnEMon->setValue(3);
    for (int order = 0; order < 2; ++order) {
      r->cboOrderBy->setCurrentIndex(order);
      // The report key carries the chosen order, so it has to change with the combo box: index 0
      // ends in "By Class,StuID".
      QCOMPARE(r->ReportKey, QStringLiteral("Nilam Report By Student - By ") + r->cboOrderBy->currentText());
      const QString text = readrep::Preview(*r, *school.msgs, pdfs.filePath(QStringLiteral("nilam%1.pdf").arg(order)));
      QVERIFY2(text.contains(QStringLiteral("3-3/2025")) && text.contains(QStringLiteral("Aminah")) &&
                   text.contains(QStringLiteral("Chong")) && !text.contains(QStringLiteral("Farid")) &&
                   text.contains(QStringLiteral("Laporan Maklumat Bacaan Murid (Program Nilam)")) &&
                   text.contains(QStringLiteral("37")),
               qPrintable(text));
      // One master row each for S01 and S03, in either order; the April row would make it three.
      QCOMPARE(r->Data().Master()->RecordCount(), 2);
    }

    // The bounds are reversed: no class is both at least 3B and at most 3A, and the window is
    // expected not to swap them.
    r->RangeEdits[0].first->AssignText(QStringLiteral("3B"));
    r->RangeEdits[0].second->AssignText(QStringLiteral("3A"));
    // Cleared first, because the comparison below takes the whole message list.
    school.msgs->Texts.clear();
    QVERIFY(!r->PrepareReport());
    QCOMPARE(school.msgs->Texts, QStringList{QStringLiteral("No record to print !")});
  }
};
QV_REGISTER_TEST(tst_kdRdNmStuLs)
#include "tst_kdRdNmStuLs.moc"
