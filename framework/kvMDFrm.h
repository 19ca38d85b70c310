#pragma once
// TfrmMasterDetail, the base of the document windows: the header (document key) controls in
// Panel2 and Panel3 above a detail grid, "Add Row" beneath the grid (as Insert on it),
// DBNavigator1 over the header (Insert, Delete, Edit, Post, Cancel, Refresh), DBNavigator2 over
// the list of stored documents (First, Prior, Next, Last), Search, Print, Set User Rights and
// Close buttons, and the grid's popup menu (Add, Edit, Delete, Cancel, Move Up, Move Down).
//
// A descendant builds its controls, then calls FormCreate(), which: adds the "Set User Rights"
// window command, runs CreateDataModule (which calls SetDocumentSources with the module's
// header, detail and document-list data sources), loads the detail grid's stored layout, sets the
// browse mode, links the form data sources and reads Rights.
//
// Behaviour: Edit and Delete reload the document first, so they act on its stored form; Refresh
// refreshes the shared tables, reloads the current document and never runs the navigator's own
// refresh; a posted document refreshes the document list and positions it on the document;
// moving through the list loads each document; entering the detail grid while the header is
// edited appends a first row or edits the current one, leaving it posts a pending row (a new row
// nothing was typed into goes); Tab runs through Panel2, Panel3 (when shown), then the grid.
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>

#include "LookDlg.h"
#include "kvDBFrm.h"
#include "kvFrm.h"
#include "RecordFrm.h"

class QFrame;
class QPushButton;
namespace qv::widgets {
class DBGrid;
class DBNavigator;
}  // namespace qv::widgets

class TfrmMasterDetail : public TfrmRecord {
  Q_OBJECT
 public:
  explicit TfrmMasterDetail(QWidget* owner = nullptr);
  ~TfrmMasterDetail() override;

  QFrame* Panel2;  // the document key controls
  QFrame* Panel3;  // further header controls
  QTabWidget* PageControl1;
  QWidget* tsDetail;
  qv::widgets::DBGrid* grdDetail;
  QPushButton* btnAddRow;  // "Add Row", beneath the grid
  TFormDataSource* fdsDetail;
  TLookupDialog* dlgLookup;
  QMenu* mnuGrid;
  QAction *mniAdd, *mniEdit, *mniDelete, *mniCancel, *mniMoveUp, *mniMoveDown;

  QObject* DataModule = nullptr;
  int DetailFixedCols = 1;
  int Rights = 0;
  bool ListStale = false;
  bool InsertPending = false;

  // The descendant calls this at the end of its constructor.
  virtual void FormCreate();
  DbConnection* Connection() const override;
  // Binds the header, detail and document-list data sources (from CreateDataModule).
  void SetDocumentSources(DataSource* header, DataSource* detail, DataSource* list);
  Dataset* Header() const;
  Dataset* Detail() const;
  Dataset* DocumentList() const;

  void ReloadDocument();

 public Q_SLOTS:
  void sBtnSearchClick();
  virtual void grdDetailEnter();
  virtual void grdDetailExit();
  void mniAddClick();
  void mniEditClick();
  void mniDeleteClick();
  void mniCancelClick();
  void mniMoveRecClick(int direction);

 protected:
  void showEvent(QShowEvent* e) override;
  virtual void CreateDataModule() {}
  virtual void SetEditMode(bool editing, DataSetState state);
  virtual void LoadDocument() {}
  virtual void DBNavigator1BeforeAction(qv::widgets::NavBtn b);
  virtual void DBNavigator1Click(qv::widgets::NavBtn b);
  virtual void DBNavigator2Click(qv::widgets::NavBtn b);
  virtual void fdsMasterStateChange();
  void fdsDetailStateChange();
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void refreshList();
  QPointer<DataSource> listSource_;
  bool created_ = false;
  bool widened_ = false;  // opened wide enough for the detail grid's columns
  bool enteringDetail_ = false;  // the grid's entry handler runs (it may send the focus away)
  bool inGrid_ = false;  // the focus went from the grid to its own cell editor or popup menu
};
