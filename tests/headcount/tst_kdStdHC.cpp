// Head Count Maintenance: the window opens on its own settings module, and the settings rules it
// relies on: the best-year total, the advance rates against the pass rate, "Generate ALL" upwards.
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "framework/kdStdDm.h"
#include "headcount/HeadCountForms.h"
#include "headcount/kdStdHC.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "shell/FormRegistry.h"
#include "tests/headcount/HCountSchool.h"
#include "tests/support/Clerk.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

using namespace hctest;

namespace {
// Returns the message of the refusal, or an empty string when the action went through, so an empty
// result is how the tests read "accepted". Exceptions outside EQuorvelError are not caught here.
QString Refusal(const std::function<void()>& action) {
  try {
    action();
    return {};
  } catch (const EQuorvelError& e) {
    return e.Message();
  }
}

// The settings window opened by a supervisor with every right, on the school's connection.
struct SettingsWindow {
  // The provider keeps main by reference, so the school has to outlive this struct. form stays
  // null if the registered form is no TfrmStdHC.
  explicit SettingsWindow(TdmMain& main) {
    Login(main, QStringLiteral("SUP"), true);
    SysMem->ServiceUser = true;  // the navigator's rights: all
    SetMainConnectionProvider([&main] { return main.db; });
    RegisterHeadCountForms();
    window.reset(FindFormClass(QStringLiteral("frmStdHC"))(main, nullptr));
    form = qobject_cast<TfrmStdHC*>(window.get());
  }
  // The window is destroyed before the provider is cleared, so that it still has its connection
  // while closing down.
  ~SettingsWindow() {
    window.reset();
    SetMainConnectionProvider({});
  }
  std::unique_ptr<QWidget> window;
  TfrmStdHC* form = nullptr;
};
}  // namespace

class tst_kdStdHC : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Works on the one record of standard 4 from start to end. The order of the steps matters,
  // because each rate is checked against the figures already set.
  void settings() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcstd.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    SettingsWindow window(main);
    auto* f = window.form;
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), QStringLiteral("Head Count Maintenance"));
    QCOMPARE(TfrmStdHC::PaperGroup(QStringLiteral("E")), QStringLiteral("Bahasa English"));
    QCOMPARE(TfrmStdHC::PaperRow(QStringLiteral("C1")), QStringLiteral("Composition"));
    // The module and its dataset are reached through the form, so neither reference may be used
    // once window is gone.
    TdmStdSub& dm = *f->DataModule();
    Dataset& t = *dm.tblHeadCDef;
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCDef")), 6);  // seeded

    dm.SetStandard(QStringLiteral("4"));
    auto* tov = f->findChild<QWidget*>(QStringLiteral("tsTOV"));
    auto* etr = f->findChild<QWidget*>(QStringLiteral("tsETR"));
    QVERIFY(!tov->isEnabled() && !etr->isEnabled());  // browsing: no tab edits
    t.Edit();
    QVERIFY(tov->isEnabled());  // only the active tab
    QVERIFY(!etr->isEnabled());
    // The counts add up to 3 + 5 + 0 + 1 + 0 = 9. The test does not set the total UPSRMT itself;
    // it has to follow from these changes, before any Post.
    for (const auto& [g, v] : {std::pair{"A", 3}, {"B", 5}, {"C", 0}, {"D", 1}, {"E", 0}})
      t.FieldByName(QStringLiteral("UPSRM") + QLatin1String(g)).SetValue(v);
    QCOMPARE(t.FieldByName(QStringLiteral("UPSRMT")).AsInteger(), 9);
    // Pass% still 0: any A% is refused.
    QVERIFY(!Refusal([&] { t.FieldByName(QStringLiteral("UPSRMAR")).SetValue(40); }).isEmpty());
    // The pass rate goes in first to make room for the others: 40 + 30 = 70 stays within 80.
    t.FieldByName(QStringLiteral("UPSRMPR")).SetValue(80);
    t.FieldByName(QStringLiteral("UPSRMAR")).SetValue(40);
    t.FieldByName(QStringLiteral("UPSRMBR")).SetValue(30);
    // 40 + 30 + 20 = 90 is over the pass rate of 80, so the last rate is refused.
    QCOMPARE(Refusal([&] { t.FieldByName(QStringLiteral("UPSRMCR")).SetValue(20); }), QStringLiteral("A+B+C% cannot greater than Pass%! "));
    // With the pass rate at 90 the same 20 is accepted, which shows that a sum equal to the pass
    // rate is allowed.
    t.FieldByName(QStringLiteral("UPSRMPR")).SetValue(90);
    QCOMPARE(Refusal([&] { t.FieldByName(QStringLiteral("UPSRMCR")).SetValue(20); }), QString());
    t.FieldByName(QStringLiteral("UPSRMS")).SetValue(QStringLiteral("MATH"));
    // Set on standard 4 alone, so that the last count can show that generating does not carry it
    // to other standards.
    t.FieldByName(QStringLiteral("USECURY")).SetValue(1);
    // Stores the record before the settings are generated from it, and ends editing, which
    // disables the tab again.
    t.Post();
    QVERIFY(!tov->isEnabled());

    dm.GenerateAllHeadCountDef();
    // The first count looks at all the standards and the second at 4 to 6. Both give 3: the source
    // record itself and the two standards above it.
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCDef WHERE UPSRMS = 'MATH' AND UPSRMT = 9 AND UPSRMPR = 90")), 3);
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCDef WHERE UPSRMS = 'MATH' AND Standard IN ('4', '5', '6')")), 3);
    QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCDef WHERE UseCurY = 1")), 1);  // not copied
  }

  // A clerk maps the papers to the school's subjects typing the codes in small letters, as the
  // mark sheet takes them: each is taken in capitals, found, and stored as the code.
  void subjectCodesTypedInSmallLetters() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("hcstdcase.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    AddSchoolYear(main, 1);
    SettingsWindow window(main);
    auto* f = window.form;
    QVERIFY(f);
    // The window is shown because the codes are typed into its editors and left with Tab, as a
    // user would do it.
    f->show();
    f->DataModule()->SetStandard(QStringLiteral("4"));
    auto* tabs = f->findChild<QTabWidget*>();
    QVERIFY(tabs);
    // The column is listed apart from the combo because the names need not match: cboUPSRSS_A
    // stores into UPSRSS.
    const struct {
      const char* tab;
      const char* combo;
      const char* typed;
      const char* column;
    } cases[] = {{"tsETR", "cboUPSRMS", "sains", "UPSRMS"}, {"tsAdvance", "cboUPSRSS_A", "math", "UPSRSS"}};
    for (const auto& c : cases) {
      auto* page = f->findChild<QWidget*>(QLatin1String(c.tab));
      QVERIFY2(page, c.tab);
      // The page has to be current before Edit, since editing enables only the active tab and the
      // combo would otherwise stay disabled.
      tabs->setCurrentWidget(page);
      f->DataModule()->tblHeadCDef->Edit();
      auto* combo = f->findChild<QWidget*>(QLatin1String(c.combo));
      QVERIFY2(combo, c.combo);
      QVERIFY(combo->isEnabled());
      QLineEdit* edit = combo->findChild<QLineEdit*>();
      QVERIFY(edit);
      // The expected code is worked out from the typed one, so "sains" has to end up as "SAINS" in
      // both the editor and the table.
      const QString code = QString::fromLatin1(c.typed).toUpper();
      // Cleared in each round, so that any message found after Tab comes from this entry.
      school.msgs->Texts.clear();
      qvtest::clerk::Retype(edit, QLatin1String(c.typed));
      qvtest::clerk::Tab(edit);
      QVERIFY2(school.msgs->Texts.isEmpty(), qPrintable(school.msgs->Texts.join(u'|')));
      QCOMPARE(edit->text(), code);
      // Ends editing in each round, so that the next page is made current while the dataset is
      // only browsing.
      f->DataModule()->tblHeadCDef->Post();
      // The column name differs from case to case and cannot be bound as a parameter, so the
      // statement is put together from the constants above.
      QCOMPARE(Count(main, QStringLiteral("SELECT COUNT(*) FROM HeadCDef WHERE Standard = '4' AND ") + QLatin1String(c.column) +
                               QStringLiteral(" = '") + code + u'\''),
               1);
    }
  }
};
QV_REGISTER_TEST(tst_kdStdHC)
#include "tst_kdStdHC.moc"
