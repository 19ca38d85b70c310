#include <algorithm>
#include <QDir>
#include <QTemporaryDir>
#include <QCalendarWidget>
#include <QScopeGuard>
#include <QTest>

#include "framework/RbFuncs.h"
#include "framework/SysMems.h"
#include "platform/settings/SettingsStore.h"
#include "platform/widgets/DBEdits.h"
#include "tests/support/TestRegistry.h"

class TestSysMems : public QObject {
  Q_OBJECT
  QTemporaryDir dataDir;

 private Q_SLOTS:
  void init() {
    // A computer that has never run the program.
    QFile::remove(qv::settings::RegistryFilePath());
    QFile::remove(qv::settings::IniFilePath());
    SetProgramArguments({});
  }

  void firstStartAsksForTheDataFolderOnce() {
    int asked = 0;
    auto chooser = [&](const QString&) { ++asked; return dataDir.path(); };
    {
      TSysMem mem(nullptr, chooser);
      QCOMPARE(asked, 1);
      QCOMPARE(mem.DefaultDrive, dataDir.path());
      QCOMPARE(mem.FontSize, 8);
      QCOMPARE(mem.ReportFont, QString("Arial"));
      QCOMPARE(mem.ReportFontSize, 9);
      QVERIFY(mem.WorkDate == QDate::currentDate());
      QVERIFY(mem.CompanyName.isEmpty() && mem.DataPath.isEmpty() && mem.Server.isEmpty());
      // Written at once, not only at the end of the run.
      qv::settings::RegistryKey reg;
      QCOMPARE(reg.ReadString("Default", "DefaultDrive"), dataDir.path());
      QCOMPARE(reg.ReadInteger("Default", "FontSize"), 8);
      QCOMPARE(reg.ReadString("Default", "ReportFont"), QString("Arial"));
      QCOMPARE(reg.ReadInteger("Default", "ReportFontSize"), 9);
    }
    // A later start with the folder still there asks nothing.
    { TSysMem mem(nullptr, chooser); QCOMPARE(asked, 1); }
    // "-c" in any case asks at every start.
    SetProgramArguments({"-c"});
    { TSysMem mem(nullptr, chooser); QCOMPARE(asked, 2); }
    { TSysMem mem(nullptr, chooser); QCOMPARE(asked, 3); }
    // A folder that no longer exists asks again, proposing the old one.
    SetProgramArguments({});
    QString proposed;
    qv::settings::RegistryKey().WriteString("Default", "DefaultDrive", dataDir.path() + "/gone");
    { TSysMem mem(nullptr, [&](const QString& cur) { proposed = cur; return dataDir.path(); }); }
    QCOMPARE(proposed, dataDir.path() + "/gone");
  }

  void settingsSurviveARestart() {
    auto chooser = [&](const QString&) { return dataDir.path(); };
    {
      TSysMem mem(nullptr, chooser);
      mem.FontSize = 11;
      mem.ReportFont = "DejaVu Sans";
    }  // the destructor saves
    qv::settings::IniFile().WriteInteger("Default", "LoginMode", 1);
    TSysMem again(nullptr, chooser);
    QCOMPARE(again.FontSize, 11);
    QCOMPARE(again.ReportFont, QString("DejaVu Sans"));
    QCOMPARE(again.LoginMode, 1);
  }

  void passwordScrambleRoundTrips_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "masterkey";
    QTest::newRow("empty") << "";
    QTest::newRow("sixteen") << "abcdefghijklmnop";
    QTest::newRow("symbols") << "p@ss w'rd\"";
    // A server password longer than 16 is kept whole (cut, it was asked for at every open).
    QTest::newRow("seventeen") << "abcdefghijklmnopq";
    QTest::newRow("forty") << "0123456789abcdefghijABCDEFGHIJ0123456789";
  }
  void passwordScrambleRoundTrips() {
    QFETCH(QString, password);
    const QString stored = ScramblePassword(password);
    QCOMPARE(stored.size(), 2 * std::max<qsizetype>(16, password.size()));
    QVERIFY(!password.isEmpty() ? !stored.contains(password) : true);
    QCOMPARE(UnscramblePassword(stored), password.trimmed());
    // Kept in the ini and read back the same.
    qv::settings::IniFile().WriteString("Default", "SYSDBA", stored);
    QCOMPARE(UnscramblePassword(qv::settings::IniFile().ReadString("Default", "SYSDBA")), password.trimmed());
  }

  // An empty date box's calendar opens at the working day of the login, not the computer's.
  void emptyDateOpensAtTheWorkDate() {
    TSysMem mem(nullptr, [](const QString&) { return QDir::tempPath(); });
    TSysMem* was = SysMem;
    SysMem = &mem;
    const auto back = qScopeGuard([was] { SysMem = was; });
    mem.WorkDate = QDate(2025, 3, 10);
    qv::widgets::DateEdit box;
    box.show();
    box.Input()->ShowCalendar();
    QCOMPARE(box.Input()->Calendar()->selectedDate(), QDate(2025, 3, 10));
    QCOMPARE(box.Input()->Calendar()->monthShown(), 3);
    box.Input()->Calendar()->hide();
  }

  void reportFunctions() {
    const QString lines = "BM_M=75\r\nBI_M=60";
    QCOMPARE(RbGetValue(lines, "bi_m"), QString("60"));
    QCOMPARE(RbGetValue(lines, "absent"), QString());
    QCOMPARE(RbGetName(lines, "75"), QString("BM_M"));
    QCOMPARE(RbGetName(lines, "99"), QString());
    QCOMPARE(RbReplicate("-", 0), QString());
    QCOMPARE(RbReplicate("-", 3), QString("---"));
    QCOMPARE(RbCurrToWord(Currency::FromString("0.25")), QString("Twenty-Five Cents Only."));
    QCOMPARE(RbAddMonth(QDateTime(QDate(2017, 1, 31), QTime(9, 0)), 1, false), QDateTime(QDate(2017, 2, 28), QTime(0, 0)));
    int n = 0;
    const TRbFunctionInfo* list = RbFunctionList(&n);
    QCOMPARE(n, 5);
    QCOMPARE(QString(list[0].Name), QString("GetValue"));
    QCOMPARE(QString(list[4].Signature), QString("function Replicate(s: string; iLen: Integer): string;"));
  }
};

QV_REGISTER_TEST(TestSysMems)
#include "tst_SysMems.moc"
