// Standard Maintenance (Nilam) on a real school database: the window seeds the settings of an
// empty school once, opens on "2020 Format" with Edit, Post, Cancel and Refresh only; "Generate
// ALL" on "Jauhari" from standard 3 copies the book ranges to standards 4 to 6 and nothing else;
// the "Project Nilam" page is enabled only while its row is edited.
#include <QComboBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "framework/SysMems.h"
#include "framework/kdStdDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBNavigator.h"
#include "reading/ReadingForms.h"
#include "reading/kdStdNlm.h"
#include "shell/FormRegistry.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/TestRegistry.h"

using qv::widgets::NavBtn;
using namespace readtest;

class tst_kdStdNlm : public QObject {
  Q_OBJECT
  qvtest::School school_{qvtest::School::RecordMessages};
  TdmMain& main() { return *school_.main; }

  std::unique_ptr<TfrmStdNlm> open() { return qvtest::OpenForm<TfrmStdNlm>(main(), QStringLiteral("frmStdNlm")); }
  // "Prize:JFrom-JTo:RFrom-RTo" of the standard's award rows.
  QStringList rewards(const QString& standard) {
    QStringList out;
    QSqlQuery q = main().db->Execute(
        QStringLiteral("SELECT Prize, JFrom, JTo, RFrom, RTo FROM NilamRew WHERE Standard=? ORDER BY Prize"), {standard});
    while (q.next())
      out << QStringLiteral("%1:%2-%3:%4-%5")
                 .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                      q.value(4).toString());
    return out;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(school_.Create(QStringLiteral("stdnlm.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    RegisterReadingForms();
    SysMem->ServiceUser = true;
    for (const char* t : {"NilamDef", "NilamRew", "Nilam2020Rew"}) Exec(main(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
  }

  // The first opening seeds 6, 24 and 30 rows; the second adds nothing.
  void seedsAndPages() {
    for (int round = 0; round < 2; ++round) {
      auto w = open();
      QVERIFY2(w, "frmStdNlm is not registered");
      QCOMPARE(w->windowTitle(), QStringLiteral("Standard Maintenance (Nilam)"));
      QCOMPARE(Count(main(), QStringLiteral("SELECT COUNT(*) FROM NilamDef")), 6);
      QCOMPARE(Count(main(), QStringLiteral("SELECT COUNT(*) FROM NilamRew")), 24);
      QCOMPARE(Count(main(), QStringLiteral("SELECT COUNT(*) FROM Nilam2020Rew")), 30);
      QTabWidget* tabs = w->Pages();
      QCOMPARE(tabs->count(), 4);
      QCOMPARE(tabs->currentIndex(), 3);
      QCOMPARE(tabs->tabText(3), QStringLiteral("2020 Format"));
      QCOMPARE(w->DataModule()->tblNilam2020Rew->RecordCount(), 5);
      QVERIFY(!w->DBNavigator1->IsButtonVisible(NavBtn::nbInsert));
      QVERIFY(!w->DBNavigator1->IsButtonVisible(NavBtn::nbDelete));
      QVERIFY(w->DBNavigator1->IsButtonVisible(NavBtn::nbEdit));
      QVERIFY(!w->findChild<QToolButton*>(QStringLiteral("sBtnGen"))->isHidden());
      // "Project Nilam": enabled only while edited.
      tabs->setCurrentIndex(0);
      QWidget* page = tabs->widget(0)->findChild<QWidget*>(QStringLiteral("edtBLWSATFY"))->parentWidget();
      QVERIFY(!page->isEnabled());
      w->DBNavigator1->Button(NavBtn::nbEdit)->click();
      QVERIFY(page->isEnabled());
      w->DBNavigator1->Button(NavBtn::nbCancel)->click();
      QVERIFY(!page->isEnabled());
    }
    QVERIFY2(school_.msgs->Texts.isEmpty(), qPrintable(school_.msgs->Texts.join(u'|')));
  }

  // "Jauhari" from standard 3: the book ranges of 1G..4N in standards 4 to 6, nothing else.
  void generateAllJauhari() {
    Exec(main(), QStringLiteral("UPDATE NilamRew SET RFrom = 7, RTo = 8"));
    Exec(main(), QStringLiteral("UPDATE NilamRew SET JFrom = 10 * CAST(SUBSTRING(Prize FROM 1 FOR 1) AS INTEGER), "
                                "JTo = 10 * CAST(SUBSTRING(Prize FROM 1 FOR 1) AS INTEGER) + 9 WHERE Standard = '3'"));
    Exec(main(), QStringLiteral("DELETE FROM NilamRew WHERE Standard = '5' AND Prize = '3E'"));
    auto w = open();
    w->findChild<QComboBox*>(QStringLiteral("cboStd"))->setCurrentText(QStringLiteral("3"));
    w->Pages()->setCurrentIndex(1);
    QCOMPARE(TfrmStdNlm::PageTag(1), 6);
    const QStringList before1 = rewards(QStringLiteral("1")), before2 = rewards(QStringLiteral("2"));
    w->GenerateAll();
    const QStringList three{"1G:10-19:7-8", "2P:20-29:7-8", "3E:30-39:7-8", "4N:40-49:7-8"};
    QCOMPARE(rewards(QStringLiteral("3")), three);
    QCOMPARE(rewards(QStringLiteral("4")), three);
    QCOMPARE(rewards(QStringLiteral("6")), three);
    // The lost prize row of standard 5 comes back with the book range (its mark range empty).
    QCOMPARE(rewards(QStringLiteral("5")), (QStringList{"1G:10-19:7-8", "2P:20-29:7-8", "3E:30-39:0-0", "4N:40-49:7-8"}));
    QCOMPARE(rewards(QStringLiteral("1")), before1);
    QCOMPARE(rewards(QStringLiteral("2")), before2);
    // From standard 6 nothing changes, and the clerk is told why.
    w->findChild<QComboBox*>(QStringLiteral("cboStd"))->setCurrentText(QStringLiteral("6"));
    Exec(main(), QStringLiteral("UPDATE NilamRew SET JFrom = 1 WHERE Standard = '6'"));
    bool told = false;
    try {
      w->GenerateAll();
    } catch (const EQuorvelError& e) {
      told = e.Message().contains(QStringLiteral("none above Standard 6"));
    }
    QVERIFY(told);
    QCOMPARE(rewards(QStringLiteral("5")).first(), QStringLiteral("1G:10-19:7-8"));
  }
};

QV_REGISTER_TEST(tst_kdStdNlm)
#include "tst_kdStdNlm.moc"
