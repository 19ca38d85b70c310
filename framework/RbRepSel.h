#pragma once
// The chooser of report layouts (the store itself is RbStore.h, the factory layouts RbRepIO.h).
//
// ChooseReportFormat loads a layout of a folder into a report, with or without the chooser
// "Select Report Format" (New, Edit in the designer, Delete, Load Default, Select).
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "RbRepIO.h"
#include "RbStore.h"
#include "RbReport.h"

class DbConnection;
class QListWidget;
class QPushButton;
namespace qv::report {
class ReportDesigner;
}

// ----- choosing ---------------------------------------------------------------------------------
// The rights the chooser gives: New with bit 0, Edit with bit 1, Delete with bit 2, Load Default
// when New or Edit is given. A supervisor or the service user gets every button; Rights < 0 none.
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
