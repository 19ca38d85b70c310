/*
 * Checks that settings written through one store object can be read through another, and that
 * program data files are looked up in a fixed order. Most checks write with one IniFile or
 * RegistryKey and read with a second object, so the result comes from what was stored and not from
 * the writer's own memory. Inner blocks end a store's life where the check depends on what it
 * leaves on disk. The methods share the "Default" section but use different key names there, so a
 * new check needs a key of its own.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <sys/stat.h>

#include "platform/settings/SettingsStore.h"
#include "tests/support/TestRegistry.h"

using namespace qv::settings;

class TestSettingsStore : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void valuesSurviveANewStore() {
    {
      IniFile ini;
      ini.WriteString("Default", "CompanyName", "SK Taman Melati");
      ini.WriteInteger("Default", "LoginMode", 1);
      ini.WriteBool("Default", "ShowToolbar", false);
      ini.WriteString("Company List", "SK Taman Melati", "/data/melati;/data/melati/school.fdb");
    }
    IniFile again;
    QCOMPARE(again.ReadString("Default", "CompanyName"), QString("SK Taman Melati"));
    // Each default passed here differs from the stored value, so a read that fell back to its
    // default would fail; ShowStatusbar below was not written and must give its default.
    QCOMPARE(again.ReadInteger("Default", "LoginMode", 0), 1);
    QCOMPARE(again.ReadBool("Default", "ShowToolbar", true), false);
    QCOMPARE(again.ReadBool("Default", "ShowStatusbar", true), true);
    QCOMPARE(again.ReadSection("Company List"), QStringList{"SK Taman Melati"});
    QVERIFY(again.SectionExists("Company List"));
    QVERIFY(!again.SectionExists("Nothing"));
  }

  // The end of the program writes back the settings it read at its start: a value the file holds
  // already leaves the file as it is (no new file put in its place, nothing waited for on the
  // disk), whatever its kind; a changed value, and one that another store changed meanwhile, is
  // written.
  void unchangedValuesLeaveTheFile() {
    // Gives the settings file's inode number, which changes when a new file is put in its place,
    // or 0 when stat fails.
    const auto inode = [] {
      struct stat st {};
      return ::stat(QFile::encodeName(RegistryFilePath()).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    {
      RegistryKey reg;
      reg.WriteString("Default", "ReportFont", "Arial");
      reg.WriteInteger("Default", "FontSize", 8);
      reg.WriteBool("Default", "ShowHint", true);
      reg.WriteString("Default", "Empty", "");
    }
    const ino_t written = inode();
    // Without this, a missing file would give 0 both times and the comparison below would pass for
    // nothing.
    QVERIFY(written != 0);
    {
      RegistryKey reg;
      reg.WriteString("Default", "ReportFont", "Arial");
      reg.WriteInteger("Default", "FontSize", 8);
      reg.WriteBool("Default", "ShowHint", true);
      reg.WriteString("Default", "Empty", "");
    }
    QCOMPARE(inode(), written);
    {
      RegistryKey mine;
      QCOMPARE(mine.ReadInteger("Default", "FontSize"), 8);
      {
        RegistryKey other;
        other.WriteInteger("Default", "FontSize", 10);
      }
      // 8 is what this store read, but the file now holds 10, so comparing only with the value
      // read earlier would wrongly skip the write.
      mine.WriteInteger("Default", "FontSize", 8);
      mine.WriteString("Default", "AddedEmpty", "");
    }
    QVERIFY(inode() != written);
    RegistryKey again;
    QCOMPARE(again.ReadInteger("Default", "FontSize"), 8);
    // ValueExists tells a stored empty string from a key that was not written.
    QVERIFY(again.ValueExists("Default", "AddedEmpty"));
  }

  // Captions and "form\grid" subkeys hold slashes; each must stay one name.
  void slashesInNamesAreEscaped_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::newRow("slash in key") << "Printer Setup" << "Student / Parent Listing";
    QTest::newRow("backslash section") << "frmStu\\grdList" << "Columns";
    QTest::newRow("percent") << "Default" << "100% Done";
    // The key holds a literal "%2F", which must come back as those three characters and not as a
    // slash.
    QTest::newRow("both") << "a/b\\c" << "x\\y/z%2F";
  }
  void slashesInNamesAreEscaped() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    RegistryKey reg;
    reg.WriteString(section, key, "value");
    // The first store is still open here, so its write must already be visible to a second one.
    RegistryKey again;
    QCOMPARE(again.ReadString(section, key), QString("value"));
    QVERIFY(again.ReadSections().contains(section));
    QVERIFY(again.ReadSection(section).contains(key));
    again.DeleteKey(section, key);
    QVERIFY(!again.ValueExists(section, key));
  }

  void missingValuesGiveDefaults() {
    RegistryKey reg;
    QCOMPARE(reg.ReadString("Default", "Missing", "dflt"), QString("dflt"));
    QCOMPARE(reg.ReadInteger("Default", "Missing", 8), 8);
    reg.WriteString("Default", "NotANumber", "abc");
    // Text that is no number counts as missing: "abc" gives the default 9.
    QCOMPARE(reg.ReadInteger("Default", "NotANumber", 9), 9);
  }

  void iniIsOwnerOnly() {
    IniFile ini;
    ini.WriteString("Default", "SYSDBA", "scrambled");
    const auto perms = QFile::permissions(ini.FileName());
    QVERIFY(perms.testFlag(QFile::ReadOwner));
    QVERIFY(!perms.testFlag(QFile::ReadGroup));
    QVERIFY(!perms.testFlag(QFile::ReadOther));
  }

  // The program's own files are found beside it (the build tree) or in ../share/quorvel
  // (an installed tree, the program in bin/), the first one first.
  void programDataFiles() {
    const QString app = QCoreApplication::applicationDirPath();
    const QString name = QStringLiteral("quorvel-test-%1.dic").arg(QCoreApplication::applicationPid());
    // Cleaned because paths are compared as strings below: "/x/bin/../share/quorvel" becomes
    // "/x/share/quorvel".
    const QString shared = QDir::cleanPath(app + QStringLiteral("/../share/quorvel"));
    // Asked before mkpath, after which the folder would exist in either case.
    const bool sharedExisted = QDir(shared).exists();
    QVERIFY(QDir().mkpath(shared));
    auto touch = [](const QString& path) {
      QFile f(path);
      return f.open(QIODevice::WriteOnly);
    };
    QVERIFY(ProgramDataFile(name).isEmpty());
    // The shared copy is made first, since a file beside the program would hide it; once both
    // exist, the one beside the program must win.
    QVERIFY(touch(shared + u'/' + name));
    QCOMPARE(ProgramDataFile(name), shared + u'/' + name);
    QVERIFY(touch(app + u'/' + name));
    QCOMPARE(ProgramDataFile(name), app + u'/' + name);
    QFile::remove(app + u'/' + name);
    QFile::remove(shared + u'/' + name);
    if (!sharedExisted) QDir(QDir::cleanPath(shared + QStringLiteral("/.."))).removeRecursively();
  }
};

QV_REGISTER_TEST(TestSettingsStore)
#include "tst_SettingsStore.moc"
