#pragma once
// TfrmDB, the base of the windows that edit one record at a time.
//
// TfrmDB: a toolbar (Panel1: DBNavigator1 Insert/Delete/Edit/Post/Cancel/Refresh, DBNavigator2
// First/Prior/Next/Last, the buttons sBtnSearch, sBtnPrint, sBtnSetRights, sBtnClose), a page
// control with a Detail page (Panel2, the record's controls) and a List page (grdList, every
// record), fdsMaster over the module's main data source and dlgLookup for Search. A descendant
// builds its controls in its constructor, then calls FormCreate(), which in this order: adds the
// "Set User Rights" window command, runs CreateDataModule, takes DataModule, loads the list
// grid's stored layout, SetEditMode(false, browse), links the form data sources and reads
// Rights. While a row is edited or inserted the Detail page shows, the List tab is hidden and
// Search, Print and the list grid are disabled; inserting enables the key controls (Tag 1) and
// focuses the control with a negative Tag. Closing over unsaved work asks "<caption>: Save
// changes ?" (Yes posts, No cancels, Cancel keeps the window open).
#include <QObject>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <functional>

#include "LookDlg.h"
#include "kvFrm.h"
#include "RecordFrm.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"

class QFrame;
namespace qv::widgets {
class DBGrid;
class DBNavigator;
}  // namespace qv::widgets

// The shared tables' refresh (TdmMain::RefreshDataSets) that a navigator Refresh runs first:
// the main window installs it while it lives and removes it (an empty function) when it goes;
// without one a Refresh re-reads only the window's own datasets.
void SetRefreshDataSetsHandler(std::function<void()> handler);
void RefreshSharedDataSets();

class TfrmDB : public TfrmRecord {
  Q_OBJECT
 public:
  explicit TfrmDB(QWidget* owner = nullptr);
  ~TfrmDB() override;

  QTabWidget* PageControl1;
  QWidget* tsDetail;
  QWidget* tsList;
  QFrame* Panel2;  // the record's controls go here
  qv::widgets::DBGrid* grdList;
  TLookupDialog* dlgLookup;

  QObject* DataModule = nullptr;
  int Rights = 0;

  // The descendant calls this at the end of its constructor.
  virtual void FormCreate();
  DbConnection* Connection() const override;

  // Binds the navigators, the list grid and fdsMaster to the module's main data source.
  void SetMasterSource(DataSource* source);

 public Q_SLOTS:
  void sBtnSearchClick();
  void grdListDblClick();

 protected:
  virtual void CreateDataModule() {}
  virtual void SetEditMode(bool editing, DataSetState state);
  virtual void PageControl1Change() {}
  virtual void DBNavigator1BeforeAction(qv::widgets::NavBtn b);
  virtual void fdsMasterStateChange();

 private:
  bool created_ = false;
};
