// The school chooser: the start-up decision of TCompDlg::Execute, the New dialog's checks, the
// list dialog's start-up box, and the default school kept across File > Open.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include "ShellTestUtil.h"
#include "shell/CompDlg.h"
#include "tests/support/TestRegistry.h"

namespace {
const QString kList = QStringLiteral("Company List");

// A TCompDlg whose dialogs and open only record what was asked.
struct Recorder {
  TCompDlg dlg;
  QStringList log;
  bool openDialogOk = true;
  QString chooseInList;  // the school the list dialog picks
  bool startupBoxShown = false;
  Recorder() {
    dlg.OpenDialog = [this](bool box) {
      log << "list";
      startupBoxShown = box;
      if (!openDialogOk) return false;
      SysMem->CompanyName = chooseInList;
      qv::settings::IniFile ini;
      ini.WriteString("Default", "CompanyName", chooseInList);
      return true;
    };
    dlg.NewDialog = [this] {
      log << "new";
      return false;  // cancelled
    };
    dlg.OpenDatabase = [this](const QString& dataPath, const QString&) {
      log << "open:" + SysMem->CompanyName + ":" + dataPath;
      return !dataPath.isEmpty();
    };
  }
};
}  // namespace

class tst_CompDlg : public QObject {
  Q_OBJECT
  std::unique_ptr<TSysMem> mem_;

 private Q_SLOTS:
  void init() {
    shelltest::ResetSettings();
    mem_ = shelltest::MakeSysMem();
  }
  void cleanup() {
    SysMem = nullptr;
    mem_.reset();
  }

  // schools: how many list entries (A, B, C); def: the default name ("" none, "X" one not in the
  // list); startup: the ShowStartup value ("" absent); single: SingleCompany.
  void execute_data() {
    QTest::addColumn<int>("schools");
    QTest::addColumn<QString>("def");
    QTest::addColumn<QString>("startup");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("result");
    // First start, nothing known: straight to the New dialog (cancelled: false).
    QTest::newRow("empty list, single") << 0 << "" << "" << true << "new" << false;
    // Without SingleCompany an empty list still tries the (empty) default and fails.
    QTest::newRow("empty list, not single") << 0 << "" << "" << false << "open::" << false;
    // One school and the default pointing to it: opens whatever ShowStartup says.
    QTest::newRow("one school, startup on") << 1 << "A" << "true" << true << "open:A:/data/A" << true;
    QTest::newRow("one school, startup off") << 1 << "A" << "false" << true << "open:A:/data/A" << true;
    // One school but no usable default: New (SingleCompany).
    QTest::newRow("one school, no default") << 1 << "" << "true" << true << "new" << false;
    QTest::newRow("one school, stale default") << 1 << "X" << "true" << true << "new" << false;
    // Two or more: the list, unless ShowStartup is off and the default is valid.
    QTest::newRow("two, startup absent") << 2 << "A" << "" << true << "list|open:B:/data/B" << true;
    QTest::newRow("two, startup on") << 2 << "A" << "true" << true << "list|open:B:/data/B" << true;
    QTest::newRow("two, startup off, valid default") << 2 << "A" << "false" << true << "open:A:/data/A" << true;
    QTest::newRow("three, startup off, stale default") << 3 << "X" << "false" << true << "list|open:B:/data/B" << true;
    QTest::newRow("three, startup off, no default") << 3 << "" << "false" << true << "list|open:B:/data/B" << true;
  }
  void execute() {
    QFETCH(int, schools);
    QFETCH(QString, def);
    QFETCH(QString, startup);
    QFETCH(bool, single);
    QFETCH(QString, path);
    QFETCH(bool, result);
    {
      qv::settings::IniFile ini;
      for (int i = 0; i < schools; ++i) {
        const QString name(QChar(u'A' + i));
        ini.WriteString(kList, name, "/data/" + name + ";/data/" + name + ".fdb");
      }
      if (!def.isEmpty()) ini.WriteString("Default", "CompanyName", def);
      if (!startup.isEmpty()) ini.WriteBool("Default", "ShowStartup", startup == "true");
    }
    Recorder r;
    r.dlg.SingleCompany = single;
    r.dlg.OverwriteDefault = false;
    r.chooseInList = "B";
    QCOMPARE(r.dlg.Execute(), result);
    QCOMPARE(r.log.join('|'), path);
    // An open that failed leaves no school behind.
    if (!result) QVERIFY(SysMem->CompanyName.isEmpty());
  }

  // Cancelling the list at start-up opens nothing and answers false.
  void cancelList() {
    {
      qv::settings::IniFile ini;
      ini.WriteString(kList, "A", "/a;/a.fdb");
      ini.WriteString(kList, "B", "/b;/b.fdb");
    }
    Recorder r;
    r.openDialogOk = false;
    QVERIFY(!r.dlg.Execute());
    QCOMPARE(r.log, QStringList({"list"}));
  }

  // With OverwriteDefault off, File > Open of another school leaves the remembered default in
  // the ini file.
  void openKeepsDefault() {
    {
      qv::settings::IniFile ini;
      ini.WriteString(kList, "A", "/data/A;/a.fdb");
      ini.WriteString(kList, "B", "/data/B;/b.fdb");
      ini.WriteString("Default", "CompanyName", "A");
      ini.WriteBool("Default", "ShowStartup", false);
    }
    Recorder r;
    r.dlg.SingleCompany = true;
    r.dlg.OverwriteDefault = false;
    QVERIFY(r.dlg.Execute());
    QCOMPARE(SysMem->CompanyName, QString("A"));
    r.chooseInList = "B";
    shelltest::MessageRecorder msgs;  // "A Database Will Be Disconnected !" answered Yes
    QVERIFY(r.dlg.OpenCompany());
    QCOMPARE(msgs.Texts, QStringList({"A Database Will Be Disconnected !"}));
    QCOMPARE(SysMem->CompanyName, QString("B"));
    QVERIFY(!r.startupBoxShown);
    qv::settings::IniFile ini;
    QCOMPARE(ini.ReadString("Default", "CompanyName"), QString("A"));
  }

  // Answering No to the disconnect question keeps the school open.
  void closeRefused() {
    SysMem->CompanyName = "A";
    Recorder r;
    shelltest::MessageRecorder msgs;
    msgs.Answer = [](const QString&) { return QMessageBox::No; };
    QVERIFY(!r.dlg.CloseCompany());
    QCOMPARE(SysMem->CompanyName, QString("A"));
    QVERIFY(!r.dlg.OpenCompany());
    QVERIFY(r.log.isEmpty());
  }

  void saveEntry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dataPath");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("error");
    QTest::newRow("ok") << "Sekolah" << "/srv/data" << "/srv/data/s.fdb" << "";
    QTest::newRow("server") << "Sekolah" << "db1/3051:/mnt/data" << "/var/db/s.fdb" << "";
    QTest::newRow("blank name") << "  " << "/srv" << "/srv/s.fdb" << "Company Name Cannot Be Blank !";
    QTest::newRow("blank path") << "S" << " " << "/srv/s.fdb" << "Data Path Cannot Be Blank !";
    QTest::newRow("program folder") << "S" << QCoreApplication::applicationDirPath() + "/" << "/x.fdb"
                                    << "Please Don't Use This Path !";
    QTest::newRow("blank database") << "S" << "/srv" << "" << "Database Name Cannot Be Blank !";
    QTest::newRow("hint left") << "S" << "/srv" << "<SERVER LOCAL PATH>/<File Name>.fdb" << "Invalid Database Name !";
    QTest::newRow("exists") << "Old" << "/srv" << "/srv/o.fdb" << "This Company Already Exist !";
  }
  void saveEntry() {
    QFETCH(QString, name);
    QFETCH(QString, dataPath);
    QFETCH(QString, database);
    QFETCH(QString, error);
    {
      qv::settings::IniFile ini;
      ini.WriteString(kList, "Old", "/old;/old.fdb");
    }
    const TNewCompanyResult r = SaveCompanyEntry(name, dataPath, database, true, true);
    QCOMPARE(r.Error, error);
    qv::settings::IniFile ini;
    if (error.isEmpty()) {
      QCOMPARE(ini.ReadString(kList, name), dataPath + ";" + database);
      QCOMPARE(ini.ReadString("Default", "CompanyName"), name);
      QCOMPARE(SysMem->CompanyName, name);
      // The server and port are kept in the entry and come back apart.
      QString host, folder;
      int port = -1;
      SplitDataPathParts(TCompanyEntry::Parse(ini.ReadString(kList, name)).DataPath, host, port, folder);
      QCOMPARE(ComposeDataPath(host, port, folder), dataPath);
    } else {
      QVERIFY(ini.ReadString("Default", "CompanyName").isEmpty());
    }
  }

  // With ShowStartup absent the list dialog's box is ticked; the entries are listed sorted and
  // the first is selected; removing one keeps the others.
  void openDialogList() {
    {
      qv::settings::IniFile ini;
      ini.WriteString(kList, "Zeta", "/z;/z.fdb");
      ini.WriteString(kList, "Alpha", "/a;/a.fdb");
      ini.WriteString(kList, "Empty", "");
    }
    TfrmComOpen dlg;
    QVERIFY(dlg.chkTogalStartup->isChecked());
    QCOMPARE(dlg.lstCompany->count(), 2);
    QCOMPARE(dlg.lstCompany->currentItem()->text(), QString("Alpha"));
    QCOMPARE(dlg.edtPath->text(), QString("/a;/a.fdb"));
    shelltest::MessageRecorder msgs;
    dlg.Remove();
    QCOMPARE(msgs.Texts, QStringList({"Remove This Company ?"}));
    qv::settings::IniFile ini;
    QCOMPARE(ini.ReadSection(kList), QStringList({"Zeta"}));
    dlg.btnOkClick(false);
    QCOMPARE(SysMem->CompanyName, QString("Zeta"));
  }
};

QV_REGISTER_TEST(tst_CompDlg)
#include "tst_CompDlg.moc"
