// The six-year reports: each opened from its menu item and previewed with its factory layout;
// without the standard's settings the report prints without rows.
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include "reading/kdRdYrLs.h"
#include "tests/reading/ReadRepWindowSupport.h"
#include "tests/support/TestRegistry.h"

class tst_kdRdYrLs : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void opensAndPrints() {
    READ_REPORTS(school, "kdRdYrLs.fdb");
    for (const char* form : {"repRdYrStuLs", "repPNRd6YrLs"}) {
      auto* r = qobject_cast<TrepRdYrLs*>(menu.Open(QLatin1String(form)));
      QVERIFY2(r, form);
      QVERIFY(r->RangeEdits[0].second->isHidden());
      const QString text = readrep::Preview(*r, *school.msgs, pdfs.filePath(QLatin1String(form) + ".pdf"));
      // Standard 3 in 2025: the school years 2023 to 2028.
      QVERIFY2(text.contains(QStringLiteral("2023")) && text.contains(QStringLiteral("2028")) && text.contains(QStringLiteral("Aminah")),
               qPrintable(text));
      // Every heading whole and in a legible size, "Sex" too.
      qv::report::RenderedReport out;
      QVERIFY(r->ppReport.Render(out));
      const QStringList faults = qvtest::CutLabels(out) + qvtest::SmallTexts(out);
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
    // A standard without reading settings: the report prints without rows.
    readrep::Fixture{main}.exec(QStringLiteral("DELETE FROM NilamDef"));
    auto* r = qobject_cast<TrepRdYrLs*>(menu.Open(QStringLiteral("repRdYrStuLs")));
    const QString text = readrep::Preview(*r, *school.msgs, pdfs.filePath("empty.pdf"));
    QVERIFY2(text.contains(QStringLiteral("Year: 2025")) && !text.contains(QStringLiteral("Aminah")), qPrintable(text));
  }
};
QV_REGISTER_TEST(tst_kdRdYrLs)
#include "tst_kdRdYrLs.moc"
