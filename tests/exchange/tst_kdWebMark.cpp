// The Import Web Mark dialog: made from its menu item's form name; without a school code it
// says so and connects nothing; with the remote database set up in the installation settings it
// connects and imports the class range; a connection that fails leaves the import buttons off.
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "exchange/ExchangeForms.h"
#include "exchange/kdWebDb.h"
#include "exchange/kdWebMark.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"
#include "shell/FormRegistry.h"
#include "shell/kdMenuDef.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

class tst_kdWebMark : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void cleanup() { qv::settings::IniFile().EraseSection(QStringLiteral("Remote Results")); }

  void opensAndImports() {
    qvtest::School school(qvtest::School::RecordMessages);
    QVERIFY2(school.Create(QStringLiteral("webmarkwin.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TdmMain& main = *school.main;
    RegisterExchangeForms();
    const TMenuDef* item = FindMenuDef(QStringLiteral("frmWebMark"));
    QVERIFY(item);
    const FormFactory make = FindFormClass(QStringLiteral("frmWebMark"), main);
    QVERIFY(make);

    // No school code.
    SysMem->CompanyInfo.ROC_No = QString();
    {
      std::unique_ptr<QWidget> w(make(nullptr));
      QCOMPARE(w->windowTitle(), QStringLiteral("Import Web Mark"));
      QVERIFY(school.msgs->Texts.contains(QStringLiteral("School code not define ! Enter it as the Code in Setup > School Profile.")));
      QVERIFY(!static_cast<TfrmWebMark*>(w.get())->btnImpMark->isEnabled());
    }
    // A code, but the remote database is not set up: its message, the buttons off.
    SysMem->CompanyInfo.ROC_No = QStringLiteral("R200");
    school.msgs->Texts.clear();
    {
      TfrmWebMark w(main);
      QCOMPARE(school.msgs->Texts.size(), 1);
      QVERIFY(!w.btnImpGrow->isEnabled());
    }
    // Set up: connected, the work date's year, an import of heights and weights.
    auto remote = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("R200.fdb"));
    QVERIFY2(remote, qPrintable(qvtest::FbTestDb::SkipReason()));
    {
      auto r = remote->Connect();
      r->ExecuteNonQuery(QStringLiteral("CREATE TABLE StuGrowD (Class VARCHAR(2), SmesYear SMALLINT, SmesNo SMALLINT, "
                                        "ItemNo SMALLINT, StuID VARCHAR(10), Height DOUBLE PRECISION, Weight DOUBLE PRECISION)"));
      r->ExecuteNonQuery(QStringLiteral("INSERT INTO StuGrowD VALUES ('3A', 2025, 1, 1, 'S01', 120, 25)"));
      r->Disconnect();
    }
    qv::settings::IniFile ini;
    ini.WriteString(QStringLiteral("Remote Results"), QStringLiteral("Folder"), remote->Folder());
    ini.WriteString(QStringLiteral("Remote Results"), QStringLiteral("User"), remote->User());
    ini.WriteString(QStringLiteral("Remote Results"), QStringLiteral("Password"), ScramblePassword(remote->Password()));
    main.db->ExecuteNonQuery(QStringLiteral("DELETE FROM Class"));
    main.db->ExecuteNonQuery(QStringLiteral("INSERT INTO Class (Code, CDesc) VALUES ('3A', 'Tiga')"));
    main.Session.WorkDate = QDate(2025, 3, 1);
    main.Session.UserCode = QStringLiteral("SUP");
    main.Session.Supervisor = true;  // the imports are a supervisor's process
    school.msgs->Texts.clear();
    TfrmWebMark w(main);
    QVERIFY2(w.btnImpGrow->isEnabled(), qPrintable(school.msgs->Texts.join(u';')));
    QVERIFY(w.Remote()->Connected());
    const TWebImportCriteria c = w.Criteria();
    QCOMPARE(c.FromClass + c.ToClass, QStringLiteral("3A3A"));
    QCOMPARE(c.Year, 2025);
    QCOMPARE(c.TestNo, 1);
    w.btnImpGrow->click();
    QVERIFY2(school.msgs->Texts.contains(QStringLiteral("Import Height/Weigh Process Completed.")),
             qPrintable(school.msgs->Texts.join(u';')));
    QCOMPARE(main.db->Scalar(QStringLiteral("SELECT COUNT(*) FROM StuGrowD WHERE Class = '3A' AND SmesYear = 2025")).toInt(), 1);
    QCOMPARE(main.db->Scalar(QStringLiteral("SELECT Import_By FROM ImportLog WHERE Subject = 'H/W'")).toString(), QStringLiteral("SUP"));
    w.close();
    QVERIFY(!w.Remote()->Connected());
  }
};

QV_REGISTER_TEST(tst_kdWebMark)
#include "tst_kdWebMark.moc"
