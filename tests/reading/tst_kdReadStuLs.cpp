// Student Reading Info: opened from its menu item, one class, previewed with its factory layout; a class without students prints nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include "reading/kdReadStuLs.h"
#include "tests/reading/ReadRepWindowSupport.h"
#include "tests/support/TestRegistry.h"

class tst_kdReadStuLs : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void opensAndPrints() {
    READ_REPORTS(school, "kdReadStuLs.fdb");
    auto* r = qobject_cast<TrepReadStuLs*>(menu.Open(QStringLiteral("repReadStuLs")));
    QVERIFY(r);
    QVERIFY(r->RangeEdits[0].second->isHidden());
    QCOMPARE(r->spnYear->value(), 2025);
    const QString text = readrep::Preview(*r, *school.msgs, pdfs.filePath("stu.pdf"));
    QVERIFY2(text.contains(QStringLiteral("Aminah")) && text.contains(QStringLiteral("Chong")), qPrintable(text));
    // A class without current students: nothing to print.
    r->RangeEdits[0].first->AssignText(QStringLiteral("9Z"));
    school.msgs->Texts.clear();
    QVERIFY(!r->PrepareReport());
    QCOMPARE(school.msgs->Texts, QStringList{QStringLiteral("No record to print !")});
  }
};
QV_REGISTER_TEST(tst_kdReadStuLs)
#include "tst_kdReadStuLs.moc"
