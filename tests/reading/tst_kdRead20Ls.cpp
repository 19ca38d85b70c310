// The Nilam 2020 listing: its week from the work date (1 to 5), previewed with its factory layout; an empty week prints nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include "reading/kdRead20Ls.h"
#include "tests/reading/ReadRepWindowSupport.h"
#include "tests/support/TestRegistry.h"

// Opens the listing directly rather than through a menu item, checks the period it starts with,
// and previews a week that has rows. It then moves the same window to a week without rows, where
// preparing must fail with one message.
class tst_kdRead20Ls : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void opensAndPrints() {
    READ_REPORTS(school, "kdRead20Ls.fdb");
    std::unique_ptr<TrepRead20Ls> owned = qvtest::OpenForm<TrepRead20Ls>(*menu.Main().MainModule(), QStringLiteral("repRead20Ls"));
    TrepRead20Ls* r = owned.get();
    QVERIFY(r);
    QCOMPARE(r->spnYear->value(), 2025);
    QCOMPARE(r->spnMonth->value(), 3);
    QCOMPARE(r->spnWeek->value(), 1);
    QCOMPARE(r->spnWeek->maximum(), 5);
    const QString text = readrep::Preview(*r, *school.msgs, pdfs.filePath("ls.pdf"));
    QVERIFY2(text.contains(QStringLiteral("Bala")) && text.contains(QStringLiteral(", Week: 1")), qPrintable(text));
    // Week 5 equals the maximum checked above, so the spin box takes it unclamped.
    r->spnWeek->setValue(5);
    // Emptied first because the whole message list is compared below; an earlier message would
    // break the match.
    school.msgs->Texts.clear();
    QVERIFY(!r->PrepareReport());
    QCOMPARE(school.msgs->Texts, QStringList{QStringLiteral("No record to print !")});
  }
};
QV_REGISTER_TEST(tst_kdRead20Ls)
#include "tst_kdRead20Ls.moc"
