#pragma once
// The report layout store and its chooser.
//
// Layouts live in the school database: RB_FOLDER holds one folder per report window (NAME = the
// window's caption, PARENT_ID 0, HIDE 1), RB_ITEM one row per layout (ITEM_TYPE 1, NAME, the
// layout's JSON in TEMPLATE, MODIFIED as a day number, ITEM_SIZE, HIDE 1, ITEM_GROUP -1 for what
// the chooser saves). Identifiers come from the database's generators. A layout is found by its
// folder and name; a name beginning with "*" is a factory layout, which only the service user may
// save over.
//
// ChooseReportFormat loads a layout of a folder into a report, with or without the chooser
// "Select Report Format" (New, Edit in the designer, Delete, Load Default, Select).
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "RbUtils.h"

class DbConnection;
class QListWidget;
class QPushButton;
namespace qv::report {
class ReportDesigner;
}

// ----- the store --------------------------------------------------------------------------------
// The folder named exactly Name at the top level, or -1.
int RbFindFolder(DbConnection& db, const QString& name);
// The same, the name compared without regard to case.
int RbFindFolderNoCase(DbConnection& db, const QString& name);
// The folder, created (PARENT_ID 0, HIDE 1) when missing.
int RbFolderFor(DbConnection& db, const QString& name);
// The names of the folder's layouts, ordered by name.
QStringList RbLayoutNames(DbConnection& db, int folderId);
// The ITEM_ID of the folder's layout of that name (exact, or without regard to case), or -1.
int RbFindItem(DbConnection& db, int folderId, const QString& name, bool ignoreCase = false);
QByteArray RbItemTemplate(DbConnection& db, int itemId);
// Stores a layout under a name: the folder's layout of that name (exact) takes the template,
// otherwise a new row is added. MODIFIED becomes now, HIDE 1; itemGroup is written when not 0.
// Answers the ITEM_ID.
int RbStoreLayout(DbConnection& db, int folderId, const QString& name, const QByteArray& templ, int itemGroup = -1);
// Replaces the template of a stored layout (its identifier and name stay).
void RbReplaceTemplate(DbConnection& db, int itemId, const QByteArray& templ);
void RbDeleteItem(DbConnection& db, int itemId);

// Writes the factory layouts of the folder into the store: a layout of the same name (without
// regard to case) takes the factory template, a missing one is added; nothing is deleted and
// layouts whose names do not begin with "*" are never taken. Answers the names added.
QStringList RbLoadDefaultLayouts(DbConnection& db, int folderId, const QString& folderName);

// ----- choosing ---------------------------------------------------------------------------------
// The rights the chooser gives: New with bit 0, Edit with bit 1, Delete with bit 2, Load Default
// when New or Edit is given. A supervisor, the service user, or Rights < 0 get every button.
struct TRbChooserRights {
  bool New = true, Edit = true, Delete = true, Default = true;
};
TRbChooserRights RbChooserRights(int rights, bool supervisor, bool serviceUser);

// Which layout is loaded without the dialog: LayoutName when the folder has it, else the layout
// named like the folder, else the first; "" for an empty folder.
QString RbDefaultLayoutName(const QStringList& names, const QString& folderName, const QString& layoutName);

// Loads a layout of the folder FolderName (created when missing) into Report and answers its
// ITEM_ID, -1 when none was loaded. Without the dialog: an empty folder gives "No report format
// found !" and leaves the report as it was. With the dialog: the chooser is shown; closed other
// than by Select, the layout LayoutName is loaded again.
int ChooseReportFormat(DbConnection* connection, TRbReport& report, const QString& folderName, int rights,
                       bool showDialog, const QString& layoutName, QWidget* parent = nullptr);
int ChooseReportFormatInGroup(DbConnection* connection, TRbReport& report, const QString& folderName, int rights,
                              bool showDialog, const QString& layoutName, int itemGroup, QWidget* parent = nullptr);

// The chooser dialog "Select Report Format".
class TfrmRbRepSel : public QDialog {
  Q_OBJECT
 public:
  TfrmRbRepSel(DbConnection& db, TRbReport& report, int folderId, const QString& folderName, int itemGroup,
               QWidget* parent = nullptr);

  QListWidget* lstReport = nullptr;
  QPushButton *btnNew = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnDefault = nullptr,
              *btnCancel = nullptr, *btnSelect = nullptr;

  void FillList(const QString& select);
  void ApplyRights(const TRbChooserRights& r);
  // Loads the named layout into the report; its ITEM_ID or -1.
  int LoadLayout(const QString& name);
  int ItemId() const { return itemId_; }
  QString SelectedName() const;

  void btnNewClick();
  void btnEditClick();
  void btnDeleteClick();
  void btnDefaultClick();
  void btnSelectClick();
  // The designer's save: refuses a factory name ("*...") unless the user is the service user.
  bool SaveFromDesigner(const qv::report::ReportLayout& layout, QString* error);

  // Runs instead of the designer's own modal loop (tests, scripted runs).
  static std::function<void(qv::report::ReportDesigner&)>& DesignerHook();

 private:
  void runDesigner(const qv::report::ReportLayout& layout);
  DbConnection& db_;
  TRbReport& report_;
  int folderId_;
  QString folderName_;
  int itemGroup_;
  int itemId_ = -1;
};
