// The four award reports: each opened from its menu item (the 2020 by-student one through its item's other name) and previewed with its factory layout; the Top of the by-student report stops the printed rows; the Nilam 2020 run follows "For current year".
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include "reading/kdRdRwLs.h"
#include "tests/reading/ReadRepWindowSupport.h"
#include "tests/support/TestRegistry.h"

class tst_kdRdRwLs : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void opensAndPrints() {
    READ_REPORTS(school, "kdRdRwLs.fdb");
    const QList<QPair<QString, QString>> forms{{"repRdRwStdLs", "repRdRwStdLs"}, {"repRdRwStuLs", "repRdRwStuLs"},
                                               {"repPNRdRwStdLs", "repPNRdRwStdLs"}, {"repPNRdRwdstuLs", "repPNRdRwStuLs"}};
    for (const auto& [item, form] : forms) {
      auto* r = qobject_cast<TrepRdRwLs*>(menu.Open(item, form));
      QVERIFY2(r, qPrintable(item));
      QCOMPARE(r->spnEMon->value(), 12);
      QCOMPARE(r->spnYear->value(), 2025);
      QVERIFY(r->spnSMon->isHidden());
      const QString text = readrep::Preview(*r, *school.msgs, pdfs.filePath(form + ".pdf"));
      QVERIFY2(text.contains(QStringLiteral("12/2025")), qPrintable(form + u':' + text));
      if (r->ByStudent()) QVERIFY2(text.contains(QStringLiteral("Bala")), qPrintable(text));
    }
    // By student the pipeline stops at the print count: Top 1 of totals 5, 3, 1, 1 prints one row.
    auto* r = qobject_cast<TrepRdRwLs*>(menu.Open(QStringLiteral("repRdRwStuLs")));
    r->spnTop->setValue(1);
    QVERIFY(r->PrepareReport());
    QCOMPARE(r->StuData()->Master()->RecordCount(), 4);
    QCOMPARE(r->PrintedRows(), 1);
    const QString text = qvtest::RenderToPdf(*r, pdfs.filePath("top1.pdf"));
    const QStringList wide = qvtest::OverflowingTexts(*r);
    QVERIFY2(wide.isEmpty(), qPrintable(wide.join(u'\n')));
    QVERIFY2(text.contains(QStringLiteral("Bala")) && !text.contains(QStringLiteral("Aminah")), qPrintable(text));
    // The Nilam 2020 run shows only for the current year.
    auto* pn = qobject_cast<TrepRdRwLs*>(menu.Open(QStringLiteral("repPNRdRwdstuLs"), QStringLiteral("repPNRdRwStuLs")));
    QVERIFY(pn->spnYearFrom->isHidden());
    pn->chkCurrent->setChecked(true);
    QVERIFY(!pn->spnYearFrom->isHidden());
    QCOMPARE(pn->chkCurrent->objectName(), QStringLiteral("chkCurrentYear"));
  }
};
QV_REGISTER_TEST(tst_kdRdRwLs)
#include "tst_kdRdRwLs.moc"
