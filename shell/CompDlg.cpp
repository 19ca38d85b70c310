/*
 * Keeps this workstation's list of schools in the ini file and opens, creates, edits and closes
 * them. TCompDlg drives the flow: a dialog puts the chosen name in SysMem->CompanyName, and DoOpen
 * looks up its paths, opens the database and clears the name again on failure, so an empty name
 * means that no school is open. The New dialog writes to the list through SaveCompanyEntry, which
 * holds the checks. A second ini section marks schools whose database is still to be made; DoOpen
 * turns that mark into a creation. The school profile at the end edits the single Company row of
 * the open database.
 */
#include "CompDlg.h"

#include <algorithm>
#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeView>
#include <QVBoxLayout>

#include "DbBackup.h"
#include "Login.h"
#include "framework/Credentials.h"
#include "framework/ProcessRun.h"
#include "framework/SharedFiles.h"
#include "framework/SysSettings.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/DataLink.h"
#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "framework/Translat.h"
#include "framework/kvOpenDb.h"
#include "platform/db/Connection.h"
#include "platform/settings/SettingsStore.h"
#include "platform/widgets/DialogLayout.h"

namespace {
const QString kDefault = QStringLiteral("Default");
// A section with one key per school: the key is the school's name and the value is "data
// path;database path", as TCompanyEntry::Parse reads it.
const QString kList = QStringLiteral("Company List");
const QString kCompanyName = QStringLiteral("CompanyName");
const QString kShowStartup = QStringLiteral("ShowStartup");
// The schools whose database the program still has to create (see IsPendingNewCompany).
const QString kPendingNew = QStringLiteral("New Company List");

// Takes "/data/a//" to "/data/a". The length test keeps a lone "/", which would otherwise become
// an empty path.
QString dropFinalSeparator(QString s) {
  while (s.size() > 1 && (s.endsWith(u'\\') || s.endsWith(u'/'))) s.chop(1);
  return s;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Entries

TCompanyEntry TCompanyEntry::Parse(const QString& value) {
  TCompanyEntry e;
  // Only the first semicolon divides the value: "srv/3050:/data/a/;/db/a.fdb" gives the data path
  // "srv/3050:/data/a" and the database path "/db/a.fdb". Without a semicolon the whole value is
  // the data path and the database path stays empty.
  const int semi = value.indexOf(u';');
  e.DataPath = dropFinalSeparator((semi < 0 ? value : value.left(semi)).trimmed());
  e.DatabasePath = semi < 0 ? QString() : value.mid(semi + 1).trimmed();
  return e;
}

// Joins the parts as server/port:folder. "srv", 3050 and "/data/a" give "srv/3050:/data/a"; port 0
// means none and gives "srv:/data/a". A blank host means this computer, and the port is then
// dropped too.
QString ComposeDataPath(const QString& host, int port, const QString& folder) {
  const QString h = host.trimmed();
  if (h.isEmpty()) return folder.trimmed();
  return h + (port > 0 ? u'/' + QString::number(port) : QString()) + u':' + folder.trimmed();
}

// The reverse of ComposeDataPath. The server part still carries its port, so "srv/3050" is cut at
// the slash into "srv" and 3050; with no slash, or text there that is no number, the port is 0.
void SplitDataPathParts(const QString& dataPath, QString& host, int& port, QString& folder) {
  const TDataPathParts parts = SplitDataPath(dataPath);
  folder = parts.Folder;
  port = 0;
  host = parts.Server;
  const int slash = host.indexOf(u'/');
  if (slash >= 0) {
    port = host.mid(slash + 1).toInt();
    host = host.left(slash);
  }
}

// ---------------------------------------------------------------------------------------------
// TCompDlg

TCompDlg::TCompDlg(QObject* owner) : QObject(owner) {}

// The name in SysMem is the one sign of an open school. It is also set while DoOpen is still at
// work, which is why a failed open has to clear it.
bool TCompDlg::IsOpen() const { return SysMem && !SysMem->CompanyName.isEmpty(); }

bool TCompDlg::ReadShowStartup() const {
  qv::settings::IniFile ini;
  return ini.ReadBool(kDefault, kShowStartup, !SingleCompany);
}

// Opens the default school straight away when fewer than two are listed, or when the list is
// switched off and the default is still listed; otherwise the user picks from the list. With two
// schools and the list switched on, for example, nothing is opened until one is picked.
bool TCompDlg::Execute() {
  if (!SysMem) return false;
  bool showStartup;
  QString def, entry;
  int n;
  {
    qv::settings::IniFile ini;
    showStartup = ini.ReadBool(kDefault, kShowStartup, true);
    def = ini.ReadString(kDefault, kCompanyName);
    entry = def.isEmpty() ? QString() : ini.ReadString(kList, def);
    n = int(ini.ReadSection(kList).size());
  }
  // Set only when the list is switched off at startup: the default school is then kept here, so
  // that opening another one during the session does not change what the next start opens.
  remembered_ = showStartup ? QString() : def;
  if (n < 2 || (!showStartup && !def.isEmpty() && !entry.isEmpty())) {
    // A program for one school has no use for a list: with no school listed or no usable default
    // it goes straight to making one.
    if (SingleCompany && (n == 0 || entry.isEmpty() || def.isEmpty())) return NewCompany();
    SysMem->CompanyName = def;
    if (DoOpen()) return true;
    if (Ending && Ending()) return false;
    // The school did not open (the message said why): the list, where it is chosen again, its
    // path mended, or another one added; the program ends only when the list is cancelled.
  }
  if (OnBeforeStartup) OnBeforeStartup();
  OpenCompany();
  // The name tells the outcome, not OpenCompany's return value: it is empty after a cancel,
  // because the Open dialog clears it when it is made.
  const bool result = !SysMem->CompanyName.isEmpty();
  if (OnAfterStartup) OnAfterStartup();
  return result;
}

// Undoes what the Open and New dialogs write as default. With the list off and "A" remembered,
// picking "B" stores "B" as default; this writes "A" back, so the next start opens "A" again. With
// OverwriteDefault set, or nothing remembered, the new choice stands.
void TCompDlg::restoreDefault() {
  if (OverwriteDefault || remembered_.isEmpty() || !SysMem || remembered_ == SysMem->CompanyName) return;
  qv::settings::IniFile ini;
  ini.WriteString(kDefault, kCompanyName, remembered_);
}

bool TCompDlg::OpenCompany() {
  // The user may refuse to leave the open school, and then nothing has changed yet.
  if (!CloseCompany()) return false;
  // The startup box is offered only when the choice made here may become the default; otherwise
  // restoreDefault is going to put the remembered school back.
  const bool showBox = OverwriteDefault || remembered_.isEmpty();
  // A school that does not open brings the list back.
  for (;;) {
    const bool ok = OpenDialog ? OpenDialog(showBox)
                               : ShowOpenCompanyDlg(showBox, OnInitNewCompanyDlg, OnInitOpenCompanyDlg);
    if (!ok) return false;
    if (DoOpen()) break;
    if (Ending && Ending()) return false;
  }
  // The user has just ticked the startup box, so this school becomes the one to keep.
  // restoreDefault then finds it equal to the open school and writes nothing.
  if (remembered_.isEmpty() && !ReadShowStartup() && SysMem) remembered_ = SysMem->CompanyName;
  restoreDefault();
  return true;
}

// Repeats the New dialog until a school opens or the user cancels. The three texts live outside
// the loop so that a failed round can hand its entries to the next one.
bool TCompDlg::NewCompany() {
  if (!CloseCompany()) return false;
  QString name, databasePath, dataPath;
  for (;;) {
    // The names listed before the dialog ran. After a failed open just a name that is not among
    // them is taken off, so a school that was listed earlier is not lost.
    QStringList listed;
    {
      qv::settings::IniFile ini;
      listed = ini.ReadSection(kList);
    }
    const bool ok = NewDialog ? NewDialog()
                              : ShowNewCompanyDlg(true, name, databasePath, dataPath, OnInitNewCompanyDlg, false);
    // The dialog clears the name when it is made and a successful save sets it, so an empty name
    // here means that there is nothing to open.
    if (!ok || !SysMem || SysMem->CompanyName.isEmpty()) return false;
    // A school the dialog saved to be made is created now; one it added as an existing school
    // opens as it is.
    const QString added = SysMem->CompanyName;
    // Read before DoOpen, which takes a refused new school off the list; its paths are needed
    // below to fill the dialog again. The name is copied for the same reason, as a failed open
    // clears it in SysMem.
    const TCompanyEntry entry = [&] {
      qv::settings::IniFile ini;
      return TCompanyEntry::Parse(ini.ReadString(kList, added));
    }();
    if (DoOpen()) break;
    if (Ending && Ending()) return false;
    // Not opened (the message said why, and what the open made is gone again): the school
    // leaves the list it was added to, and the dialog comes back with what was typed.
    if (!listed.contains(added)) {
      qv::settings::IniFile ini;
      ini.DeleteKey(kList, added);
      ini.DeleteKey(kPendingNew, added);
      if (ini.ReadString(kDefault, kCompanyName) == added) ini.DeleteKey(kDefault, kCompanyName);
      // A name that is not empty makes ShowNewCompanyDlg fill its boxes in the next round.
      name = added;
      dataPath = entry.DataPath;
      databasePath = entry.DatabasePath;
    }
  }
  restoreDefault();
  return true;
}

// True means that no school is open any more, or that none was. False means the user said No, and
// the callers must stop there with the school still open.
bool TCompDlg::CloseCompany() {
  if (!IsOpen()) return true;
  QApplication::beep();
  if (MessageDlg(TMsgKind::Information, SysMem->CompanyName + QStringLiteral(" Database Will Be Disconnected !"),
                 QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
    return false;
  DoClose(true);
  return true;
}

// Opens the school named in SysMem. On success the name stays and the creation mark goes; on
// failure the name and paths are cleared, so IsOpen() is false again. The callers' loops rely on
// that and on the false result to bring their dialog back.
bool TCompDlg::DoOpen(bool createNew) {
  if (OnBeforeOpen) OnBeforeOpen();
  const QString name = SysMem ? SysMem->CompanyName : QString();
  TCompanyEntry entry;
  if (!name.isEmpty()) {
    qv::settings::IniFile ini;
    entry = TCompanyEntry::Parse(ini.ReadString(kList, name));
    // A school saved by the New dialog whose database has not been made yet (its creation was
    // left for later, e.g. from the list's Create New) is created now.
    if (ini.ValueExists(kPendingNew, name)) createNew = true;
  }
  if (!entry.DatabasePath.isEmpty()) {
    // A process or a restore of this school that the program did not live to finish is reported
    // (a restore is finished off first).
    const TDataPathParts parts = SplitDataPath(entry.DataPath);
    // A data path without a server uses this name and an empty password; with a server the stored
    // account replaces both.
    QString user = QStringLiteral("SYSDBA"), password;
    if (!parts.Server.isEmpty()) ReadDefaultDBAccount(user, password);
    const QString lockFolder = LockFolderFor(parts.Folder, entry.DatabasePath);
    // All of this runs before the database is opened below: the interrupted work is listed, a
    // restore is finished and only then are leftovers removed. The messages are gathered and shown
    // in one box, and none is shown when there is nothing to tell.
    QStringList interrupted = InterruptedProcesses(lockFolder);
    if (const QString restore = RecoverInterruptedRestore(lockFolder, user, password); !restore.isEmpty())
      interrupted << restore;
    if (const QString left = LeftoversRemovedMessage(RemoveLeftovers(lockFolder, user, password)); !left.isEmpty()) interrupted << left;
    if (!interrupted.isEmpty()) MessageDlg(TMsgKind::Warning, interrupted.join(QStringLiteral("\n\n")), QMessageBox::Ok);
  }
  bool ok = false;
  // A handler set here stands in for the whole real opening, and createNew is not passed to it.
  // With neither a handler nor a connection, ok stays false and the open counts as failed.
  if (OpenDatabase) {
    ok = OpenDatabase(entry.DataPath, entry.DatabasePath);
  } else if (IB_Connection) {
    TOpenDbOptions opt;
    opt.CreateNew = createNew;
    bool refused = false;
    // Tells a refusal apart from other failures: after a refusal the school leaves the list, while
    // after another failure its entry and its creation mark remain for the next try.
    opt.Refused = &refused;
    opt.AskLogin = [](QString& user, QString& password) {
      QString storedUser, storedPassword;
      // The stored account is read at the moment of asking, so the login starts from what is
      // stored then.
      ReadDefaultDBAccount(storedUser, storedPassword);
      return AskDatabaseLogin(storedUser, storedPassword, user, password);
    };
    opt.UpgradeLogin = OnUpgradeLogin;
    opt.LayoutLogin = OnLayoutLogin;
    ok = OpenCompanyDatabase(*IB_Connection, entry.DataPath, entry.DatabasePath, TableList, opt);
    // A school still to be made whose database was refused is no school of this workstation: it
    // leaves the list, so the next start does not meet it again.
    if (refused && !name.isEmpty()) {
      qv::settings::IniFile ini;
      ini.DeleteKey(kList, name);
      ini.DeleteKey(kPendingNew, name);
    }
  }
  if (ok) {
    if (!name.isEmpty()) {
      // The mark goes only after a successful open. A creation that failed without being refused
      // keeps it, and the next open of this school tries to create the database again.
      qv::settings::IniFile ini;
      ini.DeleteKey(kPendingNew, name);
    }
    if (OnAfterOpen) OnAfterOpen();
  } else {
    if (SysMem) {
      SysMem->CompanyName.clear();
      SysMem->DataPath.clear();
      SysMem->Server.clear();
    }
    if (OnOpenFailed) OnOpenFailed();
  }
  // Emptied after success and failure alike, so the entries used for this open do not reach the
  // next one.
  TableList.Clear();
  return ok;
}

// The order matters: the windows close first, while the connection can still take a save; then the
// names are cleared, so that OnAfterClose already sees no open school; the connection is dropped
// last.
void TCompDlg::DoClose(bool closeForms) {
  if (OnBeforeClose) OnBeforeClose();
  // A window with changes not saved asks first, and a save it is told to make is the clerk's.
  if (closeForms) CloseAllForms(false);
  // What follows needs nothing of the server: one that does not answer is given up without a word.
  std::optional<DbConnection::Closing> closing;
  // Held until the function returns, so it also covers OnAfterClose and the Disconnect. It is
  // optional because it can only be made for a connection that exists.
  if (IB_Connection) closing.emplace(*IB_Connection);
  if (SysMem) {
    SysMem->CompanyName.clear();
    SysMem->DataPath.clear();
    SysMem->Server.clear();
  }
  if (OnAfterClose) OnAfterClose();
  if (IB_Connection) IB_Connection->Disconnect();
}

// ---------------------------------------------------------------------------------------------
// New / Edit

bool IsPendingNewCompany(const QString& name) {
  // The key's presence is the mark; its value is not looked at.
  qv::settings::IniFile ini;
  return ini.ValueExists(kPendingNew, name);
}

namespace {
// The same database: the same server (none for the embedded engine) and the same file.
bool sameDatabase(const QString& dataPathA, const QString& dbA, const QString& dataPathB, const QString& dbB) {
  // Makes spellings of one path equal before they are compared: "C:\Data\x\..\a.fdb" and
  // "C:/Data/a.fdb" both become "C:/Data/a.fdb".
  auto norm = [](const QString& p) { return QDir::cleanPath(QString(p).trimmed().replace(u'\\', u'/')); };
  return SplitDataPath(dataPathA).Server.compare(SplitDataPath(dataPathB).Server, Qt::CaseInsensitive) == 0 &&
         norm(dbA) == norm(dbB);
}
}  // namespace

// Returns the first listed school that uses the file, or an empty text when it is free. except
// names a school to pass over, so that one being edited does not collide with itself; an empty
// except passes over none. Entries without a database path are skipped.
QString CompanyUsingDatabase(const QString& dataPath, const QString& databasePath, const QString& except) {
  qv::settings::IniFile ini;
  for (const QString& key : ini.ReadSection(kList)) {
    if (key.compare(except, Qt::CaseInsensitive) == 0 && !except.isEmpty()) continue;
    const TCompanyEntry e = TCompanyEntry::Parse(ini.ReadString(kList, key));
    if (!e.DatabasePath.isEmpty() && sameDatabase(e.DataPath, e.DatabasePath, dataPath, databasePath)) return key;
  }
  return {};
}

// "SK Taman (B)" becomes SK_Taman_B.fdb: the space and the bracket form one run and give one "_",
// and the closing "_" is cut. If that file is taken, SK_Taman_B2.fdb is tried, then
// SK_Taman_B3.fdb and so on.
QString ProposeDatabaseFile(const QString& folder, const QString& schoolName) {
  // The whole name: its letters and digits, each run of anything else one "_".
  QString base;
  for (QChar c : schoolName.trimmed()) {
    if (c.isLetterOrNumber() || c == u'-')
      base += c;
    else if (!base.isEmpty() && !base.endsWith(u'_'))
      base += u'_';
  }
  // The cut to 60 characters may itself end on a "_", so the closing ones are removed after it.
  base.truncate(60);
  while (base.endsWith(u'_')) base.chop(1);
  // Reached by a name without a letter, digit or hyphen, such as "***".
  if (base.isEmpty()) base = QStringLiteral("school");
  const QDir dir(folder.trimmed());
  for (int n = 1;; ++n) {
    const QString file = dir.filePath(base + (n > 1 ? QString::number(n) : QString()) + QStringLiteral(".fdb"));
    // The disk alone is not enough: a listed school whose database is still to be made has no file
    // yet, but its name is taken all the same.
    if (!QFileInfo::exists(file) && CompanyUsingDatabase(folder, file).isEmpty()) return file;
  }
}

// Unlike the file name, the folder name leaves other characters out altogether: "SK Taman (B)" on
// "D:/" gives "D:/SKTamanB". Nothing is made here, and a folder of that name may already exist.
QString ProposeDataFolder(const QString& drive, const QString& schoolName) {
  QString name;
  for (QChar c : schoolName.trimmed())
    if (c.isLetterOrNumber() || c == u'-') name += c;
  name.truncate(60);
  if (name.isEmpty()) name = QStringLiteral("School");
  return QDir(QDir::cleanPath(drive.trimmed())).filePath(name);
}

// Puts a bare or relative name into the data folder: "/data/a" and "a.fdb" give "/data/a/a.fdb".
// An absolute path stays as it is, and so does a path on a server, whose folders this computer
// cannot judge.
QString DatabaseFileInDataPath(const QString& dataPath, const QString& databasePath) {
  const QString db = databasePath.trimmed();
  const TDataPathParts parts = SplitDataPath(dataPath.trimmed());
  if (db.isEmpty() || !parts.Server.isEmpty() || parts.Folder.isEmpty() || !QFileInfo(db).isRelative()) return db;
  return QDir::cleanPath(QDir(parts.Folder).filePath(db));
}

// Checks an entry and writes it to the list. Nothing is written until the checks have passed. A
// failure returns its message and the box to go to: 1 for the name, 2 for the data path, 3 for the
// database. The third value marks a question the user answered with No, which has no message. An
// empty result means saved.
TNewCompanyResult SaveCompanyEntry(const QString& name, const QString& dataPath, const QString& databasePath,
                                   bool isNew, bool setDefault) {
  const QString n = name.trimmed(), path = dataPath.trimmed(), db = DatabaseFileInDataPath(path, databasePath);
  if (n.isEmpty()) return {QStringLiteral("Company Name Cannot Be Blank !"), 1};
  if (path.isEmpty()) return {QStringLiteral("Data Path Cannot Be Blank !"), 2};
  // Just the folder part is compared with the program's own folder, so the test holds with or
  // without a server in front.
  const QString folder = SplitDataPath(path).Folder;
  const QString programDir = QDir::cleanPath(QCoreApplication::applicationDirPath());
  if (QDir::cleanPath(folder).compare(programDir, Qt::CaseInsensitive) == 0)
    return {QStringLiteral("Please Don't Use This Path !"), 2};
  if (db.isEmpty()) return {QStringLiteral("Database Name Cannot Be Blank !"), 3};
  // Also catches the hint "<SERVER LOCAL PATH>/<File Name>" when it was left in the box untouched.
  if (db.contains(u'<') || db.contains(u'>')) return {QStringLiteral("Invalid Database Name !"), 3};
  if (isNew) {
    qv::settings::IniFile ini;
    if (ini.ValueExists(kList, n)) return {QStringLiteral("This Company Already Exist !"), 1};
  }
  // A new school's file is made in the data path (made when missing) or in a folder that is there:
  // the engine makes no folder of its own and would say no more than an I/O error.
  if (isNew && SplitDataPath(path).Server.isEmpty() && !QFileInfo::exists(db)) {
    const QString dbFolder = QFileInfo(db).absolutePath();
    if (!QDir(dbFolder).exists() && QDir::cleanPath(dbFolder) != QDir::cleanPath(QDir(folder).absolutePath()))
      return {QStringLiteral("The folder %1 does not exist: keep the database in the data path, or make the folder first.")
                  .arg(QDir::toNativeSeparators(dbFolder)),
              3};
  }
  // A database belongs to one school: never point a school at another listed school's file.
  const QString owner = CompanyUsingDatabase(path, db, isNew ? QString() : n);
  if (!owner.isEmpty()) return {QStringLiteral("This Database Belongs To ") + owner + QStringLiteral(" !"), 3};
  // A new school is never created over an existing file of this computer: a school of this
  // program there is added as it is once the user agrees (another workstation's school, or one
  // removed from the list); this program's own interrupted making of it is left to the open,
  // which offers to make it again; anything else is refused. A server's file is looked into when
  // the school is opened, with the server's account.
  bool existing = false;
  // A file that passes as this program's interrupted creation leaves existing false, so it gets
  // the creation mark below and DoOpen treats it as a school to be made.
  if (isNew && SplitDataPath(path).Server.isEmpty() && QFileInfo::exists(db)) {
    const TExistingSchool held = ProbeSchoolDatabase(db, QStringLiteral("SYSDBA"), QString());
    const bool interrupted = IsInterruptedCreation(LockFolderFor(folder, db), db);
    if (held.Complete) {
      // Adding the school is what the user came for: Enter answers Yes.
      if (!AskYesNo(JoinSchoolQuestion(db, held.Name), QMessageBox::Yes)) return {{}, 3, true};
      existing = true;
    } else if (!interrupted) {
      // A file that could not be looked into is said so (never "no school"); a school not made
      // whole is never offered to add.
      if (!held.Why.isEmpty()) return {held.Why, 3};
      return {held.IsSchool ? SchoolBeingMadeMessage(db) : NotASchoolMessage(db), 3};
    }
  }
  qv::settings::IniFile ini;
  // The form TCompanyEntry::Parse takes apart again.
  const QString value = dropFinalSeparator(path) + u';' + db;
  if (isNew) {
    ini.WriteString(kList, n, value);
    // An existing school that is being added gets no mark, or DoOpen would be told to create a
    // database that is already there.
    if (!existing) ini.WriteBool(kPendingNew, n, true);
    if (setDefault) {
      // From the list's Create New setDefault is false: the school is listed, but the user still
      // has to pick it. With true, the name in SysMem tells NewCompany what to open.
      ini.WriteString(kDefault, kCompanyName, n);
      if (SysMem) SysMem->CompanyName = n;
    }
  } else {
    ini.WriteString(kList, n, value);
  }
  return {};
}

TfrmComNew::TfrmComNew(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmComNew"));
  setWindowTitle(QStringLiteral("New Company"));
  // Cleared at once, so that a cancelled dialog leaves no name behind for NewCompany to open.
  if (SysMem) SysMem->CompanyName.clear();
  Label1 = new QLabel(QStringLiteral("Company Name"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  edtCompany = new QLineEdit(this);
  edtCompany->setObjectName(QStringLiteral("edtCompany"));
  // The same limit as the NAME box of the school profile.
  edtCompany->setMaxLength(70);
  edtServer = new QLineEdit(this);
  edtServer->setObjectName(QStringLiteral("edtServer"));
  edtServer->setPlaceholderText(QStringLiteral("(this computer)"));
  edtPort = new QLineEdit(this);
  edtPort->setObjectName(QStringLiteral("edtPort"));
  // 0 or an empty box means no port, which ComposeDataPath leaves out.
  edtPort->setValidator(new QIntValidator(0, 65535, edtPort));
  edtPort->setMaximumWidth(70);
  edtDataPath = new QLineEdit(this);
  edtDataPath->setObjectName(QStringLiteral("edtDataPath"));
  // The folder is not typed: it comes from the proposal or from the "..." button.
  edtDataPath->setReadOnly(true);
  edtDataPath->setMinimumWidth(320);
  btnDataPath = new QPushButton(QStringLiteral("..."), this);
  btnDataPath->setObjectName(QStringLiteral("btnDataPath"));
  // Keeps Enter on Save, the default button, when the focus is on this one.
  btnDataPath->setAutoDefault(false);
  edtDatabase = new QLineEdit(this);
  edtDatabase->setObjectName(QStringLiteral("edtDatabase"));
  btnSave = new QPushButton(QStringLiteral("&Save"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnSave->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setAutoDefault(false);

  auto* grid = new QGridLayout;
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(edtCompany, 0, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Database Server"), this), 1, 0);
  grid->addWidget(edtServer, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Port"), this), 1, 2);
  grid->addWidget(edtPort, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Data Path"), this), 2, 0);
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(edtDataPath, 1);
  pathRow->addWidget(btnDataPath);
  grid->addLayout(pathRow, 2, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Database"), this), 3, 0);
  grid->addWidget(edtDatabase, 3, 1, 1, 3);
  auto* buttons = qv::widgets::ButtonRow({btnSave, btnCancel});
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(grid);
  lay->addLayout(buttons);

  // A new school starts on the default drive chosen at the first start (the folder dialog opens
  // there too): once its name is typed, a folder of its own there is proposed as its data folder
  // (made at Save), and its database file in it.
  if (SysMem && !SysMem->DefaultDrive.isEmpty() && QDir(SysMem->DefaultDrive).exists())
    edtDataPath->setText(SysMem->DefaultDrive);
  connect(edtCompany, &QLineEdit::editingFinished, this, &TfrmComNew::edtCompanyExit);
  // A server typed after the program proposed a file of this computer: the file is the server's
  // to name, and the hint says so.
  connect(edtServer, &QLineEdit::editingFinished, this, [this] {
    // Equality with the last proposal shows that the user has not touched the text; a path typed
    // by hand is left alone.
    const QString db = edtDatabase->text().trimmed();
    if (edtServer->text().trimmed().isEmpty() || db.isEmpty() || db != proposedDatabase_) return;
    proposedDatabase_.clear();
    edtDatabase->setText(QStringLiteral("<SERVER LOCAL PATH>/<File Name>"));
  });
  connect(btnDataPath, &QPushButton::clicked, this, &TfrmComNew::btnDataPathClick);
  connect(edtDatabase, &QLineEdit::editingFinished, this, &TfrmComNew::edtDatabaseExit);
  connect(btnSave, &QPushButton::clicked, this, &TfrmComNew::btnSaveClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Makes the folder and the file follow the school's name for as long as they are still the
// program's own proposals. On "D:/", "SK A" proposes "D:/SKA" and "D:/SKA/SK_A.fdb"; changing the
// name to "SK B" changes both, but a folder or file the user chose stays. A disabled name box
// means editing, where nothing is proposed.
void TfrmComNew::edtCompanyExit() {
  const QString name = edtCompany->text().trimmed();
  if (!edtCompany->isEnabled() || name.isEmpty()) return;
  const QString path = edtDataPath->text().trimmed();
  if (SysMem && !SysMem->DefaultDrive.isEmpty() &&
      (QDir::cleanPath(path) == QDir::cleanPath(SysMem->DefaultDrive) || (!path.isEmpty() && path == proposedFolder_))) {
    proposedFolder_ = ProposeDataFolder(SysMem->DefaultDrive, name);
    edtDataPath->setText(proposedFolder_);
  }
  // With a server the file is named as the server sees it, so no local name is proposed.
  if (!edtServer->text().trimmed().isEmpty() || edtDataPath->text().trimmed().isEmpty()) return;
  const QString db = edtDatabase->text().trimmed();
  if (!db.isEmpty() && db != proposedDatabase_) return;
  proposedDatabase_ = ProposeDatabaseFile(edtDataPath->text(), name);
  edtDatabase->setText(proposedDatabase_);
}

// Disabling the name box is more than looks: edtCompanyExit and btnSaveClick read it as the sign
// that a listed school is being edited, not a new one made. The name is the list's key, so it must
// stay as it is.
void TfrmComNew::SetEntry(const QString& name, const TCompanyEntry& entry) {
  setWindowTitle(QStringLiteral("Edit Company"));
  Fill(name, entry);
  edtCompany->setEnabled(false);
}

// setText does not fire editingFinished, so filling the boxes sets off none of the proposals and
// the stored paths appear as they are.
void TfrmComNew::Fill(const QString& name, const TCompanyEntry& entry) {
  edtCompany->setText(name);
  QString host, folder;
  int port = 0;
  SplitDataPathParts(entry.DataPath, host, port, folder);
  edtServer->setText(host);
  edtPort->setText(port > 0 ? QString::number(port) : QString());
  edtDataPath->setText(folder);
  edtDatabase->setText(entry.DatabasePath);
}

// Empty without a folder, even when a server is typed: "srv:" would otherwise pass the blank test
// in SaveCompanyEntry.
QString TfrmComNew::DataPath() const {
  return edtDataPath->text().trimmed().isEmpty()
             ? QString()
             : ComposeDataPath(edtServer->text(), edtPort->text().toInt(), edtDataPath->text());
}

void TfrmComNew::btnDataPathClick() {
  const QString name = edtCompany->text().trimmed();
  // New Path proposes the school's own folder name, as a new school's data folder is named.
  const QString proposed = name.isEmpty() ? QStringLiteral("NewDir") : QFileInfo(ProposeDataFolder(QStringLiteral("/"), name)).fileName();
  QString start = edtDataPath->text().trimmed();
  // With no folder chosen yet, the tree opens on the default drive.
  if (start.isEmpty() && SysMem) start = SysMem->DefaultDrive;
  TfrmSetPath dlg(start, proposed, this);
  TranslateForm(&dlg);
  if (dlg.exec() == QDialog::Accepted) {
    edtDataPath->setText(dlg.Folder());
    btnSave->setFocus();
  }
  // A school on this computer gets a database file of its own in its data folder; on a server
  // the file's path as the server sees it has to be typed over the hint.
  if (edtServer->text().trimmed().isEmpty() && !edtDataPath->text().trimmed().isEmpty()) {
    proposedDatabase_ = ProposeDatabaseFile(edtDataPath->text(), name);
    edtDatabase->setText(proposedDatabase_);
  } else {
    // Focused with the hint selected: what is typed next replaces it.
    edtDatabase->setText(QStringLiteral("<SERVER LOCAL PATH>/<File Name>"));
    edtDatabase->setFocus();
    edtDatabase->selectAll();
  }
}

// Gives the file the ending .fdb in place of one it may have: "/db/a.gdb" becomes "/db/a.fdb". A
// dot counts only after the last slash of either kind, so "/db.v2/a" becomes "/db.v2/a.fdb".
// Running it again changes nothing, which lets Save call it once more.
void TfrmComNew::edtDatabaseExit() {
  QString db = edtDatabase->text().trimmed();
  if (db.isEmpty()) return;
  const int dot = db.lastIndexOf(u'.');
  const int slash = std::max(db.lastIndexOf(u'/'), db.lastIndexOf(u'\\'));
  if (dot > slash) db.truncate(dot);
  db += QStringLiteral(".fdb");
  edtDatabase->setText(db);
}

void TfrmComNew::btnSaveClick() {
  // Saved with the name still in its box (Alt+S, or Enter): the folder and file are proposed
  // from it as leaving the box proposes them.
  edtCompanyExit();
  edtDatabaseExit();
  // A database named without a folder (or with a relative one) on this computer lies in the data
  // folder, never where the program happened to be started.
  if (!edtDatabase->text().trimmed().isEmpty())
    edtDatabase->setText(DatabaseFileInDataPath(DataPath(), edtDatabase->text()));
  // Read from the name box, which SetEntry disables for a listed school.
  const bool isNew = edtCompany->isEnabled();
  // The data folder proposed on the default drive is made now, for the school's group, and
  // removed again when the school is not saved.
  const QString folder = SplitDataPath(DataPath()).Folder;
  bool madeFolder = false;
  // Only the program's own proposal is made here, and only when it is missing. A folder that was
  // there before thus never sets madeFolder and is not removed after a failed save.
  if (isNew && !proposedFolder_.isEmpty() && folder == proposedFolder_ && !QFileInfo(folder).isDir() &&
      !edtCompany->text().trimmed().isEmpty()) {
    if (QString why; !MakeSharedFolder(folder, &why)) {
      ShowError(CreateFolderError(folder, why));
      btnDataPath->setFocus();
      return;
    }
    madeFolder = true;
  }
  const TNewCompanyResult r = SaveCompanyEntry(edtCompany->text(), DataPath(), edtDatabase->text(), isNew, SetDefault);
  // rmdir removes an empty folder only, so anything put there meanwhile is kept.
  if (madeFolder && !r.Saved()) QDir().rmdir(folder);
  // The user has just said No to adding the existing school, so the box gets the focus without a
  // message.
  if (r.Declined) {
    edtDatabase->setFocus();
    return;
  }
  if (!r.Error.isEmpty()) {
    ShowError(r.Error);
    (r.Field == 1 ? edtCompany : r.Field == 2 ? static_cast<QLineEdit*>(edtDataPath) : edtDatabase)->setFocus();
    return;
  }
  accept();
}

// The three texts go in and come out, and they are changed only when the dialog was accepted. With
// a name and edit true a listed school is edited; with a name and edit false a new one is shown
// with these entries filled in; an empty name gives an empty dialog.
bool ShowNewCompanyDlg(bool setDefault, QString& name, QString& databasePath, QString& dataPath,
                       const std::function<void(TfrmComNew*)>& onInit, bool edit) {
  TfrmComNew dlg;
  dlg.SetDefault = setDefault;
  if (!name.isEmpty() && edit) dlg.SetEntry(name, {dataPath, databasePath});
  if (onInit) onInit(&dlg);
  // Fill comes after onInit, so the entries handed back from a failed round win over what onInit
  // may put into the boxes.
  if (!name.isEmpty() && !edit) dlg.Fill(name, {dataPath, databasePath});
  TranslateForm(&dlg);
  if (dlg.exec() != QDialog::Accepted) return false;
  name = dlg.edtCompany->text().trimmed();
  databasePath = dlg.edtDatabase->text().trimmed();
  // The data path comes back with server and port joined in, in the form the list stores.
  dataPath = dlg.DataPath();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Open

TfrmComOpen::TfrmComOpen(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmComOpen"));
  setWindowTitle(QStringLiteral("Open Company"));
  // The name is set again only by Ok, so after a cancel no school counts as open.
  if (SysMem) SysMem->CompanyName.clear();
  lstCompany = new QListWidget(this);
  lstCompany->setObjectName(QStringLiteral("lstCompany"));
  lstCompany->setSortingEnabled(true);
  lstCompany->setContextMenuPolicy(Qt::ActionsContextMenu);
  edtPath = new QLineEdit(this);
  edtPath->setObjectName(QStringLiteral("edtPath"));
  edtPath->setReadOnly(true);
  chkTogalStartup = new QCheckBox(QStringLiteral("Do not show this screen on startup"), this);
  chkTogalStartup->setObjectName(QStringLiteral("chkTogalStartup"));
  btnOk = new QPushButton(QStringLiteral("&Ok"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setAutoDefault(false);

  // One action serves three ways in: the list's context menu, its key and the side button made
  // below. The key works only while the focus is in the list.
  auto makeAction = [this](const char* name, const QString& text, const QKeySequence& key, void (TfrmComOpen::*fn)()) {
    auto* a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(a, &QAction::triggered, this, fn);
    lstCompany->addAction(a);
    return a;
  };
  auto* actNew = makeAction("mniNew", QStringLiteral("Create New"), QKeySequence(Qt::Key_Insert), &TfrmComOpen::CreateNew);
  auto* actChg = makeAction("mniChange", QStringLiteral("Change Path"), QKeySequence(Qt::Key_F2), &TfrmComOpen::ChangePath);
  auto* actDel = makeAction("mniRemove", QStringLiteral("Remove"), QKeySequence(Qt::CTRL | Qt::Key_Delete), &TfrmComOpen::Remove);

  auto* side = new QVBoxLayout;
  for (QAction* a : {actNew, actChg, actDel}) {
    auto* b = new QPushButton(a->text(), this);
    b->setAutoDefault(false);
    // The button triggers the action instead of calling the method, so both take the same path.
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    side->addWidget(b);
  }
  side->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(lstCompany, 1);
  top->addLayout(side);
  auto* buttons = qv::widgets::ButtonRow({btnOk, btnCancel}, {chkTogalStartup});
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(top, 1);
  lay->addWidget(edtPath);
  lay->addLayout(buttons);
  resize(520, 340);

  // Connected before LoadList runs, so the first row it selects already shows its path.
  connect(lstCompany, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    edtPath->setText(item ? item->data(Qt::UserRole).toString() : QString());
  });
  connect(lstCompany, &QListWidget::itemDoubleClicked, this, [this] { btnOkClick(true); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(true); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  LoadList();
}

// Fills the rows from the ini file; each keeps its unparsed value as item data, which ChangePath
// parses and Remove writes back. Entries with an empty value are not shown.
void TfrmComOpen::LoadList() {
  qv::settings::IniFile ini;
  chkTogalStartup->setChecked(!ini.ReadBool(kDefault, kShowStartup, false));
  lstCompany->clear();
  for (const QString& key : ini.ReadSection(kList)) {
    const QString value = ini.ReadString(kList, key);
    if (value.isEmpty()) continue;
    auto* item = new QListWidgetItem(key, lstCompany);
    item->setData(Qt::UserRole, value);
  }
  // With a row selected from the start, Ok has something to open unless the list is empty.
  if (lstCompany->count()) lstCompany->setCurrentRow(0);
}

void TfrmComOpen::CreateNew() {
  QString name, db, data;
  // The list sorts itself, so the new row may land anywhere. The names from before are kept to
  // find it afterwards as the one that was not there.
  QSet<QString> before;
  for (int i = 0; i < lstCompany->count(); ++i) before.insert(lstCompany->item(i)->text());
  // The dialog has already written the school to the ini file; what follows brings the visible
  // list into line.
  if (!ShowNewCompanyDlg(false, name, db, data, OnInitNew)) return;
  auto* item = new QListWidgetItem(name, lstCompany);
  item->setData(Qt::UserRole, data + u';' + db);
  for (int i = 0; i < lstCompany->count(); ++i)
    if (!before.contains(lstCompany->item(i)->text())) {
      lstCompany->setCurrentRow(i);
      break;
    }
}

void TfrmComOpen::ChangePath() {
  QListWidgetItem* item = lstCompany->currentItem();
  if (!item) return;
  QString name = item->text();
  const TCompanyEntry e = TCompanyEntry::Parse(item->data(Qt::UserRole).toString());
  QString db = e.DatabasePath, data = e.DataPath;
  if (!ShowNewCompanyDlg(false, name, db, data, OnInitNew)) return;
  item->setData(Qt::UserRole, data + u';' + db);
  // Changing an item's data does not change the current item, so the path box has to be set by
  // hand.
  edtPath->setText(item->data(Qt::UserRole).toString());
}

// Takes the school off this workstation's list and drops its creation mark; the database file is
// not touched.
void TfrmComOpen::Remove() {
  const int row = lstCompany->currentRow();
  if (row < 0 || !AskYesNo(QStringLiteral("Remove This Company ?"))) return;
  const QString removed = lstCompany->item(row)->text();
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete lstCompany->takeItem(row);
  qv::settings::IniFile ini;
  ini.DeleteKey(kPendingNew, removed);
  // The section is erased and written anew from the rows that are left, so the list on the screen
  // decides what remains.
  ini.EraseSection(kList);
  for (int i = 0; i < lstCompany->count(); ++i)
    ini.WriteString(kList, lstCompany->item(i)->text(), lstCompany->item(i)->data(Qt::UserRole).toString());
  // Selects the row that moved up, or the last one: removing row 2 of three leaves two rows, and
  // min(2, 1) selects row 1.
  if (lstCompany->count()) lstCompany->setCurrentRow(std::min(row, lstCompany->count() - 1));
}

// Sets the chosen name for DoOpen and stores it as the default; restoreDefault may put the
// remembered one back later. Ok on an empty list counts as a cancel. With close false the choice
// is made and the dialog stays open.
void TfrmComOpen::btnOkClick(bool close) {
  QListWidgetItem* item = lstCompany->currentItem();
  if (!item) {
    done(QDialog::Rejected);
    return;
  }
  if (SysMem) SysMem->CompanyName = item->text();
  {
    qv::settings::IniFile ini;
    ini.WriteString(kDefault, kCompanyName, item->text());
  }
  if (close) done(QDialog::Accepted);
}

// Ok, Cancel and Esc all end here, so the startup tick is saved after a cancel too.
void TfrmComOpen::done(int r) {
  // A box hidden on purpose was not offered, so its state must not be stored. isHidden() tells
  // this apart from a box that is merely not on the screen because its window is not.
  if (!chkTogalStartup->isHidden()) {
    qv::settings::IniFile ini;
    ini.WriteBool(kDefault, kShowStartup, !chkTogalStartup->isChecked());
  }
  QDialog::done(r);
}

bool ShowOpenCompanyDlg(bool showStartupBox, const std::function<void(TfrmComNew*)>& onInitNew,
                        const std::function<void(TfrmComOpen*)>& onInitOpen) {
  TfrmComOpen dlg;
  // Set before the question below, as CreateNew passes this handler on to the New dialog.
  dlg.OnInitNew = onInitNew;
  dlg.chkTogalStartup->setVisible(showStartupBox);
  if (!showStartupBox) dlg.chkTogalStartup->hide();
  // An empty list offers to make a school first; after No the list still opens, where Create New
  // can be used.
  if (dlg.lstCompany->count() == 0 &&
      MessageDlg(TMsgKind::Information, QStringLiteral("No Company Defined !, Create New One ?"),
                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
    dlg.CreateNew();
  if (onInitOpen) onInitOpen(&dlg);
  TranslateForm(&dlg);
  return dlg.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------------------------------------
// Set Path

TfrmSetPath::TfrmSetPath(const QString& start, const QString& proposedName, QWidget* parent)
    : QDialog(parent), proposed_(proposedName), savedCwd_(QDir::currentPath()) {
  setObjectName(QStringLiteral("frmSetPath"));
  setWindowTitle(QStringLiteral("Set Path"));
  model_ = new QFileSystemModel(this);
  // Folders only, without "." and "..", since a folder is all that is chosen here.
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  model_->setRootPath(QDir::rootPath());
  tvFolders = new QTreeView(this);
  tvFolders->setObjectName(QStringLiteral("tvFolders"));
  tvFolders->setModel(model_);
  for (int c = 1; c < model_->columnCount(); ++c) tvFolders->hideColumn(c);
  tvFolders->header()->hide();
  tvFolders->setContextMenuPolicy(Qt::ActionsContextMenu);
  lblPath = new QLabel(this);
  lblPath->setObjectName(QStringLiteral("lblPath"));
  auto* actNew = new QAction(QStringLiteral("New"), this);
  actNew->setShortcut(QKeySequence(Qt::Key_Insert));
  auto* actDel = new QAction(QStringLiteral("Remove"), this);
  actDel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  tvFolders->addAction(actNew);
  tvFolders->addAction(actDel);
  connect(actNew, &QAction::triggered, this, &TfrmSetPath::NewPath);
  connect(actDel, &QAction::triggered, this, &TfrmSetPath::RemovePath);
  auto* btnNew = new QPushButton(QStringLiteral("New &Path"), this);
  btnNew->setObjectName(QStringLiteral("btnNewPath"));
  btnNew->setAutoDefault(false);
  connect(btnNew, &QPushButton::clicked, this, &TfrmSetPath::NewPath);
  auto* btnOk = new QPushButton(QStringLiteral("Ok"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  auto* btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setAutoDefault(false);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = qv::widgets::ButtonRow({btnOk, btnCancel}, {btnNew});
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(lblPath);
  lay->addWidget(tvFolders, 1);
  lay->addLayout(buttons);
  resize(460, 420);
  connect(tvFolders->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { lblPath->setText(Folder()); });
  // A start folder that is missing gives way to its nearest existing parent: for "/data/new/x",
  // when only "/data" exists, the tree opens on "/data".
  QString dir = start.isEmpty() ? QDir::homePath() : start;
  while (!dir.isEmpty() && !QFileInfo(dir).isDir()) dir = QFileInfo(dir).path();
  const QModelIndex idx = model_->index(dir);
  tvFolders->setCurrentIndex(idx);
  tvFolders->scrollTo(idx);
  // Set by hand as well, because Folder() falls back on this text when the tree has no valid
  // current row.
  lblPath->setText(dir);
  // The folders are read in the background: show the chosen one once its parent is listed.
  connect(model_, &QFileSystemModel::directoryLoaded, this, [this] { tvFolders->scrollTo(tvFolders->currentIndex()); });
}

// Puts back the working directory noted in the constructor, however the dialog was left.
TfrmSetPath::~TfrmSetPath() { QDir::setCurrent(savedCwd_); }

// The label is the fallback for a folder the tree has no row for.
QString TfrmSetPath::Folder() const {
  const QModelIndex idx = tvFolders->currentIndex();
  return idx.isValid() ? model_->filePath(idx) : lblPath->text();
}

// Asks for a path, makes the folder and accepts the whole dialog with it. After an error the loop
// asks again with what was typed, so it can be mended; Cancel returns to the tree.
void TfrmSetPath::NewPath() {
  QString answer = QDir(Folder()).filePath(proposed_);
  for (;;) {
    QInputDialog ask(this);
    ask.setWindowTitle(QStringLiteral("New Path"));
    ask.setLabelText(QStringLiteral("Enter New Path"));
    ask.setTextValue(answer);
    ask.resize(480, ask.sizeHint().height());
    TranslateForm(&ask);
    if (ask.exec() != QDialog::Accepted) return;
    answer = ask.textValue();
    // The new folder's own name may not hold a "." (the folders above it may).
    const QString cleaned = QDir::cleanPath(answer.trimmed());
    // "/data/v1.2/new" passes, while "/data/new.1" is refused. The path is cleaned first, so a
    // closing slash does not hide the last name.
    if (QFileInfo(cleaned).fileName().contains(u'.')) {
      ShowError(QStringLiteral("Invalid path, path cannot contain \".\" !"));
      continue;
    }
    if (QString why; !MakeSharedFolder(cleaned, &why)) {
      ShowError(CreateFolderError(cleaned, why));
      continue;
    }
    // Looked up only now, since the model can have a row for the folder only once it exists.
    const QModelIndex idx = model_->index(cleaned);
    tvFolders->setCurrentIndex(idx);
    tvFolders->scrollTo(idx);
    lblPath->setText(cleaned);
    // The new folder is the one chosen: its Ok is the choice's.
    accept();
    return;
  }
}

void TfrmSetPath::RemovePath() {
  const QString folder = Folder();
  if (folder.isEmpty() || !AskYesNo(QStringLiteral("Remove Directory ") + folder + QStringLiteral(" ?"))) return;
  // rmdir takes just an empty folder, so files inside are never deleted by this.
  if (!QDir().rmdir(folder))
    ShowError(QStringLiteral("Unable To Remove Directory ") + folder +
              QStringLiteral(" ! It is not empty or is currently open."));
}

// ---------------------------------------------------------------------------------------------
// School profile

namespace {
// Describes one box of the profile: its column in Company, its label, its longest text, and
// whether it takes capitals only or hides what is typed. An empty label continues the row above,
// as with the second and third address lines.
struct ProfileField {
  const char* Column;
  const char* Label;
  int Size;
  bool Upper;
  bool Masked;
};
// A box is matched to its column by position, so the order here is also the order in edits_. NAME
// must stay first: load and post use edits_[0] as the school's name.
constexpr ProfileField kProfile[] = {
    {"NAME", "Name", 70, false, false},          {"CNAME", "Chinese Name", 30, false, false},
    {"ADDRESS1", "Address", 35, false, false},   {"ADDRESS2", "", 35, false, false},
    {"ADDRESS3", "", 35, false, false},          {"POSCOD", "Postcode", 6, false, false},
    {"DISTRICT", "District", 35, false, false},  {"STATE", "State", 35, false, false},
    {"TEL", "Tel", 30, false, false},            {"FAX", "Fax", 15, false, false},
    {"STAGE", "Stage", 10, false, false},        {"ROC_NO", "Code", 10, true, false},
    {"PPD", "PPD", 35, false, false},            {"BANK", "Bank", 35, false, false},
    {"BANKACC", "Bank Account", 15, false, false}, {"USERID", "User ID", 8, false, false},
    {"PASSWD", "Password", 8, false, true},
};

// Edits the Company row: load fills the boxes, typing sets modified_, and post writes all columns
// in one go. Save closes the dialog only after post has succeeded.
class TfrmSchPro : public QDialog {
 public:
  explicit TfrmSchPro(DbConnection& db) : db_(db) {
    setObjectName(QStringLiteral("frmSchPro"));
    setWindowTitle(QStringLiteral("School Profile"));
    auto* form = new QFormLayout;
    for (const ProfileField& f : kProfile) {
      auto* e = new QLineEdit(this);
      e->setObjectName(QStringLiteral("edt") + QLatin1String(f.Column));
      e->setMaxLength(f.Size);
      // As wide as what it holds (up to 40 characters), so a whole address line shows.
      e->setMinimumWidth(e->fontMetrics().averageCharWidth() * std::min(f.Size, 40) + 16);
      if (f.Upper) e->setValidator(new qv::widgets::UpperCaseValidator(e));
      if (f.Masked) e->setEchoMode(QLineEdit::Password);
      form->addRow(QLatin1String(f.Label), e);
      edits_ << e;
      // textEdited fires for typing but not for setText, so filling the boxes in load does not
      // count as a change.
      connect(e, &QLineEdit::textEdited, this, [this] { modified_ = true; });
    }
    auto* save = new QPushButton(QStringLiteral("&Save"), this);
    save->setObjectName(QStringLiteral("btnSave"));
    save->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, [this] {
      if (post()) accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = qv::widgets::ButtonRow({save, close});
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    load();
  }

  // Close and Esc come through here. Yes saves and then closes, but a failed save keeps the dialog
  // open; No closes and drops the changes.
  void reject() override {
    if (modified_ && AskYesNo(QStringLiteral("Save Changes ?")) && !post()) return;
    QDialog::reject();
  }

 private:
  void load() {
    QSqlQuery q = db_.Execute(QStringLiteral("SELECT * FROM Company"));
    exists_ = q.next();
    for (int i = 0; i < edits_.size(); ++i) {
      const QString col = QLatin1String(kProfile[i].Column);
      edits_[i]->setText(exists_ ? q.value(q.record().indexOf(col)).toString().trimmed() : QString());
    }
    if (!exists_) {
      // A database without a Company row starts from the name the school has in the list.
      edits_[0]->setText(SysMem ? SysMem->CompanyName : QString());
      modified_ = true;  // the new row exists only until it is saved or dropped
    }
  }
  bool post() {
    if (edits_[0]->text().trimmed().isEmpty()) {
      ShowError(QStringLiteral("Name Cannot Be Blank !"));
      edits_[0]->setFocus();
      return false;
    }
    QStringList cols;
    QVariantList values;
    for (int i = 0; i < edits_.size(); ++i) {
      cols << QLatin1String(kProfile[i].Column);
      values << edits_[i]->text();
    }
    return qv::widgets::Guarded([&] {
      UpsertSingleRow(db_, QStringLiteral("Company"), cols, values);
      // The flags change only after the write: if it throws, these lines are skipped and the
      // changes still count as not saved.
      exists_ = true;
      modified_ = false;
    });
  }

  DbConnection& db_;
  QList<QLineEdit*> edits_;
  bool exists_ = false;
  bool modified_ = false;
};
}  // namespace

// Copies the Company row into SysMem for the rest of the program. The info starts out empty and is
// stored in any case, so without a row, or after a database error, the previous values are
// replaced by empty ones.
void ReloadCompanyInfo(DbConnection& db) {
  if (!SysMem) return;
  TCompanyInfo info;
  try {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT * FROM Company"));
    if (q.next()) {
      auto get = [&](const char* name) {
        // A column the table does not have gives an empty text instead of an error, so one missing
        // field does not cost the others.
        const int i = q.record().indexOf(QLatin1String(name));
        return i < 0 ? QString() : q.value(i).toString().trimmed();
      };
      // The values are matched to the fields of TCompanyInfo by position, so this order must
      // follow the order of its members.
      info = {get("NAME"), get("CNAME"), get("ADDRESS1"), get("ADDRESS2"), get("ADDRESS3"), get("ADDRESS4"),
              get("POSCOD"), get("STATE"), get("TEL"), get("TEL2"), get("FAX"), get("ROC_NO"), get("WEBSITE"),
              get("EMAIL")};
    }
  } catch (const EQuorvelError&) {
  }
  SysMem->CompanyInfo = info;
}

// The dialog has no parent, so the caller owns it and has to delete it.
QDialog* NewSchoolProfile(DbConnection& db) { return new TfrmSchPro(db); }

void ShowSchoolProfile(DbConnection& db) {
  {
    TfrmSchPro dlg(db);
    TranslateForm(&dlg);
    dlg.exec();
  }
  // Done after a cancel too; it then merely reads the same row again.
  ReloadCompanyInfo(db);
}
