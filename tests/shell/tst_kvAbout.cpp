// The about box: the open school's name, user and data path, the build that last upgraded the
// school, and the computer's memory.
#include <QLabel>
#include <QTest>

#include "ShellFixtures.h"
#include "ShellTestUtil.h"
#include "framework/General.h"
#include "shell/kvAbout.h"
#include "tests/support/TestRegistry.h"

class tst_kvAbout : public QObject {
  Q_OBJECT
  shelltest::CaseSettings settings_;

  static QStringList texts(const TfrmAbout& about) {
    QStringList out;
    for (const QLabel* l : about.findChildren<QLabel*>()) out << l->text();
    return out;
  }

 private Q_SLOTS:
  void init() { settings_.Begin(); }
  void cleanup() { settings_.End(); }

  // School Name: the name of the school's profile; a school whose profile has none yet (a new
  // school) shows the name it has in the school list.
  void schoolName_data() {
    QTest::addColumn<QString>("profileName");
    QTest::addColumn<QString>("shown");
    QTest::newRow("profile") << "Sekolah Kebangsaan Taman" << ": Sekolah Kebangsaan Taman";
    QTest::newRow("no profile yet") << "" << ": SK Taman";
  }
  void schoolName() {
    QFETCH(QString, profileName);
    QFETCH(QString, shown);
    SysMem->CompanyName = "SK Taman";
    SysMem->CompanyInfo.Name = profileName;
    SysMem->UserCode = "MANAGER";
    SysMem->DataPath = "/srv/schools/sk";
    {
      qv::settings::IniFile ini;
      ini.WriteString("Company Version", "SK Taman", "2.2.0");
    }
    TfrmAbout about;
    QCOMPARE(about.lblDefDrive->text(), shown);
    QCOMPARE(about.lblUserID->text(), QString(": MANAGER"));
    QCOMPARE(about.lblDataPath->text(), QString(": /srv/schools/sk"));
    QCOMPARE(about.lblBuild->text(), QString("2.2.0"));
    QCOMPARE(about.windowTitle(), "About " + AppTitleWithoutVersion());
  }

  // The version the program is, and the build when it is known (the program gives the commit it
  // was built from).
  void version() {
    TfrmAbout about;
    QCOMPARE(about.lblVersion->text(), QString("Version " QUORVEL_VERSION));
    QCOMPARE(ProgramTitle("2026/1216 1a2b3c4"), QString("Quorvel Version " QUORVEL_VERSION " (Build 2026/1216 1a2b3c4)"));
    QCOMPARE(AppTitleVersion(ProgramTitle("2026/1216 1a2b3c4")), QString("Version " QUORVEL_VERSION " (Build 2026/1216 1a2b3c4)"));
    QCOMPARE(AppTitleWithoutVersion(ProgramTitle("2026/1216 1a2b3c4")), QString("Quorvel"));
  }

  // The memory lines speak of this computer, not of another operating system.
  void memoryLines() {
    TfrmAbout about;
    const QStringList shown = texts(about);
    QVERIFY(shown.contains("Physical Memory :"));
    QVERIFY(shown.contains("Memory in Use :"));
    for (const QString& t : shown) QVERIFY2(!t.contains("Windows"), qPrintable(t));
  }
};

QV_REGISTER_TEST(tst_kvAbout)
#include "tst_kvAbout.moc"
