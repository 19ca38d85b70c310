// The Export Web Mark dialog: made from its menu item's form name; without a school code it says
// so; with the remote database set up it erases last year's sheets after asking and reports the
// year, and a refused question sends nothing.
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "exchange/ExchangeForms.h"
#include "exchange/kdWebDb.h"
#include "exchange/kdWebMarkExp.h"
#include "framework/PasswordHash.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"
#include "shell/FormRegistry.h"
#include "shell/kdMenuDef.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

// Drives the export dialog against two throwaway databases: a local school and a remote one
// created by the test. Each test gives the remote its tables and rows, writes the connection
// details to the "Remote Results" settings, sets the school code and supervisor session, and only
// then builds the dialog, whose buttons it expects to be enabled. Clicks run the real handlers,
// and the outcome is read from the recorded messages and from row counts or values fetched over
// the dialog's own remote connection.
class tst_kdWebMarkExp : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Qt Test runs this after each test function, even one that stopped at a failed check, so one
  // test's remote folder, user and password do not carry over to the next.
  void cleanup() { qv::settings::IniFile().EraseSection(QStringLiteral("Remote Results")); }

  void opensAndErases() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("webexpwin.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    RegisterExchangeForms();
    QVERIFY(FindMenuDef(QStringLiteral("frmWebMarkExp")));
    const FormFactory make = FindFormClass(QStringLiteral("frmWebMarkExp"), main);
    QVERIFY(make);
    // Must be emptied before the window is made: the message is expected as soon as the factory
    // returns, with nothing clicked.
    SysMem->CompanyInfo.ROC_No = QString();
    {
      std::unique_ptr<QWidget> w(make(nullptr));
      QCOMPARE(w->windowTitle(), QStringLiteral("Export Master File to Web Server"));
      QVERIFY(school.msgs->Texts.contains(QStringLiteral("School code not define ! Enter it as the Code in Setup > School Profile.")));
      QVERIFY(!static_cast<TfrmWebMarkExp*>(w.get())->btnExport->isEnabled());
    }
    // The settings written below give only folder, user and password; the file's base name equals
    // the school code set later, R400, so change both together.
    auto remote = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("R400.fdb"));
    QVERIFY2(remote, qPrintable(qvtest::FbTestDb::SkipReason()));
    {
      auto r = remote->Connect();
      for (const char* t : {"MarkSh", "MarkShD"})
        r->ExecuteNonQuery(QStringLiteral("CREATE TABLE %1 (Class VARCHAR(2), TestYear SMALLINT)").arg(QLatin1String(t)));
      // These four tables name their year column SmesYear, where the mark sheet tables use
      // TestYear.
      for (const char* t : {"StuGrow", "StuGrowD", "StuCome", "StuComeD"})
        r->ExecuteNonQuery(QStringLiteral("CREATE TABLE %1 (Class VARCHAR(2), SmesYear SMALLINT)").arg(QLatin1String(t)));
      // One row for each of two years tells the outcomes apart: 2 left means nothing was erased, 1
      // means only one year went, 0 means too much went.
      r->ExecuteNonQuery(QStringLiteral("INSERT INTO MarkShD VALUES ('3A', 2024)"));
      r->ExecuteNonQuery(QStringLiteral("INSERT INTO MarkShD VALUES ('3A', 2025)"));
      r->Disconnect();
    }
    qv::settings::IniFile ini;
    ini.WriteString(QStringLiteral("Remote Results"), QStringLiteral("Folder"), remote->Folder());
    ini.WriteString(QStringLiteral("Remote Results"), QStringLiteral("User"), remote->User());
    // The settings hold the password scrambled, not as plain text.
    ini.WriteString(QStringLiteral("Remote Results"), QStringLiteral("Password"), ScramblePassword(remote->Password()));
    main.db->ExecuteNonQuery(QStringLiteral("DELETE FROM SysConfig"));
    // The only SysConfig row starts the school year in 2025, so the year to erase is 2025 - 1 =
    // 2024, as the completion message below must say.
    main.db->ExecuteNonQuery(QStringLiteral("INSERT INTO SysConfig (StDate1) VALUES (?)"), {QDate(2025, 1, 6)});
    SysMem->CompanyInfo.ROC_No = QStringLiteral("R400");
    main.Session.Supervisor = true;  // the exports are a supervisor's process
    // Drops the missing-code message of the first window, so a failure below prints only what this
    // window said.
    school.msgs->Texts.clear();
    TfrmWebMarkExp w(main);
    QVERIFY2(w.btnErase->isEnabled(), qPrintable(school.msgs->Texts.join(u';')));
    QCOMPARE(w.Selected(), 0);
    // Refused: nothing erased.
    school.msgs->SetAnswer(QMessageBox::No);
    w.btnErase->click();
    QCOMPARE(w.Remote()->Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM MarkShD")).toInt(), 2);
    school.msgs->Texts.clear();
    school.msgs->SetAnswer(QMessageBox::Yes);
    w.btnErase->click();
    QVERIFY2(school.msgs->Texts.contains(QStringLiteral("Delete All Completed for Year : 2024")),
             qPrintable(school.msgs->Texts.join(u';')));
    QCOMPARE(w.Remote()->Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM MarkShD")).toInt(), 1);
    w.close();
    // The window is closed but not destroyed, so its remote object can still be asked whether the
    // connection was dropped.
    QVERIFY(!w.Remote()->Connected());
  }

  // A remote Users table whose Passwd keeps 10 characters: the user export names the table, the
  // field and the user, says the stored hash cannot be shortened and that the remote field must
  // be widened, and sends nothing.
  void passwordLongerThanTheRemoteField() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("webexppw.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    auto remote = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("R401.fdb"));
    QVERIFY2(remote, qPrintable(qvtest::FbTestDb::SkipReason()));
    {
      auto r = remote->Connect();
      r->ExecuteNonQuery(QStringLiteral("CREATE TABLE Users (Code VARCHAR(10), Name VARCHAR(70), Passwd VARCHAR(10), Supervisor INTEGER)"));
      // The same user code as the local one but another name: an update that got through would
      // replace "Before" with "Guru Besar".
      r->ExecuteNonQuery(QStringLiteral("INSERT INTO Users (Code, Name) VALUES ('SUP', 'Before')"));
      r->Disconnect();
    }
    qv::settings::IniFile ini;
    ini.WriteString(QStringLiteral("Remote Results"), QStringLiteral("Folder"), remote->Folder());
    ini.WriteString(QStringLiteral("Remote Results"), QStringLiteral("User"), remote->User());
    ini.WriteString(QStringLiteral("Remote Results"), QStringLiteral("Password"), ScramblePassword(remote->Password()));
    const QString hash = PasswordHash::Hash(QStringLiteral("pw"));
    // Leaves SUP as the only local user, so the error can concern no one else.
    main.db->ExecuteNonQuery(QStringLiteral("DELETE FROM Users"));
    main.db->ExecuteNonQuery(QStringLiteral("INSERT INTO Users (Code, Name, Passwd, Supervisor) VALUES ('SUP', 'Guru Besar', ?, 1)"), {hash});
    SysMem->CompanyInfo.ROC_No = QStringLiteral("R401");
    main.Session.Supervisor = true;
    school.msgs->Texts.clear();
    TfrmWebMarkExp w(main);
    QVERIFY2(w.btnExport->isEnabled(), qPrintable(school.msgs->Texts.join(u';')));
    w.SetSelected(6);  // "User"
    w.btnExport->click();
    // Compares the whole error list, so a second error also fails. Both %1 markers take the real
    // hash length, while the 10 is the width of Passwd in the table created above.
    QCOMPARE(school.msgs->errors,
             QStringList{QStringLiteral("Update Users Process Error ! Please try again.\nUser SUP: the password (sent as its stored "
                                        "hash) is a text of %1 characters, longer than the 10 that Users.Passwd keeps in the "
                                        "remote results database, so nothing was sent (the remote database is as it was). A "
                                        "stored password hash cannot be shortened. The field is the remote database's: ask "
                                        "whoever keeps it to widen Users.Passwd to %1 characters, then export again.")
                             .arg(hash.size())});
    QCOMPARE(w.Remote()->Db().Scalar(QStringLiteral("SELECT Name FROM Users")).toString(), QStringLiteral("Before"));
    w.close();
  }
};

QV_REGISTER_TEST(tst_kdWebMarkExp)
#include "tst_kdWebMarkExp.moc"
