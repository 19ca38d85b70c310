// The Nilam 2020 records by class, standard and school: each opened from its menu item and previewed with its factory layout.
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include "reading/kdPNRdLs.h"
#include "tests/reading/ReadRepWindowSupport.h"
#include "tests/support/TestRegistry.h"

class tst_kdPNRdLs : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void opensAndPrints() {
    READ_REPORTS(school, "kdPNRdLs.fdb");
    const QList<QPair<QString, QString>> forms{{"repPNClRdLs", "Aminah"}, {"repPNStRdLs", "JUMLAH"}, {"repPNScRdLs", "JUMLAH"}};
    for (const auto& [form, expected] : forms) {
      auto* r = qobject_cast<TrepPNRdLs*>(menu.Open(form));
      QVERIFY2(r, qPrintable(form));
      const QString text = readrep::Preview(*r, *school.msgs, pdfs.filePath(form + ".pdf"));
      QVERIFY2(text.contains(expected) && text.contains(QStringLiteral("2025  To  ")), qPrintable(form + u':' + text));
    }
  }
};
QV_REGISTER_TEST(tst_kdPNRdLs)
#include "tst_kdPNRdLs.moc"
