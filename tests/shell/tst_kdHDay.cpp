// The holiday window on a real school database: its menu items (the window and both listings)
// opened through the form registry, one standard's rows at a time, a new row taking the chosen
// standard, the date picker of the grid, the grid's layout kept for the next opening, and
// "Generate Week End" by the generate rule (disabled without the second extra right and while a
// row is edited).
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "framework/FormFuc.h"
#include "framework/RbRepIO.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "shell/FormRegistry.h"
#include "shell/kdHDay.h"
#include "shell/kdHDayDm.h"
#include "shell/kdMenuDef.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

class tst_kdHDay : public QObject {
  Q_OBJECT
  std::unique_ptr<qvtest::School> school_;
  DbConnection& db() { return *school_->main->db; }

  std::unique_ptr<TfrmHDay> open() {
    const FormFactory make = FindFormClass(QStringLiteral("frmHDay"), *school_->main);
    if (!make) return nullptr;
    std::unique_ptr<TfrmHDay> w(qobject_cast<TfrmHDay*>(make(nullptr)));
    if (w) w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
  }

 private Q_SLOTS:
  void initTestCase() { RegisterHolidayForms(); }
  void cleanupTestCase() { UnregisterHolidayForms(); }
  void init() {
    school_ = std::make_unique<qvtest::School>(qvtest::School::RecordMessages);
    QVERIFY2(school_->Create(QStringLiteral("hday.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(db(), QString());  // the factory layouts, as a new school gets them
    school_->sysMem->Supervisor = true;  // the window's rights
    school_->main->Session.Supervisor = true;
    for (const auto& [standard, day] : {std::pair{"1", 7}, {"1", 14}, {"2", 7}})
      db().ExecuteNonQuery(QStringLiteral("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES (?, ?, 'AHAD')"),
                           {QString::fromLatin1(standard), QDate(2024, 1, day)});
  }
  void cleanup() { school_.reset(); }

  // Each menu item opens its window through the registry under the item's name; a second
  // click brings the same window forward; closing frees it.
  void menuItems_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::newRow("Holiday Maintenance") << "frmHDay" << "&Holiday Maintenance" << "Holiday Maintenance";
    QTest::newRow("Table Listing") << "repTblLs" << "Ta&ble Listing" << "Table Listing";
    QTest::newRow("Holiday Listing") << "repHDayLs" << "&Holiday Listing" << "Holiday Listing";
  }
  void menuItems() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, title);
    const TMenuDef* def = FindMenuDef(name);
    QVERIFY(def);
    QCOMPARE(QString::fromLatin1(def->Caption), caption);
    QVERIFY(def->Cmd == TMenuCmd::Form);
    const FormFactory make = FindFormClass(MenuFormName(name, false), *school_->main);
    QVERIFY(make);
    QPointer<QWidget> w = ShowForm(nullptr, make, name);
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->objectName(), name);
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(ShowForm(nullptr, make, name), w.data());
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);
    QVERIFY2(school_->msgs->Texts.isEmpty(), qPrintable(school_->msgs->Texts.join(u'|')));
  }

  void oneStandardAtATime() {
    auto w = open();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Holiday Maintenance"));
    w->show();
    auto* cbo = w->cboStd;
    QCOMPARE(cbo->count(), 10);
    QCOMPARE(cbo->currentText(), QStringLiteral("Standard 1"));
    QCOMPARE(w->dm->tblHoliday->RecordCount(), 2);
    cbo->setCurrentIndex(1);
    QCOMPARE(w->dm->Standard(), QStringLiteral("2"));
    QCOMPARE(w->dm->tblHoliday->RecordCount(), 1);
    cbo->setCurrentIndex(9);
    QCOMPARE(w->dm->Standard(), QStringLiteral("0"));
    QCOMPARE(w->dm->tblHoliday->RecordCount(), 0);
    // A new row takes the chosen standard; Generate is off while it is edited.
    QVERIFY(w->sBtnGen->isEnabled());
    w->dm->tblHoliday->Append();
    QVERIFY(!w->sBtnGen->isEnabled());
    QCOMPARE(w->dm->tblHoliday->FieldByName(QStringLiteral("STANDARD")).AsString(), QStringLiteral("0"));
    w->dm->tblHoliday->Cancel();
    QVERIFY(w->sBtnGen->isEnabled());
    QVERIFY2(school_->msgs->Texts.isEmpty(), qPrintable(school_->msgs->Texts.join(u'|')));
  }

  // The date column edits through a date picker; the new row is stored for the chosen standard.
  void datePickerInTheGrid() {
    auto w = open();
    w->show();
    w->dm->tblHoliday->Append();
    const QModelIndex idx = w->grdHDay->Model()->index(w->grdHDay->Row(), 0);
    w->grdHDay->setCurrentIndex(idx);
    w->grdHDay->edit(idx);
    auto* de = w->grdHDay->findChild<qv::widgets::DateEdit*>();
    QVERIFY(de);
    QCOMPARE(de->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    de->setDate(QDate(2024, 2, 10));
    w->grdHDay->CommitEditor();
    w->dm->tblHoliday->FieldByName(QStringLiteral("DATEDESC")).SetValue(QStringLiteral("TAHUN BARU CINA"));
    w->dm->tblHoliday->Post();
    QCOMPARE(db().Scalar(QStringLiteral("SELECT DateDesc FROM Holiday WHERE Standard = '1' AND HDate = ?"),
                         {QDate(2024, 2, 10)})
                 .toString(),
             QStringLiteral("TAHUN BARU CINA"));
  }

  // As a clerk types a holiday: the date, Enter, its name, Enter; the name goes to its own cell
  // and the row is stored.
  void dateThenNameWithEnter() {
    auto w = open();
    w->show();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::mouseClick(w->DBNavigator1->Button(qv::widgets::NavBtn::nbInsert), Qt::LeftButton);
    // Each key goes where a clerk's key goes: to the widget that has the keyboard then.
    auto type = [](const QString& keys) {
      for (const QChar c : keys) QTest::keyClicks(QApplication::focusWidget(), QString(c));
    };
    auto enter = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
    type(QStringLiteral("25/12/2026"));
    enter();
    type(QStringLiteral("Hari Krismas"));
    enter();
    QTest::mouseClick(w->DBNavigator1->Button(qv::widgets::NavBtn::nbPost), Qt::LeftButton);
    QVERIFY2(school_->msgs->Texts.isEmpty(), qPrintable(school_->msgs->Texts.join(u'|')));
    QCOMPARE(db().Scalar(QStringLiteral("SELECT DateDesc FROM Holiday WHERE Standard = '1' AND HDate = ?"),
                         {QDate(2026, 12, 25)})
                 .toString()
                 .trimmed(),
             QStringLiteral("Hari Krismas"));
  }

  // Leaving the grid posts the row being edited; a refused row keeps the focus in the grid.
  void leavingTheGridPosts() {
    auto w = open();
    w->show();
    QApplication::setActiveWindow(w.get());
    w->grdHDay->setFocus();
    SqlTable& t = *w->dm->tblHoliday;
    t.Append();
    t.FieldByName(QStringLiteral("HDATE")).SetValue(QDate(2024, 3, 11));
    QVERIFY(w->grdHDay->hasFocus() || w->grdHDay->isAncestorOf(QApplication::focusWidget()));
    w->sBtnPrint->setFocus();
    QCOMPARE(school_->msgs->errors.size(), 1);  // no description
    QVERIFY(t.State() == DataSetState::Insert);
    QVERIFY(w->grdHDay->hasFocus() || w->grdHDay->isAncestorOf(QApplication::focusWidget()));
    t.FieldByName(QStringLiteral("DATEDESC")).SetValue(QStringLiteral("NUZUL AL-QURAN"));
    w->sBtnPrint->setFocus();
    QVERIFY(t.State() == DataSetState::Browse);
    QCOMPARE(db().Scalar(QStringLiteral("SELECT DateDesc FROM Holiday WHERE Standard = '1' AND HDate = ?"),
                         {QDate(2024, 3, 11)})
                 .toString(),
             QStringLiteral("NUZUL AL-QURAN"));
  }

  // A column the user widened is as wide when the window opens again.
  void gridLayoutKept() {
    int before = 0;
    {
      auto w = open();
      w->show();
      before = w->grdHDay->columnWidth(1);
      w->grdHDay->horizontalHeader()->resizeSection(1, 2 * before + 100);
    }
    auto w = open();
    w->show();
    QVERIFY2(w->grdHDay->columnWidth(1) > before * 3 / 2, qPrintable(QString::number(w->grdHDay->columnWidth(1))));
  }

  void generateRule_data() {
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("supervisor") << true << 0 << true;
    QTest::newRow("second extra right") << false << 0x2F << true;
    QTest::newRow("all but the second extra right") << false << 0x1F << false;
  }
  void generateRule() {
    QFETCH(bool, supervisor);
    QFETCH(int, rights);
    QFETCH(bool, enabled);
    school_->main->Session.UserCode = school_->sysMem->UserCode = QStringLiteral("T01");
    school_->main->Session.Supervisor = school_->sysMem->Supervisor = supervisor;
    db().ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('T01', 'FRMHDAY', ?)"),
                         {rights});
    auto w = open();
    QCOMPARE(w->MayGenerate(), enabled);
    QCOMPARE(w->sBtnGen->isEnabled(), enabled);
  }
};

QV_REGISTER_TEST(tst_kdHDay)
#include "tst_kdHDay.moc"
