// System Configuration (the SYSCONFIG row, the clocks' comm keys and the background settings) and
// the about box's memory figures.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QScopeGuard>
#include <QTest>
#include <optional>

#include "ShellFixtures.h"
#include "ShellTestUtil.h"
#include "platform/core/Errors.h"
#include "framework/SysSettings.h"
#include "framework/ClockKeys.h"
#include "platform/clock/ClockDevice.h"
#include "framework/FormFuc.h"
#include "platform/settings/SettingsStore.h"
#include "shell/UsrRight.h"
#include "shell/kdCnf.h"
#include "shell/kdUserDm.h"
#include "tests/framework/FrmTestSupport.h"
#include "shell/kvAbout.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/Clerk.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

class tst_kdCnf : public QObject {
  Q_OBJECT
  shelltest::CaseSchool school_;

 private Q_SLOTS:
  void init() {
    QVERIFY2(school_.Begin(), qPrintable(qvtest::FbTestDb::SkipReason()));
  }
  void cleanup() { school_.End(); }

  void dateRules_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QDate>("value");
    QTest::addColumn<QString>("error");
    const QDate st1(2026, 1, 4), en1(2026, 5, 29), st2(2026, 6, 14);
    QTest::newRow("end 1 before start 1") << "ENDATE1" << st1.addDays(-1) << "Ending date for Smester 1 is before Starting date ! ";
    QTest::newRow("end 1 on start 1") << "ENDATE1" << st1 << "";
    QTest::newRow("start 2 before end 1") << "STDATE2" << en1.addDays(-1)
                                          << "Starting date for Smester 2 is before Ending date for Smester 1 ! ";
    QTest::newRow("start 2 on end 1") << "STDATE2" << en1 << "";
    QTest::newRow("end 2 before start 2") << "ENDATE2" << st2.addDays(-1) << "Ending date for Smester 2 is before Starting date ! ";
    QTest::newRow("end 2 later") << "ENDATE2" << st2.addDays(100) << "";
  }
  void dateRules() {
    QFETCH(QString, field);
    QFETCH(QDate, value);
    QFETCH(QString, error);
    TdmCnf dm(*school_.db);
    dm.SetValue("STDATE1", QDate(2026, 1, 4));
    dm.SetValue("ENDATE1", QDate(2026, 5, 29));
    dm.SetValue("STDATE2", QDate(2026, 6, 14));
    const QVariant before = dm.Value(field);
    QString refused;
    try {
      dm.SetValue(field, value);
    } catch (const EQuorvelError& e) {
      refused = e.Message();
    }
    QCOMPARE(refused, error);
    QCOMPARE(dm.Value(field), error.isEmpty() ? QVariant(value) : before);  // a refused date is not kept
  }

  // Dates each accepted against the ones set before can still be out of order together: the save
  // refuses them with the rule's message and stores nothing.
  void saveRefusesDatesOutOfOrder() {
    TdmCnf dm(*school_.db);
    dm.SetValue("STDATE2", QDate(2026, 6, 1));
    dm.SetValue("ENDATE1", QDate(2026, 7, 1));
    QCOMPARE(dm.Validate(), QStringLiteral("Starting date for Smester 2 is before Ending date for Smester 1 ! "));
    try {
      dm.Post();
      QFAIL("dates out of order were stored");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Starting date for Smester 2 is before Ending date for Smester 1 ! "));
    }
    QVERIFY(!dm.Exists());
    QCOMPARE(school_.db->Scalar(QStringLiteral("SELECT COUNT(*) FROM SysConfig")).toInt(), 0);
  }

  // A school without the row: defaults, nothing stored until saved; "No" to "Save Changes ?"
  // leaves the table empty and the registry untouched; Cancel still stores the background style.
  void newRowAndClosing() {
    {
      TdmCnf dm(*school_.db);
      QVERIFY(!dm.Exists());
      QCOMPARE(dm.Value("REPLINE").toInt(), 55);
      QCOMPARE(dm.Value("SECUCHK").toInt(), 0);
      QCOMPARE(dm.Value("BCIPADDR").toString(), QString());
    }
    {
      shelltest::MessageRecorder msgs;
      msgs.Answer = [](const QString&) { return QMessageBox::No; };
      TfrmCnf dlg(*school_.db);
      dlg.reject();
      QCOMPARE(msgs.Texts, QStringList({"Save Changes ?"}));
      QCOMPARE(school_.db->Scalar("SELECT COUNT(*) FROM SysConfig").toInt(), 0);
      qv::settings::RegistryKey reg;
      QVERIFY(!reg.ValueExists("Default", "BackGroundImageStyle"));
    }
    {
      TfrmCnf dlg(*school_.db);
      QVERIFY(dlg.cboBgImg->currentText().isEmpty());
      dlg.dmCnf()->SetValue("REPLINE", 60);
      dlg.btnSaveClick();
      QCOMPARE(school_.db->Scalar("SELECT RepLine FROM SysConfig").toInt(), 60);
      QCOMPARE(TBackground::Read().Image, QString());  // stored empty: no picture from now on
    }
    {
      TfrmCnf dlg(*school_.db);
      dlg.dmCnf()->SetValue("REPLINE", 70);
      dlg.rgStyle->button(2)->setChecked(true);
      dlg.btnCancelClick();
      QCOMPARE(school_.db->Scalar("SELECT RepLine FROM SysConfig").toInt(), 60);
      QCOMPARE(school_.db->Scalar("SELECT COUNT(*) FROM SysConfig").toInt(), 1);
      QCOMPARE(TBackground::Read().Style, 2);
    }
  }

  // The one settings row stays one row: a row another workstation stored after this one read the
  // table is updated, not doubled; the settings snapshot reads what was stored.
  void singleRow() {
    QCOMPARE(TSysSettings::Read(*school_.db).SecuChk, 0);
    QVERIFY(!TSysSettings::Read(*school_.db).PortalStudents);
    TdmCnf cnf(*school_.db);
    QVERIFY(!cnf.Exists());
    school_.db->ExecuteNonQuery(QStringLiteral("INSERT INTO SysConfig (SecuChk, TESSSTU, TESSTCH) VALUES (0, 1, 0)"));
    cnf.SetValue(QStringLiteral("SECUCHK"), 1);
    cnf.SetValue(QStringLiteral("TESSTCH"), 1);
    cnf.SetValue(QStringLiteral("TESSSTU"), 1);
    cnf.Post();
    QCOMPARE(school_.db->Scalar(QStringLiteral("SELECT COUNT(*) FROM SysConfig")).toInt(), 1);
    const TSysSettings s = TSysSettings::Read(*school_.db);
    QCOMPARE(s.SecuChk, 1);
    QVERIFY(s.PortalStudents && s.PortalTeachers);
    // Written again, still one row.
    cnf.SetValue(QStringLiteral("SECUCHK"), 0);
    cnf.Post();
    QCOMPARE(school_.db->Scalar(QStringLiteral("SELECT COUNT(*) FROM SysConfig")).toInt(), 1);
    QCOMPARE(TSysSettings::Read(*school_.db).SecuChk, 0);
  }

  // The class times take a time of day (hours 1 to 12, AM or PM) or nothing; anything else is
  // refused with "Invalid Time !" and the field keeps its value.
  void classTimes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");  // "!" refused
    QTest::newRow("morning") << "07:30 AM" << "07:30 AM";
    QTest::newRow("small letters, one-digit hour") << "1:05 pm" << "01:05 PM";
    QTest::newRow("noon") << "12:45 PM" << "12:45 PM";
    QTest::newRow("blank mask") << ": " << "";
    QTest::newRow("hour 13") << "13:00 PM" << "!";
    QTest::newRow("hour 0") << "00:30 AM" << "!";
    QTest::newRow("minute 60") << "07:60 AM" << "!";
    QTest::newRow("neither AM nor PM") << "07:30 XX" << "!";
    QTest::newRow("unfinished") << "07:3 AM" << "!";
  }
  void classTimes() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TdmCnf dm(*school_.db);
    dm.SetValue("TIMEI_AFN", "02:00 PM");
    QString refused;
    try {
      dm.SetValue("TIMEI_AFN", typed);
    } catch (const EQuorvelError& e) {
      refused = e.Message();
    }
    QCOMPARE(refused, stored == "!" ? QString("Invalid Time !") : QString());
    QCOMPARE(dm.Value("TIMEI_AFN").toString(), stored == "!" ? QString("02:00 PM") : stored);
  }

  // A class start time typed on a keyboard in any form a time box takes, into the empty box or
  // over a stored afternoon time, is shown as the time it is when the box is left with Tab, and is
  // the time stored and shown again when the window opens anew.
  void classTimeTypedSavedAndReopened_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");  // stored before; "" none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    const std::pair<const char*, const char*> forms[] = {{"7:45", "07:45 AM"},    {"07:45", "07:45 AM"},
                                                         {"0745", "07:45 AM"},    {"7:45 pm", "07:45 PM"},
                                                         {"19:30", "07:30 PM"},   {"13:00", "01:00 PM"},
                                                         {"12:05 am", "12:05 AM"}};
    for (const char* field : {"TIMEI_MOR", "TIMEI_AFN"})
      for (const char* before : {"", "01:00 PM"})
        for (const auto& [typed, shown] : forms)
          QTest::addRow("%s %s over '%s'", field, typed, before) << field << before << typed << shown;
  }
  void classTimeTypedSavedAndReopened() {
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    if (!before.isEmpty()) {
      TdmCnf dm(*school_.db);
      dm.SetValue(field, before);
      dm.Post();
    }
    shelltest::MessageRecorder msgs;
    {
      TfrmCnf dlg(*school_.db);
      dlg.show();
      auto* e = qobject_cast<QLineEdit*>(dlg.Control(field));
      QVERIFY(e);
      QCOMPARE(e->text(), before);
      qvtest::clerk::Focus(e);
      QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
      qvtest::clerk::KeyboardType(e, typed);
      qvtest::clerk::Tab(e);
      QCOMPARE(e->text(), shown);
      dlg.btnSaveClick();
      QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(u'|')));
    QCOMPARE(school_.db->Scalar(QStringLiteral("SELECT %1 FROM SysConfig").arg(field)).toString().trimmed(), shown);
    TfrmCnf again(*school_.db);
    QCOMPARE(qobject_cast<QLineEdit*>(again.Control(field))->text(), shown);
  }

  // In the window a time that is none is refused where it is typed: the message, the stored value
  // back in the field. A row that holds one already is refused at the save.
  void timeField() {
    shelltest::MessageRecorder msgs;
    {
      TfrmCnf dlg(*school_.db);
      auto* e = qobject_cast<QLineEdit*>(dlg.Control("TIMEI_MOR"));
      QVERIFY(e);
      e->setText("07:30 am");
      emit e->editingFinished();
      QVERIFY(msgs.Texts.isEmpty());
      QCOMPARE(e->text(), QString("07:30 AM"));
      e->setText("25:00 PM");
      emit e->editingFinished();
      QCOMPARE(msgs.Texts, QStringList({"Invalid Time !"}));
      QCOMPARE(e->text(), QString("07:30 AM"));
      QCOMPARE(dlg.dmCnf()->Value("TIMEI_MOR").toString(), QString("07:30 AM"));
      dlg.btnSaveClick();
      QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    QCOMPARE(school_.db->Scalar("SELECT TimeI_Mor FROM SysConfig").toString().trimmed(), QString("07:30 AM"));
    school_.db->ExecuteNonQuery("UPDATE SysConfig SET TimeI_Afn = '99:99 XX'");
    TdmCnf dm(*school_.db);
    dm.SetValue("REPLINE", 50);
    QCOMPARE(dm.Validate(), QString("Invalid Time !"));
    QVERIFY_THROWS_EXCEPTION(EQuorvelError, dm.Post());
    QCOMPARE(school_.db->Scalar("SELECT RepLine FROM SysConfig").toInt(), 55);
  }

  // Each clock's comm key is typed beside its address and saved with the row, kept under the
  // address in the ini file, scrambled; the window shows it masked. A key that is no number or
  // has no address is refused and nothing is saved; an emptied key is removed.
  void clockCommKeys() {
    qv::settings::IniFile().EraseSection(ClockKeysSection);
    shelltest::MessageRecorder msgs;
    {
      TfrmCnf dlg(*school_.db);
      auto* address = qobject_cast<QLineEdit*>(dlg.Control("BCIPADDRS2"));
      QLineEdit* key = dlg.KeyEdit("BCIPADDRS2");
      QVERIFY(address && key);
      QCOMPARE(key->echoMode(), QLineEdit::Password);
      QTest::keyClicks(dlg.KeyEdit("BCIPADDRS3"), "77");  // a key without its clock's address
      QTest::keyClicks(address, "10.0.0.12");
      QTest::keyClicks(key, "12a3456");  // the letter is not taken
      dlg.btnSaveClick();
      QCOMPARE(msgs.Texts, QStringList({"A comm key needs the address of its clock."}));
      QCOMPARE(dlg.result(), int(QDialog::Rejected));
      QCOMPARE(school_.db->Scalar("SELECT COUNT(*) FROM SysConfig").toInt(), 0);
      dlg.KeyEdit("BCIPADDRS3")->clear();
      dlg.btnSaveClick();
      QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    QCOMPARE(StoredClockKey("10.0.0.12"), QString("123456"));
    QCOMPARE(StoredClockKeys(), (QHash<QString, uint32_t>{{"10.0.0.12", 123456u}}));
    QVERIFY(!qv::settings::IniFile().ReadString(ClockKeysSection, "10.0.0.12").contains("123456"));
    {
      TfrmCnf dlg(*school_.db);
      QLineEdit* key = dlg.KeyEdit("BCIPADDRS2");
      QCOMPARE(key->text(), QString("123456"));
      key->selectAll();
      QTest::keyClicks(key, "5000000000");  // above the largest key
      dlg.btnSaveClick();
      QCOMPARE(msgs.Texts.last(), QString("A comm key is a number from 0 to 4294967295."));
      key->selectAll();
      QTest::keyClick(key, Qt::Key_Delete);
      dlg.btnSaveClick();
      QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    QCOMPARE(StoredClockKey("10.0.0.12"), QString());
  }

  // An upgraded workstation keeps the key of its [BioClock] CommKey for every clock: the boxes
  // show the key each clock is opened with (its own, else that one), and saving the window
  // without touching a box gives no clock a key of its own.
  void clockKeyInForce() {
    qv::settings::IniFile().EraseSection(ClockKeysSection);
    qv::settings::IniFile().WriteInteger(qv::clock::kClockIniSection, qv::clock::kCommKeyIniKey, 271828);
    auto restore = qScopeGuard([] { qv::settings::IniFile().DeleteKey(qv::clock::kClockIniSection, qv::clock::kCommKeyIniKey); });
    school_.db->ExecuteNonQuery("INSERT INTO SysConfig (BCIPAddrS, BCIPAddrS2) VALUES ('10.0.0.11', '10.0.0.12')");
    SaveClockKey("10.0.0.12", "4242");
    {
      TfrmCnf dlg(*school_.db);
      QCOMPARE(dlg.KeyEdit("BCIPADDRS")->text(), QString("271828"));
      QCOMPARE(dlg.KeyEdit("BCIPADDRS2")->text(), QString("4242"));
      QCOMPARE(dlg.KeyEdit("BCIPADDRS3")->text(), QString("271828"));
      dlg.btnSaveClick();
      QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    QCOMPARE(StoredClockKeys(), (QHash<QString, uint32_t>{{"10.0.0.12", 4242u}}));
    QCOMPARE(ClockKeyInForce("10.0.0.11"), QString("271828"));
  }

  // "Set User Rights" as on every window: for a supervisor the button (and the window command)
  // opens the rights of "frmCnf"; for anyone else the button is hidden and the command says why.
  void setUserRights() {
    school_.db->ExecuteNonQuery("INSERT INTO Users (Code, Name, Passwd, Supervisor, User_Group) VALUES ('GURU', 'Guru', '', 0, '')");
    SysMem->Supervisor = true;
    {
      TfrmCnf dlg(*school_.db);
      QVERIFY(!dlg.sBtnSetRights->isHidden());
      QVERIFY(SystemMenuItem(&dlg, SC_SETUSERRIGHTS));
      QString caption;
      qvtest::OnNextModal([&](QWidget* w) {
        caption = w->windowTitle();
        auto* rights = qobject_cast<TfrmUsrRights*>(w);
        if (!rights) {
          w->close();
          return;
        }
        rights->Panel->Load({{"GURU", "GURU"}}, {{"GURU", 2}});
        rights->btnSave->click();
      });
      dlg.sBtnSetRights->click();
      QCOMPARE(caption, QString("Set User Rights"));
      QCOMPARE(TdmUser(*school_.db).FormRights("frmCnf"), TRightsMap({{"GURU", 2}}));
    }
    SysMem->Supervisor = false;
    TfrmCnf dlg(*school_.db);
    QVERIFY(dlg.sBtnSetRights->isHidden());
    shelltest::MessageRecorder msgs;
    SystemMenuItem(&dlg, SC_SETUSERRIGHTS)->trigger();
    QCOMPARE(msgs.Texts, QStringList({"Access Denied ! You Must Be A Supervisor To Set User Rights."}));
  }

  void memory() {
    QCOMPARE(FormatMemoryKB(2147483648LL), QString("2,097,152 KB"));
    QTemporaryFile f;
    QVERIFY(f.open());
    f.write("MemTotal:        2097152 kB\nMemFree:          100000 kB\nMemAvailable:     524288 kB\n");
    f.close();
    const TMemoryStatus st = TMemoryStatus::Read(f.fileName());
    QCOMPARE(st.TotalBytes, 2147483648LL);
    QCOMPARE(st.LoadPercent, 75);
    // The kernel's own file reports no size; it is read all the same.
    const TMemoryStatus real = TMemoryStatus::Read();
    QVERIFY(real.TotalBytes > 0);
    QVERIFY(real.LoadPercent >= 0 && real.LoadPercent <= 100);
    // Before any school is open the about box shows an empty build and ": " alone.
    TfrmAbout about;
    QCOMPARE(about.lblBuild->text(), QString());
    QCOMPARE(about.lblUserID->text(), QString(": "));
    QCOMPARE(about.lblDataPath->text(), QString(": "));
    QCOMPARE(about.windowTitle(), QString("About Quorvel"));
  }
};

QV_REGISTER_TEST(tst_kdCnf)
#include "tst_kdCnf.moc"
