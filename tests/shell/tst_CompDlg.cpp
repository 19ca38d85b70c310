// The school chooser: the start-up decision of TCompDlg::Execute, the New dialog's checks, the
// list dialog's start-up box, and the default school kept across File > Open.
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include "ShellFixtures.h"
#include "ShellTestUtil.h"
#include "shell/CompDlg.h"
#include "framework/SharedFiles.h"
#include "framework/DBStructureUi.h"
#include "shell/kdMain.h"
#include "framework/SqlFuc.h"
#include "framework/kvOpenDb.h"
#include "framework/kvSchema.h"
#include "platform/db/FbClient.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
const QString kList = QStringLiteral("Company List");

// A TCompDlg whose dialogs and open only record what was asked.
struct Recorder {
  TCompDlg dlg;
  QStringList log;
  bool openDialogOk = true;
  int listAnswers = 1;   // the list is answered OK this many times, then cancelled
  QString chooseInList;  // the school the list dialog picks
  bool startupBoxShown = false;
  Recorder() {
    dlg.OpenDialog = [this](bool box) {
      log << "list";
      startupBoxShown = box;
      if (!openDialogOk || listAnswers-- <= 0) return false;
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

namespace {
// Writes schools into the school list of the ini file: name, "data path;database".
void writeList(std::initializer_list<std::pair<const char*, const char*>> schools) {
  qv::settings::IniFile ini;
  for (const auto& [name, entry] : schools) ini.WriteString(kList, name, entry);
}

void touch(const QString& file) {
  QFile f(file);
  QVERIFY(f.open(QIODevice::WriteOnly));
}

// Answers the next input box (Set Path's "Enter New Path") with act.
void answerInput(std::function<void(QInputDialog*)> act) {
  qvtest::OnNextModal([act = std::move(act)](QWidget* w) {
    if (auto* d = qobject_cast<QInputDialog*>(w)) act(d);
  });
}
}  // namespace

class tst_CompDlg : public QObject {
  Q_OBJECT
  shelltest::CaseSettings settings_;

 private Q_SLOTS:
  void init() { settings_.Begin(); }
  void cleanup() { settings_.End(); }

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
    // Without SingleCompany an empty list still tries the (empty) default; it fails, and the
    // list comes (a school that does not open brings the list back until it is cancelled).
    QTest::newRow("empty list, not single") << 0 << "" << "" << false << "open::|list|open:B:|list" << false;
    // A default that does not open: the list instead of the end of the program.
    QTest::newRow("one school, its open fails") << 1 << "X" << "false" << false << "open:X:|list|open:B:|list" << false;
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
    writeList({{"A", "/a;/a.fdb"}, {"B", "/b;/b.fdb"}});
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
    writeList({{"Old", "/old;/old.fdb"}});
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
    writeList({{"Zeta", "/z;/z.fdb"}, {"Alpha", "/a;/a.fdb"}, {"Empty", ""}});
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

  // A new school gets a database file of its own: the first name from the whole school name
  // that is neither a file of the folder nor the file of a listed school. Two schools whose
  // names begin alike get two files.
  void proposeDatabaseFile() {
    QTemporaryDir dir;
    const QString f = dir.path();
    QCOMPARE(ProposeDatabaseFile(f, "SK Taman"), f + "/SK_Taman.fdb");
    touch(f + "/SK_Taman.fdb");
    QCOMPARE(ProposeDatabaseFile(f, "SK Bukit"), f + "/SK_Bukit.fdb");
    touch(f + "/SK_Bukit.fdb");
    QCOMPARE(ProposeDatabaseFile(f, "SK Bukit"), f + "/SK_Bukit2.fdb");
    {
      qv::settings::IniFile ini;
      ini.WriteString(kList, "SK Jaya", f + ";" + f + "/SK_Bukit2.fdb");
    }
    QCOMPARE(ProposeDatabaseFile(f, "SK Bukit"), f + "/SK_Bukit3.fdb");
    QCOMPARE(ProposeDatabaseFile(f, "S.K. (Bukit) "), f + "/S_K_Bukit.fdb");
    QCOMPARE(ProposeDatabaseFile(f, QString::fromUtf8("培正小学 Pui Ching")), f + QString::fromUtf8("/培正小学_Pui_Ching.fdb"));
    QCOMPARE(ProposeDatabaseFile(f, QString(70, u'A') + " B"), f + "/" + QString(60, u'A') + ".fdb");
    QCOMPARE(ProposeDatabaseFile(f, "  "), f + "/school.fdb");

    // The New dialog proposes it once the data folder is chosen in Set Path.
    TfrmComNew dlg;
    dlg.edtCompany->setText("SK Bukit");
    dlg.edtDataPath->setText(f);
    QString shown;
    qvtest::OnNextModal([&](QWidget* w) {
      if (auto* set = qobject_cast<TfrmSetPath*>(w)) {
        shown = set->Folder();
        set->accept();
      }
    });
    dlg.btnDataPathClick();
    QCOMPARE(shown, f);
    QCOMPARE(dlg.edtDataPath->text(), f);
    QCOMPARE(dlg.edtDatabase->text(), f + "/SK_Bukit3.fdb");
  }

  // Save pressed with the name still in its box (Alt+S, Enter): the folder and file are proposed
  // as when the box is left, not refused as blank.
  void saveRightAfterTypingTheName() {
    QTemporaryDir dir;
    const QString saved = SysMem->DefaultDrive;
    SysMem->DefaultDrive = dir.path();
    const auto restore = qScopeGuard([&] { SysMem->DefaultDrive = saved; });
    writeList({});
    TfrmComNew dlg;
    dlg.edtCompany->setText("SK Baru");
    shelltest::MessageRecorder msgs;
    dlg.btnSave->click();
    QVERIFY2(!msgs.Texts.contains("Database Name Cannot Be Blank !"), qPrintable(msgs.Texts.join('|')));
    QCOMPARE(dlg.edtDataPath->text(), dir.path() + "/SKBaru");
    QCOMPARE(dlg.edtDatabase->text(), dir.path() + "/SKBaru/SK_Baru.fdb");
  }

  // The default drive chosen at the first start is where New School begins: its data path.
  void newSchoolStartsOnTheDefaultDrive() {
    QTemporaryDir dir;
    const QString saved = SysMem->DefaultDrive;
    SysMem->DefaultDrive = dir.path();
    TfrmComNew dlg;
    SysMem->DefaultDrive = saved;
    QCOMPARE(dlg.edtDataPath->text(), dir.path());
  }

  // A database file belongs to one school: a new school, or a changed path, naming the file of
  // a listed school is refused and nothing is written.
  void databaseOfAnotherSchoolRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dataPath");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("error");
    QTest::newRow("new, same file") << "SK Bukit" << "/d" << "/d/SK.fdb" << true << "This Database Belongs To SK Taman !";
    QTest::newRow("new, same file written otherwise") << "SK Bukit" << "/d/" << "/d/./x/../SK.fdb" << true
                                                      << "This Database Belongs To SK Taman !";
    QTest::newRow("new, own file") << "SK Bukit" << "/d" << "/d/SKB.fdb" << true << "";
    QTest::newRow("new, in a folder that is not there") << "SK Bukit" << "/d" << "/nowhere/x/SKB.fdb" << true
                                                       << "The folder /nowhere/x does not exist: keep the database in the "
                                                          "data path, or make the folder first.";
    QTest::newRow("new, same path on a server") << "SK Bukit" << "db1:/d" << "/d/SK.fdb" << true << "";
    QTest::newRow("edit, the school's own file") << "SK Taman" << "/d" << "/d/SK.fdb" << false << "";
    QTest::newRow("edit, another school's file") << "SK Jaya" << "/d" << "/d/SK.fdb" << false
                                                 << "This Database Belongs To SK Taman !";
  }
  void databaseOfAnotherSchoolRefused() {
    QFETCH(QString, name);
    QFETCH(QString, dataPath);
    QFETCH(QString, database);
    QFETCH(bool, isNew);
    QFETCH(QString, error);
    writeList({{"SK Taman", "/d;/d/SK.fdb"}, {"SK Jaya", "/j;/j/SKJ.fdb"}});
    shelltest::MessageRecorder msgs;
    const TNewCompanyResult r = SaveCompanyEntry(name, dataPath, database, isNew, true);
    QCOMPARE(r.Error, error);
    QVERIFY(msgs.Texts.isEmpty());
    qv::settings::IniFile ini;
    if (error.isEmpty()) {
      QCOMPARE(ini.ReadString(kList, name), dataPath.chopped(dataPath.endsWith('/') ? 1 : 0) + ";" + database);
    } else {
      QCOMPARE(r.Field, 3);
      QCOMPARE(ini.ReadString(kList, "SK Jaya"), QString("/j;/j/SKJ.fdb"));
      QVERIFY(!ini.ValueExists(kList, "SK Bukit"));
      QVERIFY(ini.ReadString("Default", "CompanyName").isEmpty());
    }
  }

  // An existing database file that no listed school names (a school removed from the list,
  // another workstation's) is never created over. A school of this program there is named in a
  // question and added as it is on Yes (not to be made: it opens as the school it holds); No
  // saves nothing. Any other file is refused and left as it was. A school another program has
  // open is said to be in use, and by which program, since what it holds could not be looked at.
  void existingDatabase_data() {
    QTest::addColumn<QString>("holds");  // "school", "empty database", "text", "nothing"
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("outcome");  // "added", "declined", "refused"
    QTest::newRow("a school, Yes") << "school" << true << "added";
    QTest::newRow("a school, No") << "school" << false << "declined";
    QTest::newRow("a database of another program") << "empty database" << true << "refused";
    QTest::newRow("a text file") << "text" << true << "refused";
    QTest::newRow("an empty file") << "nothing" << true << "refused";
    QTest::newRow("a school another program holds") << "held school" << true << "in use";
  }
  void existingDatabase() {
    QFETCH(QString, holds);
    QFETCH(bool, yes);
    QFETCH(QString, outcome);
    qvtest::School school;
    QVERIFY2(school.Create("held.fdb"), qPrintable(qvtest::FbTestDb::SkipReason()));
    QTemporaryDir dir;
    const QString file = dir.filePath("held.fdb");
    if (holds == "school" || holds == "held school") {
      school.main->db->ExecuteNonQuery("INSERT INTO Company (Name) VALUES ('SK Taman')");
      school.main->db->ExecuteNonQuery("INSERT INTO Users (Code, Name, Passwd, Supervisor) VALUES ('MANAGER', 'M', 'x', 1)");
      school.main->db->Disconnect();
      QVERIFY(QFile::copy(school.db->Path(), file));
    } else if (holds == "empty database") {
      FbClient::CreateDatabase(file, "SYSDBA", QString());
    } else {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      if (holds == "text") f.write("Nama,Kelas\nAli,1A\n");
    }
    const QByteArray before = [&] {
      QFile f(file);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Another program of this computer (the engine's command-line tool) has the school open.
    QProcess holder;
    if (holds == "held school") {
      QString isql;
      for (const char* name : {"isql-fb", "isql"})
        if (isql.isEmpty()) isql = QStandardPaths::findExecutable(QLatin1String(name));
      if (isql.isEmpty()) QSKIP("No Firebird command-line tool to hold the database from another process");
      holder.setProgram(isql);
      holder.setArguments({"-q", "-user", "SYSDBA"});
      holder.setProcessChannelMode(QProcess::MergedChannels);
      holder.start();
      QVERIFY(holder.waitForStarted());
      holder.write(QString("CONNECT '%1';\nSELECT 'HELD' FROM RDB$DATABASE;\n").arg(file).toUtf8());
      QByteArray out;
      while (!out.contains("HELD") && holder.waitForReadyRead(30000)) out += holder.readAll();
      QVERIFY2(out.contains("HELD"), out.constData());
    }
    const auto release = qScopeGuard([&] {
      if (holder.state() == QProcess::NotRunning) return;
      holder.write("QUIT;\n");
      holder.closeWriteChannel();
      if (!holder.waitForFinished(30000)) holder.kill();
    });
    shelltest::MessageRecorder msgs;
    msgs.SetAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
    const TNewCompanyResult r = SaveCompanyEntry("SK Bukit", dir.path(), file, true, false);
    qv::settings::IniFile ini;
    if (outcome == "added") {
      QVERIFY2(r.Saved(), qPrintable(r.Error));
      QCOMPARE(msgs.Texts, QStringList{JoinSchoolQuestion(file, "SK Taman")});
      QCOMPARE(ini.ReadString(kList, "SK Bukit"), dir.path() + ";" + file);
      QVERIFY(!IsPendingNewCompany("SK Bukit"));
    } else if (outcome == "declined") {
      QVERIFY(r.Declined);
      QCOMPARE(msgs.Texts, QStringList{JoinSchoolQuestion(file, "SK Taman")});
      QVERIFY(!ini.ValueExists(kList, "SK Bukit"));
    } else if (outcome == "in use") {
      // Why it could not look, and who holds it; never that the file holds no school.
      QVERIFY2(r.Error.startsWith(QString("Database %1 is in use by another program: %2 (process %3) of the system user ")
                                      .arg(file, QFileInfo(holder.program()).fileName().left(15))
                                      .arg(holder.processId())),
               qPrintable(r.Error));
      QVERIFY2(!r.Error.contains("holds no school") && !r.Error.contains("another database name"), qPrintable(r.Error));
      QCOMPARE(r.Field, 3);
      QVERIFY(msgs.Texts.isEmpty());
      QVERIFY(!ini.ValueExists(kList, "SK Bukit"));
    } else {
      QCOMPARE(r.Error, NotASchoolMessage(file));
      QCOMPARE(r.Field, 3);
      QVERIFY(msgs.Texts.isEmpty());
      QVERIFY(!ini.ValueExists(kList, "SK Bukit"));
      if (holds == "empty database") {
        // Looked into (an attach writes its header), nothing made in it.
        DbConnection c;
        c.SetDatabaseName(file);
        c.SetUserName("SYSDBA");
        c.Connect();
        QCOMPARE(c.Scalar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0").toInt(), 0);
        c.Disconnect();
      } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
      }
    }
  }

  // The question whether to add a school that is there already answers Yes to Enter, in the real
  // box, in both places that ask it (New School's Save and the open of a school saved as new).
  void existingSchoolEnterAddsIt() {
    qvtest::School school;
    QVERIFY2(school.Create("held.fdb"), qPrintable(qvtest::FbTestDb::SkipReason()));
    QTemporaryDir dir;
    const QString file = dir.filePath("held.fdb");
    school.main->db->ExecuteNonQuery("INSERT INTO Company (Name) VALUES ('SK Taman')");
    school.main->db->ExecuteNonQuery("INSERT INTO Users (Code, Name, Passwd, Supervisor) VALUES ('MANAGER', 'M', 'x', 1)");
    school.main->db->Disconnect();
    QVERIFY(QFile::copy(school.db->Path(), file));
    SetMessageHook({});
    QStringList asked;
    QTimer enter;
    QObject::connect(&enter, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || box->property("entered").toBool()) return;
      box->setProperty("entered", true);
      asked << box->text();
      QTest::keyClick(box, Qt::Key_Return);
    });
    enter.start(20);
    const TNewCompanyResult r = SaveCompanyEntry("SK Bukit", dir.path(), file, true, false);
    QCOMPARE(asked, QStringList{JoinSchoolQuestion(file, "SK Taman")});
    QVERIFY2(r.Saved() && !r.Declined, qPrintable(r.Error));
    asked.clear();
    ResetDbUi();
    QVERIFY(DbConfirm(QStringLiteral("New School"), JoinSchoolQuestion(file, "SK Taman")));
    QCOMPARE(asked.size(), 1);
  }

  // Opening a school as new (File > New, a school saved for creation) on a database that exists
  // meanwhile, embedded or on a server: a school of this program is opened as it is once the
  // question is answered Yes; No, or a database of another program, opens nothing, touches
  // nothing and says the school was refused.
  void newSchoolOnExistingDatabase_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("school");
    QTest::addColumn<bool>("yes");
    for (const char* mode : {"embedded", "server"}) {
      QTest::addRow("%s, a school, Yes", mode) << mode << true << true;
      QTest::addRow("%s, a school, No", mode) << mode << true << false;
      QTest::addRow("%s, another program's", mode) << mode << false << true;
    }
  }
  void newSchoolOnExistingDatabase() {
    QFETCH(QString, mode);
    QFETCH(bool, school);
    QFETCH(bool, yes);
    // A school, or a database of another program with a table of its own.
    qvtest::School held;
    std::unique_ptr<qvtest::FbTestDb> other;
    const bool made = school ? held.Create(mode, "held.fdb") : bool(other = qvtest::FbTestDb::Create(mode, "other.fdb"));
    if (!made) {
      if (qvtest::FbTestDb::LastFailed()) QFAIL(qPrintable(qvtest::FbTestDb::SkipReason()));
      QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
    }
    const qvtest::FbTestDb& db = school ? *held.db : *other;
    std::unique_ptr<DbConnection> owner = db.Connect();
    if (school) {
      owner->ExecuteNonQuery("INSERT INTO Company (Name) VALUES ('SK Taman')");
      owner->ExecuteNonQuery("INSERT INTO Users (Code, Name, Passwd, Supervisor) VALUES ('MANAGER', 'M', 'x', 1)");
    } else
      owner->ExecuteNonQuery("CREATE TABLE Users (Code VARCHAR(10))");
    if (school) held.main->db->Disconnect();
    const int users = owner->Scalar("SELECT COUNT(*) FROM Users").toInt();
    owner->Disconnect();
    const DbTarget target = DbTarget::Parse(db.ConnectionString());
    QTemporaryDir data;
    QString dataPath = data.path();
    if (target.IsRemote()) {
      dataPath = (target.port > 0 ? target.host + "/" + QString::number(target.port) : target.host) + ":" + dataPath;
      qv::settings::IniFile ini;
      ini.WriteString("Default", "SYSDBA", ScramblePassword(db.Password()));
    }
    shelltest::MessageRecorder msgs;
    msgs.SetAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
    DbConnection connection;
    TDBTableList tables;
    DefineProgramTables(tables);
    TOpenDbOptions opt;
    opt.CreateNew = true;
    bool refused = false;
    opt.Refused = &refused;
    const bool opened = OpenCompanyDatabase(connection, dataPath, target.path, tables, opt);
    QCOMPARE(opened, school && yes);
    QCOMPARE(refused, !opened);
    QCOMPARE(msgs.Texts, QStringList{school ? JoinSchoolQuestion(target.path, "SK Taman") : NotASchoolMessage(target.path)});
    if (opened) {
      QCOMPARE(connection.Scalar("SELECT Name FROM Company").toString().trimmed(), QString("SK Taman"));
      QCOMPARE(connection.Scalar("SELECT COUNT(*) FROM Users").toInt(), users);
      connection.Disconnect();
    } else {
      QVERIFY(!connection.Connected());
      auto again = db.Connect();
      QCOMPARE(again->Scalar("SELECT COUNT(*) FROM Users").toInt(), users);
    }
  }

  // Open School > Create New: the school saved in the list is created when it is opened, like
  // one made through File > New; afterwards it is an ordinary school.
  void createNewFromListThenOpen() {
    QTemporaryDir dir;
    const QString data = dir.filePath("skb");
    QVERIFY(QDir().mkpath(data));
    writeList({{"Alpha", "/nowhere;/nowhere/a.fdb"}});
    TfrmMain main;
    QString listed;
    main.CompanyDlg()->OpenDialog = [&](bool) {
      TfrmComOpen dlg;
      dlg.OnInitNew = [&](TfrmComNew* n) {
        main.CompanyDlg()->OnInitNewCompanyDlg(n);
        QTimer::singleShot(0, n, [n, data] {
          n->edtCompany->setText("SK Bukit");
          n->edtDataPath->setText(data);
          n->edtDatabase->setText(ProposeDatabaseFile(data, "SK Bukit"));
          n->btnSaveClick();
        });
      };
      dlg.CreateNew();
      listed = dlg.lstCompany->currentItem()->text();
      dlg.btnOkClick(false);
      return true;
    };
    shelltest::LoginAnswers login("manager", "QUILTED");
    shelltest::NewPasswordAnswers newPassword("Baru-123");
    shelltest::MessageRecorder msgs;
    QVERIFY(IsPendingNewCompany("SK Bukit") == false);
    QVERIFY2(main.CompanyDlg()->OpenCompany(), qPrintable(msgs.Texts.join('|')));
    QCOMPARE(listed, QString("SK Bukit"));
    QVERIFY(QFileInfo::exists(data + "/SK_Bukit.fdb"));
    QCOMPARE(main.windowTitle(), QString("Quorvel - SK Bukit"));
    QVERIFY(!IsPendingNewCompany("SK Bukit"));
    main.CompanyDlg()->DoClose(true);

    // Opened again it opens as it is; its name stays taken in New School.
    main.CompanyDlg()->OpenDialog = [&](bool) {
      SysMem->CompanyName = "SK Bukit";
      return true;
    };
    shelltest::LoginAnswers again("manager", "Baru-123");
    QVERIFY2(main.CompanyDlg()->OpenCompany(), qPrintable(msgs.Texts.join('|')));
    QCOMPARE(main.db().Scalar("SELECT COUNT(*) FROM Users").toInt(), 1);
    main.CompanyDlg()->DoClose(true);
    QCOMPARE(SaveCompanyEntry("SK Bukit", data, data + "/other.fdb", true, false).Error,
             QString("This Company Already Exist !"));
  }

  // A database named without a folder goes into the school's data folder, whatever folder the
  // program was started in: the list holds it there, the file is made there, and the school opens
  // again from another folder.
  void bareDatabaseNameGoesIntoTheDataFolder_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("a bare name") << "kedua";
    QTest::newRow("a bare name with its extension") << "kedua.fdb";
    QTest::newRow("a name in the current folder") << "./kedua.fdb";
  }
  void bareDatabaseNameGoesIntoTheDataFolder() {
    QFETCH(QString, typed);
    QTemporaryDir dir;
    const QString data = dir.filePath("data"), start = dir.filePath("start"), other = dir.filePath("other");
    for (const QString& f : {data, start, other}) QVERIFY(QDir().mkpath(f));
    const QString saved = QDir::currentPath();
    const auto back = qScopeGuard([&] { QDir::setCurrent(saved); });
    QVERIFY(QDir::setCurrent(start));
    writeList({});
    TfrmMain main;
    main.CompanyDlg()->OpenDialog = [&](bool) {
      TfrmComOpen dlg;
      dlg.OnInitNew = [&](TfrmComNew* n) {
        main.CompanyDlg()->OnInitNewCompanyDlg(n);
        QTimer::singleShot(0, n, [n, data, typed] {
          n->edtCompany->setText("SK Kedua");
          n->edtDataPath->setText(data);
          n->edtDatabase->setText(typed);
          n->btnSaveClick();
        });
      };
      dlg.CreateNew();
      dlg.btnOkClick(false);
      return true;
    };
    shelltest::LoginAnswers login("manager", "QUILTED");
    shelltest::NewPasswordAnswers newPassword("Baru-123");
    shelltest::MessageRecorder msgs;
    QVERIFY2(main.CompanyDlg()->OpenCompany(), qPrintable(msgs.Texts.join('|')));
    {
      qv::settings::IniFile ini;
      QCOMPARE(ini.ReadString(kList, "SK Kedua"), data + ";" + data + "/kedua.fdb");
    }
    QVERIFY(QFileInfo::exists(data + "/kedua.fdb"));
    QCOMPARE(QDir(start).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    main.CompanyDlg()->DoClose(true);

    // Started from another folder, the school opens.
    QVERIFY(QDir::setCurrent(other));
    main.CompanyDlg()->OpenDialog = [&](bool) {
      SysMem->CompanyName = "SK Kedua";
      return true;
    };
    shelltest::LoginAnswers again("manager", "Baru-123");
    QVERIFY2(main.CompanyDlg()->OpenCompany(), qPrintable(msgs.Texts.join('|')));
    QCOMPARE(main.db().Target().path, data + "/kedua.fdb");
    main.CompanyDlg()->DoClose(true);
    // A server's database name is the server's to read (a path there, or an alias): kept as typed.
    QCOMPARE(DatabaseFileInDataPath("db1:/srv/quorvel/kedua", "kedua.fdb"), QString("kedua.fdb"));
    QCOMPARE(DatabaseFileInDataPath(data, "/srv/kedua.fdb"), QString("/srv/kedua.fdb"));
  }

  // A new school refused at Save (its database another school's, or a file that holds no school)
  // leaves no folder behind that Save made for it; a folder that was there stays.
  void refusedNewSchoolLeavesNoFolder_data() {
    QTest::addColumn<QString>("database");  // "other school", "not a school"
    QTest::addColumn<bool>("proposed");     // the data folder proposed on the default drive
    for (bool proposed : {true, false}) {
      const char* folder = proposed ? "proposed folder" : "folder chosen";
      QTest::addRow("another school's database, %s", folder) << "other school" << proposed;
      QTest::addRow("a file of another kind, %s", folder) << "not a school" << proposed;
    }
  }
  void refusedNewSchoolLeavesNoFolder() {
    QFETCH(QString, database);
    QFETCH(bool, proposed);
    QTemporaryDir dir;
    const QString drive = dir.filePath("Quorvel"), chosen = dir.filePath("chosen");
    QVERIFY(QDir().mkpath(drive));
    QVERIFY(QDir().mkpath(chosen));
    const QString file = dir.filePath(database == "other school" ? "beta.fdb" : "notes.fdb");
    writeList({});
    {
      qv::settings::IniFile ini;
      ini.WriteString(kList, "Beta", dir.path() + ";" + dir.filePath("beta.fdb"));
    }
    if (database == "not a school") {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("Nama,Kelas\nAli,1A\n");
    }
    SysMem->DefaultDrive = drive;
    TfrmComNew dlg;
    dlg.edtCompany->setText("SK Bukit");
    Q_EMIT dlg.edtCompany->editingFinished();
    QCOMPARE(dlg.edtDataPath->text(), drive + "/SKBukit");
    if (!proposed) dlg.edtDataPath->setText(chosen);
    dlg.edtDatabase->setText(file);
    shelltest::MessageRecorder msgs;
    dlg.btnSave->click();
    QCOMPARE(msgs.Texts, QStringList{database == "other school" ? QString("This Database Belongs To Beta !")
                                                                : NotASchoolMessage(file)});
    QVERIFY(!QFileInfo::exists(drive + "/SKBukit"));
    QVERIFY(QFileInfo(chosen).isDir());
    qv::settings::IniFile ini;
    QVERIFY(!ini.ValueExists(kList, "SK Bukit"));
  }

  // Change Path shows the school's entry for editing and writes the new one; a path naming
  // another school's database is refused and the entry stays.
  void changePath() {
    writeList({{"Alpha", "/old;/old/a.fdb"}, {"Beta", "/b;/b/b.fdb"}});
    TfrmComOpen dlg;
    QCOMPARE(dlg.lstCompany->currentItem()->text(), QString("Alpha"));
    shelltest::MessageRecorder msgs;
    QStringList shown;
    QString databaseTyped = "/new/a";
    dlg.OnInitNew = [&](TfrmComNew* n) {
      QTimer::singleShot(0, n, [&, n] {
        shown << n->windowTitle() << QString::number(n->edtCompany->isEnabled()) << n->edtCompany->text()
              << n->edtDataPath->text() << n->edtDatabase->text();
        n->edtDataPath->setText("/new");
        n->edtDatabase->setText(databaseTyped);
        n->btnSaveClick();
        if (n->isVisible()) n->reject();  // refused: the user gives up
      });
    };
    dlg.ChangePath();
    QCOMPARE(shown, QStringList({"Edit Company", "0", "Alpha", "/old", "/old/a.fdb"}));
    QCOMPARE(dlg.edtPath->text(), QString("/new;/new/a.fdb"));
    {
      qv::settings::IniFile ini;
      QCOMPARE(ini.ReadString(kList, "Alpha"), QString("/new;/new/a.fdb"));
    }
    QVERIFY(msgs.Texts.isEmpty());
    databaseTyped = "/b/b.fdb";
    dlg.ChangePath();
    QCOMPARE(msgs.Texts, QStringList({"This Database Belongs To Beta !"}));
    QCOMPARE(dlg.edtPath->text(), QString("/new;/new/a.fdb"));
    qv::settings::IniFile ini;
    QCOMPARE(ini.ReadString(kList, "Alpha"), QString("/new;/new/a.fdb"));
  }

  // Set Path: New proposes the folder + the proposed name, refuses a name with "." and makes the
  // folder (with its parents); Remove removes an empty folder only.
  void setPath() {
    QTemporaryDir dir;
    const QString root = dir.path();
    TfrmSetPath dlg(root, "SK", nullptr);
    QCOMPARE(dlg.Folder(), root);
    shelltest::MessageRecorder msgs;
    QStringList asked;
    answerInput([&](QInputDialog* d) {
      asked << d->windowTitle() << d->labelText() << d->textValue();
      d->setTextValue(root + "/bad.name");
      d->accept();
      answerInput([&](QInputDialog* d2) {
        asked << d2->textValue();
        d2->setTextValue(root + "/Data/SK");
        d2->accept();
      });
    });
    dlg.NewPath();
    QCOMPARE(asked, QStringList({"New Path", "Enter New Path", root + "/SK", root + "/bad.name"}));
    QCOMPARE(msgs.Texts, QStringList({"Invalid path, path cannot contain \".\" !"}));
    QVERIFY(QFileInfo(root + "/Data/SK").isDir());
    QVERIFY(!QFileInfo::exists(root + "/bad.name"));
    QCOMPARE(dlg.Folder(), root + "/Data/SK");
    QCOMPARE(dlg.lblPath->text(), root + "/Data/SK");

    // Cancelled: nothing made.
    answerInput([](QInputDialog* d) { d->reject(); });
    dlg.NewPath();
    QCOMPARE(dlg.Folder(), root + "/Data/SK");

    msgs.Texts.clear();
    touch(root + "/Data/SK/sk.fdb");
    dlg.RemovePath();
    QCOMPARE(msgs.Texts, QStringList({"Remove Directory " + root + "/Data/SK ?",
                                      "Unable To Remove Directory " + root +
                                          "/Data/SK ! It is not empty or is currently open."}));
    QVERIFY(QFile::remove(root + "/Data/SK/sk.fdb"));
    msgs.Texts.clear();
    dlg.RemovePath();
    QCOMPARE(msgs.Texts, QStringList({"Remove Directory " + root + "/Data/SK ?"}));
    QVERIFY(!QFileInfo::exists(root + "/Data/SK"));
  }

  // A new folder that cannot be made is named with the reason, and the question comes back.
  void setPathCannotMake() {
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + "/taken");
    TfrmSetPath dlg(root, "SK", nullptr);
    shelltest::MessageRecorder msgs;
    answerInput([&](QInputDialog* d) {
      d->setTextValue(root + "/taken/SK");
      d->accept();
      answerInput([](QInputDialog* d2) { d2->reject(); });
    });
    dlg.NewPath();
    QCOMPARE(msgs.Texts.size(), 1);
    QVERIFY2(msgs.Texts[0].startsWith("Unable To Create Directory " + root + "/taken/SK !\n" + root +
                                      "/taken is a file, not a folder.\n"),
             qPrintable(msgs.Texts[0]));
    QCOMPARE(msgs.Texts[0], CreateFolderError(root + "/taken/SK", root + "/taken is a file, not a folder"));
    QCOMPARE(dlg.Folder(), root);
  }

  // Once its name is typed, a new school is proposed a folder of its own on the default drive (so
  // its lock and backup folders go beside it there, not beside the drive), and its database file
  // in it; the folder is made at Save. A folder chosen or a database typed is kept.
  void newSchoolGetsAFolderOnTheDefaultDrive() {
    QTemporaryDir dir;
    const QString drive = dir.filePath("Quorvel");
    QVERIFY(QDir().mkpath(drive));
    SysMem->DefaultDrive = drive;
    TfrmComNew dlg;
    dlg.edtCompany->setText("SK Taman Desa");
    Q_EMIT dlg.edtCompany->editingFinished();
    QCOMPARE(dlg.edtDataPath->text(), drive + "/SKTamanDesa");
    QCOMPARE(dlg.edtDatabase->text(), drive + "/SKTamanDesa/SK_Taman_Desa.fdb");
    dlg.edtCompany->setText("SK Bukit");  // the name changed: the proposal follows
    Q_EMIT dlg.edtCompany->editingFinished();
    QCOMPARE(dlg.edtDataPath->text(), drive + "/SKBukit");
    QCOMPARE(dlg.edtDatabase->text(), drive + "/SKBukit/SK_Bukit.fdb");
    shelltest::MessageRecorder msgs;
    dlg.btnSave->click();
    QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join('|')));
    QVERIFY(QFileInfo(drive + "/SKBukit").isDir());
    QVERIFY(!QFileInfo::exists(drive + "/SKTamanDesa"));
    qv::settings::IniFile ini;
    QCOMPARE(ini.ReadString(kList, "SK Bukit"), drive + "/SKBukit;" + drive + "/SKBukit/SK_Bukit.fdb");
    QCOMPARE(ProposeDataFolder("/d/", "SK (Cawangan) 2"), QString("/d/SKCawangan2"));
    QCOMPARE(ProposeDataFolder("/d", "国小"), QString("/d/国小"));
  }

  // The server guide's New School for a school on a server, as a clerk fills it in: the name (a
  // folder and a file of this computer are proposed), the server (the file proposed is no longer
  // one of this computer: the hint takes its place), then the data folder through "...": New Path
  // proposes the school's own folder name, and its Ok is the choice (one Ok, not a second one in
  // Set Path).
  void serverSchoolAsTheGuideFillsItIn() {
    QTemporaryDir dir;
    const QString drive = dir.filePath("mnt/quorvel");
    QVERIFY(QDir().mkpath(drive));
    SysMem->DefaultDrive = drive;
    TfrmComNew dlg;
    dlg.edtCompany->setText("SK Taman Desa");
    Q_EMIT dlg.edtCompany->editingFinished();
    QCOMPARE(dlg.edtDatabase->text(), drive + "/SKTamanDesa/SK_Taman_Desa.fdb");
    dlg.edtServer->setText("192.168.1.10");
    Q_EMIT dlg.edtServer->editingFinished();
    QCOMPARE(dlg.edtDatabase->text(), QString("<SERVER LOCAL PATH>/<File Name>"));

    QString proposed;
    bool secondOk = false;
    qvtest::OnNextModal([&](QWidget* w) {
      auto* set = qobject_cast<TfrmSetPath*>(w);
      if (!set) return;
      answerInput([&](QInputDialog* d) {
        proposed = d->textValue();
        d->accept();
      });
      set->NewPath();
      if (set->isVisible()) {
        secondOk = true;
        set->accept();
      }
    });
    dlg.btnDataPathClick();
    QCOMPARE(proposed, drive + "/SKTamanDesa");
    QVERIFY2(!secondOk, "Set Path waited for a second Ok after New Path");
    QCOMPARE(dlg.edtDataPath->text(), drive + "/SKTamanDesa");
    QVERIFY(QFileInfo(drive + "/SKTamanDesa").isDir());
    QCOMPARE(dlg.edtDatabase->text(), QString("<SERVER LOCAL PATH>/<File Name>"));
    // A database typed over it stays when the server is typed again.
    dlg.edtDatabase->setText("/srv/quorvel/db/sktamandesa.fdb");
    Q_EMIT dlg.edtServer->editingFinished();
    QCOMPARE(dlg.edtDatabase->text(), QString("/srv/quorvel/db/sktamandesa.fdb"));
  }

  // School Profile: a school without a profile starts with its name; Save stores the fields and
  // the settings object reads them again; a blank name is refused and keeps the window; closing
  // over a change asks, and No drops it.
  void schoolProfile() {
    qvtest::School school;
    QVERIFY2(school.Create("profile.fdb"), qPrintable(qvtest::FbTestDb::SkipReason()));
    DbConnection& db = *school.main->db;
    SysMem->CompanyName = "SK Taman";
    shelltest::MessageRecorder msgs;
    QString startName;
    qvtest::OnNextModal([&](QWidget* w) {
      QCOMPARE(w->objectName(), QString("frmSchPro"));
      startName = qvtest::Child<QLineEdit>(w, "edtNAME")->text();
      QTest::keyClicks(qvtest::Child<QLineEdit>(w, "edtADDRESS1"), "Jalan Satu");
      QTest::keyClicks(qvtest::Child<QLineEdit>(w, "edtROC_NO"), "abc1234");
      qvtest::Child<QPushButton>(w, "btnSave")->click();
    });
    ShowSchoolProfile(db);
    QCOMPARE(startName, QString("SK Taman"));
    QCOMPARE(db.Scalar("SELECT COUNT(*) FROM Company").toInt(), 1);
    QCOMPARE(db.Scalar("SELECT Name FROM Company").toString().trimmed(), QString("SK Taman"));
    QCOMPARE(db.Scalar("SELECT Address1 FROM Company").toString().trimmed(), QString("Jalan Satu"));
    QCOMPARE(db.Scalar("SELECT ROC_No FROM Company").toString().trimmed(), QString("ABC1234"));
    QCOMPARE(SysMem->CompanyInfo.Name, QString("SK Taman"));
    QCOMPARE(SysMem->CompanyInfo.ROC_No, QString("ABC1234"));
    QVERIFY(msgs.Texts.isEmpty());

    bool stayed = false;
    qvtest::OnNextModal([&](QWidget* w) {
      auto* name = qvtest::Child<QLineEdit>(w, "edtNAME");
      name->selectAll();
      QTest::keyClick(name, Qt::Key_Backspace);
      qvtest::Child<QPushButton>(w, "btnSave")->click();
      stayed = w->isVisible();
      QTest::keyClicks(qvtest::Child<QLineEdit>(w, "edtADDRESS2"), "Taman Jaya");
      msgs.Answer = [](const QString&) { return QMessageBox::No; };
      qvtest::Child<QPushButton>(w, "btnClose")->click();
    });
    ShowSchoolProfile(db);
    QVERIFY(stayed);
    QCOMPARE(msgs.Texts, QStringList({"Name Cannot Be Blank !", "Save Changes ?"}));
    QCOMPARE(db.Scalar("SELECT Name FROM Company").toString().trimmed(), QString("SK Taman"));
    QVERIFY(db.Scalar("SELECT Address2 FROM Company").toString().trimmed().isEmpty());
    QCOMPARE(SysMem->CompanyInfo.Name, QString("SK Taman"));
  }
};

QV_REGISTER_TEST(tst_CompDlg)
#include "tst_CompDlg.moc"
