// Reading Habit By Standard: opened from its menu item, its half-year and year, previewed with its factory layout.
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include "reading/kdReadStdLs.h"
#include "tests/reading/ReadRepWindowSupport.h"
#include "tests/support/TestRegistry.h"

class tst_kdReadStdLs : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void opensAndPrints() {
    READ_REPORTS(school, "kdReadStdLs.fdb");
    auto* r = qobject_cast<TrepReadStdLs*>(menu.Open(QStringLiteral("repReadStdLs")));
    QVERIFY(r);
    QCOMPARE(r->windowTitle(), QStringLiteral("Reading Habit By Standard (Jauhari)"));
    QCOMPARE(r->cboMonth->currentText(), QStringLiteral("1-6"));
    QCOMPARE(r->spnYear->value(), QDate::currentDate().year());
    r->spnYear->setValue(2025);
    const QString text = readrep::Preview(*r, *school.msgs, pdfs.filePath("std.pdf"));
    QVERIFY2(text.contains(QStringLiteral("Mac")) && text.contains(QStringLiteral("JUMLAH")), qPrintable(text));
    QCOMPARE(r->ReportVariable(QStringLiteral("MonthT3")).toString(), QStringLiteral("Mac"));
    QCOMPARE(r->ReportVariable(QStringLiteral("TotalStu")).toInt(), 4);
  }
};
QV_REGISTER_TEST(tst_kdReadStdLs)
#include "tst_kdReadStdLs.moc"
