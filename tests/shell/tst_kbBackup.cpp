// The backup and restore windows: opened from their menu items, their names, their refusals and
// their messages. What the backup and the restore do is tested with DbBackup.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <zip.h>

#include "ShellTestUtil.h"
#include "framework/FormFuc.h"
#include "framework/kvOpenDb.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "shell/UserLock.h"
#include "shell/kbBackup.h"
#include "shell/kbRestore.h"
#include "shell/kdMain.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/SupervisorLogin.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {

// A school open as the program has it: a data folder of its own, its lock folder, a supervisor
// holding his lock file.
void OpenAsTheProgram(qvtest::School& school, TUserLockFile& own) {
  const QString dataFolder = QDir(school.db->Folder()).filePath(QStringLiteral("School1"));
  QDir().mkpath(dataFolder);
  SysMem->CompanyName = QStringLiteral("SK Backup");
  SysMem->DataPath = dataFolder;
  SysMem->LockFolder = LockFolderFor(dataFolder, school.db->Path());
  QDir().mkpath(SysMem->LockFolder);
  SysMem->UserCode = QStringLiteral("MANAGER");
  SysMem->Supervisor = true;
  school.main->Session = SysMem->Session();
  QVERIFY(own.Acquire(UserLockFileName(SysMem->LockFolder, SysMem->UserCode)));
}

// An archive as the backup window makes it, of the backup file `fbk` (its one item, named as the
// archive is).
void ZipBackupFile(const QString& fbk, const QString& archive) {
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_EXCL, &err);
  QVERIFY(z);
  zip_source_t* source = zip_source_file(z, QFile::encodeName(fbk).constData(), 0, -1);
  QVERIFY(source);
  QVERIFY(zip_file_add(z, (QFileInfo(archive).completeBaseName() + QStringLiteral(".FBK")).toUtf8().constData(), source,
                       ZIP_FL_ENC_UTF_8) >= 0);
  QCOMPARE(zip_close(z), 0);
}

// An archive of that name in the backup folder of the school open as the program has it (made).
QString ArchiveInBackupFolder(const QString& name) {
  QDir().mkpath(BackupFolder(SysMem->DataPath));
  return BackupFolder(SysMem->DataPath) + name;
}

QStringList BackupUserCodes(DbConnection& db) {
  QStringList codes;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT TRIM(Code) FROM Users ORDER BY Code"));
  while (q.next()) codes << q.value(0).toString();
  return codes;
}

// Whether a gbak started by this program runs now.
bool GbakRuns() {
  const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
  for (const QString& pid : pids) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    // pid (comm) state ppid ...
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || !line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1).startsWith("gbak")) continue;
    const QList<QByteArray> rest = line.mid(close + 2).split(' ');
    if (rest.size() > 1 && rest[1] == self) return true;
  }
  return false;
}

}  // namespace

namespace {
// The login the program keeps on a connection of its own (as DbConnection::SetProgramLogin does).
void SetLoginOn(DbConnection& c, const QString& login) {
  c.Scalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'QUORVEL_LOGIN', ?) FROM RDB$DATABASE"),
           {login.isEmpty() ? QVariant() : QVariant(login)});
}
}  // namespace

class tst_kbBackup : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { RegisterShellForms(); }
  void init() { shelltest::ResetSettings(); }
  void cleanup() { SysMem = nullptr; }

  // Tools > Backup Data... and Tools > Restore Data... open their windows modally.
  void windowsOpenFromTheirMenuItems() {
    qvtest::School school{qvtest::School::RecordMessages};
    QVERIFY2(school.Create(QStringLiteral("main.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TfrmMain main;
    school.db->Configure(main.db());
    main.db().Connect();
    const QString dataFolder = QDir(school.db->Folder()).filePath(QStringLiteral("School1"));
    QDir().mkpath(dataFolder);
    SysMem->CompanyName = QStringLiteral("SK Backup");
    SysMem->DataPath = dataFolder;
    SysMem->UserCode = QStringLiteral("MANAGER");
    SysMem->Supervisor = true;
    main.MainModule()->Session = SysMem->Session();
    main.SecurityDlg()->ApplyMenuRights(false);

    QString opened, archive, database;
    qvtest::OnNextModal([&](QWidget* w) {
      opened = QString::fromLatin1(w->metaObject()->className());
      if (auto* f = qobject_cast<TfrmBackup*>(w)) {
        archive = f->edtDestDir->text();
        database = f->edtDataPath->text();
      }
      w->close();
    });
    main.RunMenuItem(QStringLiteral("frmBackup"));
    QCOMPARE(opened, QStringLiteral("TfrmBackup"));
    QCOMPARE(database, school.db->Path());
    QVERIFY2(archive.startsWith(BackupFolder(dataFolder) + QStringLiteral("main")) && archive.endsWith(QStringLiteral(".ZIP")),
             qPrintable(archive));

    bool restoreShown = false;
    opened.clear();
    qvtest::OnNextModal([&](QWidget* w) {
      opened = QString::fromLatin1(w->metaObject()->className());
      if (auto* f = qobject_cast<TfrmRestore*>(w)) restoreShown = !f->btnRestore->isHidden();
      w->close();
    });
    main.RunMenuItem(QStringLiteral("kbRestore"));
    QCOMPARE(opened, QStringLiteral("TfrmRestore"));
    QVERIFY(restoreShown);
    CloseAllForms(false);
    main.db().Disconnect();
  }

  // The backup window proposes the dated archive, takes a name chosen without extension as a .ZIP,
  // says when it is done and never writes over an earlier backup.
  void backupWindow() {
    qvtest::School school{qvtest::School::RecordMessages};
    QVERIFY2(school.Create(QStringLiteral("w.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TUserLockFile own;
    OpenAsTheProgram(school, own);
    QPointer<TfrmBackup> w = new TfrmBackup(*school.main);
    w->ChooseArchive(QStringLiteral("/x/mine"));
    QCOMPARE(w->edtDestDir->text(), QStringLiteral("/x/mine.ZIP"));
    const QString archive = BackupFolder(SysMem->DataPath) + QStringLiteral("W.ZIP");
    w->edtDestDir->setText(archive);
    w->show();
    w->btnBackup->click();
    QCOMPARE(school.msgs->Texts, QStringList({"Backup process completed ! "}));
    QVERIFY(QFile::exists(archive));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);  // closed and freed

    school.msgs->Texts.clear();
    w = new TfrmBackup(*school.main);
    w->edtDestDir->setText(archive);
    w->show();
    w->btnBackup->click();
    QCOMPARE(school.msgs->Texts, QStringList({"File Already Exist!\n" + archive}));
    QVERIFY(w->isVisible());
    delete w;
  }

  // The backup's progress window is drawn while the server's backup program works (never an empty
  // frame): the program handles its events meanwhile.
  void backupWindowIsDrawnWhileTheServerWorks() {
    qvtest::School school{qvtest::School::RecordMessages};
    if (!school.Create(QStringLiteral("server"), QStringLiteral("d.fdb"))) {
      if (qvtest::FbTestDb::LastFailed()) QFAIL(qPrintable(qvtest::FbTestDb::SkipReason()));
      QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
    }
    TUserLockFile own;
    OpenAsTheProgram(school, own);
    QPointer<TfrmBackup> w = new TfrmBackup(*school.main);
    w->edtDestDir->setText(ArchiveInBackupFolder(QStringLiteral("D.ZIP")));
    w->show();
    int heardWhileGbakRuns = 0, drawnWhileGbakRuns = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      if (!GbakRuns()) return;
      ++heardWhileGbakRuns;
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == QLatin1String("Compressing Data File")) ++drawnWhileGbakRuns;
    });
    tick.start(5);
    w->btnBackup->click();
    tick.stop();
    QCOMPARE(school.msgs->Texts, QStringList({"Backup process completed ! "}));
    QVERIFY2(heardWhileGbakRuns > 0, "no event was handled while the backup program ran");
    QVERIFY(drawnWhileGbakRuns > 0);
    delete w;
  }

  // Only a supervisor (or the service user) sees Restore; a missing archive is named; No to the
  // question does nothing; another user logged in stops it; otherwise the data is back and the
  // office is told so. The click runs the restore as Tools > Restore Data runs it, under the
  // progress window that lets events through while the backup program works.
  void restoreWindow_data() { qvtest::AddDbModes(); }
  void restoreWindow() {
    QFETCH(QString, mode);
    qvtest::School school{qvtest::School::RecordMessages};
    if (!school.Create(mode, QStringLiteral("r.fdb"))) {
      if (qvtest::FbTestDb::LastFailed()) QFAIL(qPrintable(qvtest::FbTestDb::SkipReason()));
      QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));
    }
    TUserLockFile own;
    OpenAsTheProgram(school, own);
    // The program's connections say whose they are once its user logged in.
    DbConnection::SetProgramLogin(SysMem->UserCode);
    const auto loggedOut = qScopeGuard([] { DbConnection::SetProgramLogin({}); });
    DbConnection& db = *school.main->db;
    // A school made whole has a user who logs in: the supervisor who restores.
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO Users (Code, Name, Passwd, Supervisor) VALUES ('MANAGER', 'M', 'x', 1)"));
    const QString archive = ArchiveInBackupFolder(QStringLiteral("R.ZIP"));
    {
      TBackupNames names = NamesOfArchive(archive);
      names.DatabasePath = db.Target().ToString();
      BackupToArchive(db, qvtest::SupervisorSession(), names);
    }
    const QStringList before = BackupUserCodes(db);
    db.ExecuteNonQuery(QStringLiteral("INSERT INTO Users (Code, Name, Passwd, Supervisor) VALUES ('LATER', 'L', 'x', 0)"));

    school.main->Session.Supervisor = false;
    {
      TfrmRestore clerk(*school.main);
      QVERIFY(clerk.btnRestore->isHidden());
      clerk.btnRestoreClick();
      QCOMPARE(school.msgs->Texts, QStringList());
    }
    school.main->Session.Supervisor = true;
    QPointer<TfrmRestore> w = new TfrmRestore(*school.main);
    w->show();
    QVERIFY(!w->btnRestore->isHidden());
    QVERIFY(!w->edtDataPath->isEnabled());
    QCOMPARE(w->edtDataPath->text(), db.Target().ToString());
    QCOMPARE(w->edtDestDir->text(), QString());

    w->edtDestDir->setText(archive + QStringLiteral(".gone"));
    w->btnRestore->click();
    QCOMPARE(school.msgs->Texts, QStringList({"File Does Not Exist!\n" + archive + ".gone"}));

    const QString question = QStringLiteral("Restore will overwrite your data ! \nAll user have to log out. \nPress Yes to continue ?");
    school.msgs->Texts.clear();
    w->edtDestDir->setText(archive);
    school.msgs->SetAnswer(QMessageBox::No);
    w->btnRestore->click();
    QCOMPARE(school.msgs->Texts, QStringList({question}));
    QVERIFY(BackupUserCodes(db).contains(QStringLiteral("LATER")));

    // Another user logged in (and on a server a program at its login window, connected with no
    // login): said before the question, naming who and how many; nothing is unpacked.
    school.msgs->SetAnswer(QMessageBox::Yes);
    school.msgs->Texts.clear();
    {
      TUserLockFile other;
      QVERIFY(other.Acquire(UserLockFileName(SysMem->LockFolder, QStringLiteral("CLERK"))));
      // On a server the clerk's program is connected (its connection says whose it is), and so is
      // one at its login window: the supervisor is asked whether to end that one, which is this
      // program's and nobody's, and the restore is still refused for the clerk.
      std::unique_ptr<DbConnection> clerk, atLogin;
      qint64 atLoginId = 0;
      if (mode == u"server") {
        clerk = school.db->Connect();
        SetLoginOn(*clerk, QStringLiteral("CLERK"));
        atLogin = school.db->Connect();
        SetLoginOn(*atLogin, {});
        atLoginId = atLogin->Scalar(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toLongLong();
      }
      const QStringList before = QDir(QFileInfo(archive).absolutePath()).entryList(QDir::Files);
      school.msgs->others.clear();
      school.msgs->errors.clear();
      w->btnRestore->click();
      QCOMPARE(QDir(QFileInfo(archive).absolutePath()).entryList(QDir::Files), before);
      if (mode == u"server") {
        QCOMPARE(school.msgs->others.size(), 1);
        const QString asked = school.msgs->others.first();
        for (const QString& told :
             {QStringLiteral("More than one users is connected"), QStringLiteral("Logged in now (1): CLERK."),
              QStringLiteral("1 other connection(s) to the database on the server, from 127.0.0.1"),
              QStringLiteral("- %1 (no login), system user ").arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
              QStringLiteral(", idle for less than a minute"),
              QStringLiteral("1 of them are connections of this program with nobody logged in"),
              QStringLiteral("End the 1 connection(s) of this program with nobody logged in now?")})
          QVERIFY2(asked.contains(told), qPrintable(asked + QStringLiteral("\n--- missing: ") + told));
        QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?"), {atLoginId}).toInt(), 0);
        QVERIFY(clerk->Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE")).toInt() == 1);
      }
    }
    QCOMPARE(school.msgs->errors.size(), 1);
    const QString refused = school.msgs->errors.join(u'|');
    QVERIFY2(refused.startsWith(QStringLiteral("More than one users is connected")), qPrintable(school.msgs->Texts.join(u'|')));
    QVERIFY2(refused.contains(QStringLiteral("Logged in now (1): CLERK.")), qPrintable(refused));
    QVERIFY2(!refused.contains(QStringLiteral("other connection(s)")), qPrintable(refused));
    QVERIFY(BackupUserCodes(db).contains(QStringLiteral("LATER")));
    QVERIFY(w->isVisible());

    if (mode == u"server") {
      // Nobody else logged in, and another tool connected: said as it is, and never offered to end.
      QProcess tool;
      const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
      if (!isql.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
        env.insert(QStringLiteral("ISC_PASSWORD"), school.db->Password());
        tool.setProcessEnvironment(env);
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(isql, {QStringLiteral("-q")});
        QVERIFY(tool.waitForStarted());
        tool.write(QStringLiteral("CONNECT '%1';\nSELECT 'HELD' FROM RDB$DATABASE;\n").arg(db.Target().ToString()).toUtf8());
        QByteArray out;
        while (!out.contains("HELD") && tool.waitForReadyRead(30000)) out += tool.readAll();
        QVERIFY2(out.contains("HELD"), out.constData());
        school.msgs->Texts.clear();
        school.msgs->errors.clear();
        school.msgs->others.clear();
        w->btnRestore->click();
        QCOMPARE(school.msgs->others, QStringList());
        const QString said = school.msgs->errors.join(u'|');
        for (const QString& told : {QStringLiteral("No other user is logged in, but the database has other connections "
                                                   "on the server !"),
                                    QStringLiteral("1 other connection(s) to the database on the server"),
                                    QStringLiteral("- isql-fb, system user ")})
          QVERIFY2(said.contains(told), qPrintable(said + QStringLiteral("\n--- missing: ") + told));
        QVERIFY2(!said.contains(QStringLiteral("More than one users")), qPrintable(said));
        tool.write("QUIT;\n");
        tool.closeWriteChannel();
        if (!tool.waitForFinished(30000)) tool.kill();
        QVERIFY(BackupUserCodes(db).contains(QStringLiteral("LATER")));
      }
    }

    school.msgs->Texts.clear();
    w->btnRestore->click();
    QCOMPARE(school.msgs->Texts.last(), QStringLiteral("Restore process completed ! "));
    QVERIFY(db.Connected());
    QCOMPARE(BackupUserCodes(db), before);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);
  }

  // What the database engine and its backup program say is told in words, once; other lines stay.
  void messagesInWords_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("said");
    const QString full = "The disk the backup is written to is full. Free some space on it, or choose a folder on "
                         "another disk, and try again.";
    QTest::newRow("disk full") << "gbak: ERROR:free disk space exhausted\ngbak:Exiting before completion due to errors"
                               << full;
    QTest::newRow("disk full, restore") << "The backup could not be restored, so the school database was left as it "
                                           "was.\n\nI/O error during \"write\" operation\nNo space left on device"
                                        << "The backup could not be restored, so the school database was left as it "
                                           "was.\n\nI/O error during \"write\" operation\n" + full;
    QTest::newRow("no backup") << "gbak: ERROR:expected backup description record\ngbak:Exiting before completion due "
                                  "to errors"
                               << "The archive holds no backup of a school database that this program can read "
                                  "(another kind of file, or a damaged one). Choose another backup.";
    QTest::newRow("disk full, one line") << "free disk space exhausted Exiting before completion due to errors" << full;
    QTest::newRow("not of this engine") << "gbak: ERROR:Invalid metadata detected. Use -FIX_FSS_METADATA option.\n"
                                           "gbak:Exiting before completion due to errors"
                                        << "The archive holds no backup of a school database that this program can "
                                           "read (another kind of file, or a damaged one). Choose another backup.";
    QTest::newRow("other") << "The file X could not be renamed." << "The file X could not be renamed.";
  }
  void messagesInWords() {
    QFETCH(QString, engine);
    QFETCH(QString, said);
    QCOMPARE(BackupMessageInWords(engine), said);
    QString thrown;
    try {
      InWords([&] { throw EQuorvelError(engine); });
    } catch (const EQuorvelError& e) {
      thrown = e.Message();
    }
    QCOMPARE(thrown, said);
  }

  // A backup the school made with the previous version of the program (its tables of the older
  // structure) is restored through the window by the supervisor logged in: his own login is no
  // other user, the restored school is brought up to date after the one question, and the office
  // is told what the upgrade made and kept.
  void restoreOfThePreviousVersion() {
    qvtest::School school{qvtest::School::RecordMessages};
    QVERIFY2(school.Create(QStringLiteral("p.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    TUserLockFile own;
    OpenAsTheProgram(school, own);
    const QString archive = ArchiveInBackupFolder(QStringLiteral("EARLIER2611301530.ZIP"));
    {
      const QString fbk = QDir(school.db->Folder()).filePath(QStringLiteral("EARLIER.FBK"));
      const QString why = qvtest::UnpackEarlierSchoolBackup(fbk);
      QVERIFY2(why.isEmpty(), qPrintable(why));
      ZipBackupFile(fbk, archive);
      QFile::remove(fbk);
    }

    QPointer<TfrmRestore> w = new TfrmRestore(*school.main);
    w->show();
    w->edtDestDir->setText(archive);
    w->btnRestore->click();
    const QString said = school.msgs->Texts.join(QStringLiteral("\n---\n"));
    QVERIFY2(school.msgs->errors.isEmpty(), qPrintable(said));
    QVERIFY2(!said.contains(QStringLiteral("More than one users")), qPrintable(said));
    QCOMPARE(school.msgs->Texts.filter(QStringLiteral("PLEASE BACKUP YOUR DATA BEFORE CONTINUE ! Proceed ?")).size(), 1);
    for (const QString& text :
         {QStringLiteral("Tables restructured (their rows kept): AbsentD"),
          QStringLiteral("The school as it was before the upgrade is backed up in "),
          QStringLiteral(".before-upgrade-to-%1.").arg(ProgramFileVersion()), QStringLiteral("BK_ABSENTD")})
      QVERIFY2(said.contains(text), qPrintable(said));
    QCOMPARE(school.msgs->Texts.last(), QStringLiteral("Restore process completed ! "));

    // The school of the backup, open and of this version's structure.
    DbConnection& db = *school.main->db;
    QVERIFY(db.Connected());
    QCOMPARE(DatabaseStructureVersion(db), ProgramFileVersion());
    QCOMPARE(BackupUserCodes(db), QStringList({"GURU1", "KERANI", "MANAGER"}));
    QCOMPARE(db.Scalar(QStringLiteral("SELECT Name FROM Student WHERE Code = 'S001'")).toString().trimmed(),
             QStringLiteral("LEE MING HUA"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);
  }
};

QV_REGISTER_TEST(tst_kbBackup)
#include "tst_kbBackup.moc"
