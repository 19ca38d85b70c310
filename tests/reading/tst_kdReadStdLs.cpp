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
    QCOMPARE(r->spnYear->value(), menu.Main().MainModule()->Session.Today().year());
    r->spnYear->setValue(2025);
    const QString text = readrep::Preview(*r, *school.msgs, pdfs.filePath("std.pdf"));
    QVERIFY2(text.contains(QStringLiteral("Mac")) && text.contains(QStringLiteral("JUMLAH")), qPrintable(text));
    QCOMPARE(r->ReportVariable(QStringLiteral("MonthT3")).toString(), QStringLiteral("Mac"));
    QCOMPARE(r->ReportVariable(QStringLiteral("TotalStu")).toInt(), 4);
  }

  // The total row counts the students of the rows above it: a pupil of a standard the reading
  // settings leave out is in the school's count below it, not in the total.
  void totalRowSumsItsRows() {
    READ_REPORTS(school, "kdReadStdLsTotal.fdb");
    const readrep::Fixture f{main};
    f.cls(QStringLiteral("4A"), QStringLiteral("4"), 1);
    f.stu(QStringLiteral("S41"), QStringLiteral("4A"), 1);
    f.stu(QStringLiteral("S42"), QStringLiteral("4A"), 2, QStringLiteral("F"));
    auto* r = qobject_cast<TrepReadStdLs*>(menu.Open(QStringLiteral("repReadStdLs")));
    QVERIFY(r);
    r->spnYear->setValue(2025);
    const QString text = readrep::Preview(*r, *school.msgs, pdfs.filePath("total.pdf"));
    int rows = 0;
    QString total;
    for (const QString& line : text.split(u'\n')) {
      const QStringList cells = line.split(u' ', Qt::SkipEmptyParts);
      if (cells.size() > 2 && QStringList{"1", "2", "3"}.contains(cells[0])) rows += cells[1].toInt();
      if (cells.value(0) == u"JUMLAH") total = cells.value(1);
    }
    QCOMPARE(rows, 4);  // standard 3's four current pupils
    QCOMPARE(total, QString::number(rows));
    QVERIFY2(text.contains(QStringLiteral("Students: 6")), qPrintable(text));  // the school's, under the total
  }
};
QV_REGISTER_TEST(tst_kdReadStdLs)
#include "tst_kdReadStdLs.moc"
