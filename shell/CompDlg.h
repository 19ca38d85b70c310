#pragma once
// The school database dialogs: TCompDlg decides at start-up which school to open, and opens,
// creates and closes schools for the File menu; TfrmComOpen lists the schools, TfrmComNew adds a
// school or changes its paths, TfrmSetPath chooses or makes a data folder, TfrmSchPro edits the
// school's profile (table Company).
//
// The ini file's [Company List] holds one key per school name; its value is the data path, ";",
// and the database path. A school on a database server names the server explicitly in front of
// its data folder: "host:/folder" or "host/port:/folder" (the folder as this workstation sees
// it); a data path without a server opens the database file through the embedded engine.
#include <QDialog>
#include <QString>
#include <functional>

#include "framework/DBStructureEngine.h"

class DbConnection;
class QListWidget;
class QLineEdit;
class QCheckBox;
class QPushButton;
class QLabel;
class QTreeView;
class QFileSystemModel;
class TfrmComOpen;
class TfrmComNew;

// One [Company List] entry.
struct TCompanyEntry {
  QString DataPath;      // as stored: "/folder", "host:/folder" or "host/port:/folder"
  QString DatabasePath;  // the file as the server (or this computer) sees it
  static TCompanyEntry Parse(const QString& value);  // split at the first ";", a final "\" or "/" dropped
  QString ToString() const { return DataPath + u';' + DatabasePath; }
};
// The data path of a folder on a server (host empty: this computer; port 0: the default).
QString ComposeDataPath(const QString& host, int port, const QString& folder);
void SplitDataPathParts(const QString& dataPath, QString& host, int& port, QString& folder);

class TCompDlg : public QObject {
  Q_OBJECT
 public:
  explicit TCompDlg(QObject* owner = nullptr);

  DbConnection* IB_Connection = nullptr;
  bool SingleCompany = false;
  bool OverwriteDefault = true;

  std::function<void()> OnBeforeStartup, OnBeforeOpen, OnBeforeClose, OnAfterStartup, OnAfterOpen, OnAfterClose;
  std::function<void(TfrmComOpen*)> OnInitOpenCompanyDlg;
  std::function<void(TfrmComNew*)> OnInitNewCompanyDlg;
  // The login of who may bring a school of an earlier version up to date, asked by the open
  // before it rewrites a table (TOpenDbOptions::UpgradeLogin); and what is done when an open
  // fails (that login let go).
  std::function<bool(QString& ownLockFile)> OnUpgradeLogin;
  // The login asked before the school's factory report layouts are rewritten
  // (TOpenDbOptions::LayoutLogin): whether the user may.
  std::function<bool()> OnLayoutLogin;
  std::function<void()> OnOpenFailed;
  // Whether the program is ending (a login refused at the start): a school that did not open
  // then brings back no list.
  std::function<bool()> Ending;

  // The parts a test (or a scripted run) replaces: the two dialogs and the database open. Each
  // answers like the real one (true for OK / an open database).
  std::function<bool(bool showStartupBox)> OpenDialog;
  std::function<bool()> NewDialog;
  std::function<bool(const QString& dataPath, const QString& databasePath)> OpenDatabase;

  TDBTableList TableList;

  bool Execute();
  bool NewCompany();
  bool OpenCompany();
  bool CloseCompany();
  bool DoOpen(bool createNew = false);
  void DoClose(bool closeForms);
  bool ReadShowStartup() const;
  bool IsOpen() const;
  QString RememberedDefault() const { return remembered_; }

 private:
  void restoreDefault();
  QString remembered_;
};

// ---------------------------------------------------------------------------------------------

// A school the program still has to create: its entry was saved by the New dialog (from File >
// New or from the list's Create New) and its database has not been opened yet. Opening such a
// school creates its database when the file is missing (an existing one is looked into, see
// TOpenDbOptions::CreateNew); the first open that succeeds ends it, and a refused database takes
// the school off the list.
bool IsPendingNewCompany(const QString& name);

// The listed school (other than `except`) whose entry names the same database (same server,
// same file), or "".
QString CompanyUsingDatabase(const QString& dataPath, const QString& databasePath, const QString& except = {});
// The database file proposed for a new school in a folder of this computer: the whole school
// name, its letters, digits and "-" kept and each run of anything else made one "_" (at most 60
// characters; "school" when none) + ".fdb", numbered "2", "3" ... past every file that exists and
// every file a listed school names.
QString ProposeDatabaseFile(const QString& folder, const QString& schoolName);
// The data folder a new school is proposed on the default drive: a folder of its own, named by
// the letters and digits of the school's name ("SK Taman Desa" -> "<drive>/SKTamanDesa"), so its
// lock and backup folders go beside it on the drive.
QString ProposeDataFolder(const QString& drive, const QString& schoolName);

// The checks and the write of the New / Edit dialog, without the window: an empty answer when
// saved, else the message (shown by the dialog) and the field it belongs to (1 name, 2 data
// path, 3 database name). A new school on an existing database file of this computer: a school
// of this program is added as it is when the user agrees (JoinSchoolQuestion); Declined: the
// user answered No (nothing written, nothing more to say).
struct TNewCompanyResult {
  QString Error;
  int Field = 0;
  bool Declined = false;
  bool Saved() const { return Error.isEmpty() && !Declined; }
};
TNewCompanyResult SaveCompanyEntry(const QString& name, const QString& dataPath, const QString& databasePath,
                                   bool isNew, bool setDefault);
// The database file of a school on this computer named without a folder ("kedua.fdb") or with a
// relative one: that name in the school's data folder. A full path, and a server's name (a path
// or an alias on the server), are kept as typed.
QString DatabaseFileInDataPath(const QString& dataPath, const QString& databasePath);

class TfrmComNew : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmComNew(QWidget* parent = nullptr);
  QLabel* Label1 = nullptr;
  QLineEdit* edtCompany = nullptr;
  QLineEdit* edtServer = nullptr;  // host of a database server, empty for this computer
  QLineEdit* edtPort = nullptr;
  QLineEdit* edtDataPath = nullptr;
  QPushButton* btnDataPath = nullptr;
  QLineEdit* edtDatabase = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;
  bool SetDefault = false;

  void SetEntry(const QString& name, const TCompanyEntry& entry);  // edit mode
  void Fill(const QString& name, const TCompanyEntry& entry);      // the fields only
  QString DataPath() const;
  void btnDataPathClick();
  // The school's name typed: its data folder on the default drive and its database file proposed.
  void edtCompanyExit();
  void edtDatabaseExit();
  void btnSaveClick();

 private:
  QString proposedFolder_;    // the data folder proposed on the default drive (made at Save)
  QString proposedDatabase_;  // the database file proposed from the school's name
};

class TfrmComOpen : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmComOpen(QWidget* parent = nullptr);
  QListWidget* lstCompany = nullptr;
  QLineEdit* edtPath = nullptr;
  QCheckBox* chkTogalStartup = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  std::function<void(TfrmComNew*)> OnInitNew;

  void LoadList();
  void CreateNew();
  void ChangePath();
  void Remove();
  void btnOkClick(bool close);

 protected:
  void done(int r) override;
};

class TfrmSetPath : public QDialog {
  Q_OBJECT
 public:
  TfrmSetPath(const QString& start, const QString& proposedName, QWidget* parent = nullptr);
  ~TfrmSetPath() override;
  QTreeView* tvFolders = nullptr;
  QLabel* lblPath = nullptr;
  QString Folder() const;
  void NewPath();
  void RemovePath();

 private:
  QFileSystemModel* model_ = nullptr;
  QString proposed_;
  QString savedCwd_;
};

// The New dialog, or with a name given the Edit dialog of that entry (edit false: the New dialog
// showing the entry as typed before). True on Save, with the entry saved.
bool ShowNewCompanyDlg(bool setDefault, QString& name, QString& databasePath, QString& dataPath,
                       const std::function<void(TfrmComNew*)>& onInit, bool edit = true);
bool ShowOpenCompanyDlg(bool showStartupBox, const std::function<void(TfrmComNew*)>& onInitNew,
                        const std::function<void(TfrmComOpen*)>& onInitOpen);

// School Profile: the school's row of table Company; afterwards the profile is read again into
// SysMem.
void ShowSchoolProfile(DbConnection& db);
// Its window, not shown yet.
QDialog* NewSchoolProfile(DbConnection& db);
void ReloadCompanyInfo(DbConnection& db);
