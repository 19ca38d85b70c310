#pragma once
// Report layout files: moving layouts between the layout store of a school database and files,
// and the factory layouts.
//
// A layout file ("*.dat", also "RbReport.dat", the file that seeds the store of a new school) is
// UTF-8 JSON:
//
//   { "format": "Quorvel report layouts", "version": 1,
//     "layouts": [ { "folder": "User Listing", "name": "*User Listing",
//                    "modified": "2026-12-13T19:00:00", "layout": { ...the engine's layout... } },
//                  ... ] }
//
// "folder" is the name of the layout's folder (the report window's caption), "name" the layout's
// name in it (a leading "*" marks a factory layout), "layout" the layout in the report engine's
// JSON format. A bare array of such entries is read as well. Every entry is checked when the file
// is read; a bad file is refused as a whole with a message and changes nothing. Layout files never
// carry a store's identifiers: a layout is known by folder and name only.
//
// The factory layouts ship inside the program (reports/*.json, compiled in as resources, in the
// same format); an "RbReport.dat" in the school's data folder or the configuration folder adds to
// them and replaces factory layouts of the same folder and name.
#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QVector>
#include <optional>

#include "RbStore.h"

class DbConnection;
class QTableWidget;
class QTabWidget;
class QCheckBox;
class QPushButton;

struct TRbLayoutEntry {
  QString Folder;
  QString Name;
  QDateTime Modified;
  QByteArray Template;  // the engine's layout JSON
};


// Reads a layout file; nullopt with *error when it cannot be read or an entry is bad.
std::optional<QVector<TRbLayoutEntry>> ReadLayoutFile(const QString& fileName, QString* error = nullptr);
std::optional<QVector<TRbLayoutEntry>> ParseLayoutFile(const QByteArray& data, QString* error = nullptr);
QByteArray LayoutFileBytes(const QVector<TRbLayoutEntry>& entries);
bool WriteLayoutFile(const QString& fileName, const QVector<TRbLayoutEntry>& entries, QString* error = nullptr);

// The layouts of the store with these ITEM_IDs, each with its folder's name.
QVector<TRbLayoutEntry> ExportLayouts(DbConnection& db, const QList<int>& itemIds);

// Writes entries into the store, in one transaction. A folder missing (name compared without
// regard to case) is created; a layout of the same folder and name (without regard to case) is
// replaced only with overwrite, otherwise left as it is; a new layout gets a new identifier from
// the database, and a replaced one keeps its own. Answers the number of layouts written; a
// database error rolls everything back and is thrown (EDatabaseError).
struct TRbImportResult {
  int Added = 0;
  int Replaced = 0;
  int Skipped = 0;
};
TRbImportResult ImportLayouts(DbConnection& db, const QVector<TRbLayoutEntry>& entries, bool overwrite);

// The factory layouts: the compiled-in ones, then those of "RbReport.dat" (data folder, else the
// configuration folder) replacing or adding. Only names beginning with "*" are taken from the
// file. A bad file is reported through *error and left out.
QVector<TRbLayoutEntry> FactoryLayouts(const QString& dataFolder = {}, QString* error = nullptr);
// The compiled-in factory layouts alone.
QVector<TRbLayoutEntry> BuiltInFactoryLayouts();

// Seeds the store of a new school: every layout of "RbReport.dat" and every compiled-in factory
// layout, added (nothing replaced), and notes which were stored from a factory text (below).
// Installed as the school opener's template importer by InitReportEngine (RbFuncReg.h).
void SeedReportLayouts(DbConnection& db, const QString& fileName);

// ----- a school's factory layouts and newer programs
//
// Table RB_Factory keeps, for each stored layout written from a compiled-in factory text, the hash
// of that text (RbTemplateHash). A stored layout whose text still has the hash was not edited by
// the school. Layouts stored by a program that kept no hashes are matched with the factory texts
// of the earlier versions of the program: ":/factory-history/FactoryHistory.txt" lists, per folder and
// name, the hash of each earlier factory text as this engine reads and writes it
// (RbCanonicalHash); scripts/factory-history.sh makes it from the history of reports/. A layout
// that matches neither is the school's own and is kept.

// The hash of a layout text (SHA-256 of its bytes, hex).
QString RbTemplateHash(const QByteArray& templ);
// The hash of a layout text as this engine reads and writes it ("" when it cannot read it).
QString RbCanonicalHash(const QByteArray& templ);
// Notes in RB_Factory every stored layout that holds exactly the text of one of the factory
// entries. Every writer of factory texts calls it (seeding, Update Default, Load Default).
void RbNoteFactoryLayouts(DbConnection& db, const QVector<TRbLayoutEntry>& factory);
// The stamp of this program's set of compiled-in factory layouts (computed once per run).
QString RbFactorySetStamp();

struct TRbFactoryUpdate {
  QStringList Updated;  // "folder: name" of each layout brought to this program's factory text
  QStringList Added;    // factory layouts of a known folder that the store lacked
  QStringList Kept;     // factory layouts the school edited: kept as they are
};
// Brings every factory layout of the store that the school did not edit to this program's
// factory text, adds the factory layouts of the store's folders that it lacks, keeps the edited
// ones, and stamps the store with RbFactorySetStamp; all in one transaction.
TRbFactoryUpdate UpdateFactoryLayouts(DbConnection& db);
// What an update did, for the user ("" when it changed nothing and kept nothing).
QString FactoryUpdateMessage(const TRbFactoryUpdate& update);
// The opener's updater (installed by InitReportEngine): when the store's stamp is not this
// program's set of factory layouts (the first open by a newer program), UpdateFactoryLayouts,
// and its message once. An up-to-date store costs one query. When given, `authorize` is asked
// first (the login of a supervisor, who alone rewrites them): false leaves them as they are.
void UpdateReportLayoutsAtOpen(DbConnection& db, const std::function<bool()>& authorize = {});

// The window "Import/Export Report Format".
class TfrmRbRepIO : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmRbRepIO(DbConnection* connection, QWidget* owner = nullptr);

  QTabWidget* PageControl1 = nullptr;
  QTableWidget* grdRepIn = nullptr;   // rows of the loaded file
  QTableWidget* grdRepOut = nullptr;  // layouts of the store
  QCheckBox* chkOverwrite = nullptr;
  QPushButton *btnSelectAll = nullptr, *btnClearAll = nullptr, *btnExecute = nullptr, *btnLoad = nullptr,
              *btnDefault = nullptr, *btnClose = nullptr;

  // Loads a file into the Import page (false after a message).
  bool LoadFile(const QString& fileName);
  void Import();
  // Exports the selected layouts to the file (no dialog).
  bool ExportTo(const QString& fileName);
  void UpdateDefault();
  void RefreshStore();
  const QVector<TRbLayoutEntry>& FileEntries() const { return fileRows_; }

  // What the export's Save As proposes: "RbReport.dat" in the folder report files are saved to
  // (ReportSaveFolder).
  QString ProposedExportFile() const;

  // Replace the file dialogs (tests): answer the file chosen, "" for cancel; the Save As is
  // given the file it proposes.
  std::function<QString()> OpenFileHook;
  std::function<QString(const QString& proposed)> SaveFileHook;

 private:
  void pageChanged();
  void execute();
  void selectAll(bool on);
  QTableWidget* activeGrid() const;
  DbConnection* db_;
  QVector<TRbLayoutEntry> fileRows_;
  QList<int> storeIds_;
  QString loadedFile_;
};

// Opens the window modally on the connection (the menu's "Import/Export Format").
void ShowReportFormatIO(DbConnection* connection);

// Writes the factory layouts of the folder into the store: a layout of the same name (without
// regard to case) takes the factory template, a missing one is added; nothing is deleted and
// layouts whose names do not begin with "*" are never taken. Answers the names added.
QStringList RbLoadDefaultLayouts(DbConnection& db, int folderId, const QString& folderName);
