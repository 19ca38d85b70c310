// The below-satisfactory reports: each opened from its menu item and previewed with its factory layout.
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include "reading/kdRdBlwLs.h"
#include "tests/reading/ReadRepWindowSupport.h"
#include "tests/support/TestRegistry.h"

class tst_kdRdBlwLs : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void opensAndPrints() {
    READ_REPORTS(school, "kdRdBlwLs.fdb");
    readrep::Fixture{main}.stu(QStringLiteral("S06"), QStringLiteral("3A"), 6);  // read and borrowed nothing
    for (const char* form : {"repRdBlwStuLs", "repPNRdBlwStuLs"}) {
      auto* r = qobject_cast<TrepRdBlwLs*>(menu.Open(QLatin1String(form)));
      QVERIFY2(r, form);
      QVERIFY(!r->spnSMon->isEnabled());
      r->spnEMon->setValue(3);
      const QString text = readrep::Preview(*r, *school.msgs, pdfs.filePath(QLatin1String(form) + ".pdf"));
      // Threshold 4: S01 with 3 books, S03 with one loan, S11 with one; S02 with 5 is not listed, nor
      // S06 without any reading or loan.
      QVERIFY2(text.contains(QStringLiteral("1-3/2025")) && text.contains(QStringLiteral("Aminah")) &&
                   text.contains(QStringLiteral("Chong")) && !text.contains(QStringLiteral("Bala")) &&
                   !text.contains(QStringLiteral("Name S06")),
               qPrintable(text));
    }
  }
};
QV_REGISTER_TEST(tst_kdRdBlwLs)
#include "tst_kdRdBlwLs.moc"
