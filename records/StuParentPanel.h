#pragma once
// TStuParentPanel: the parent panel ("Parent Detail") of the windows that keep a pupil's family
// (the student window, the intake window): a father, mother or guardian shown, added or
// corrected without leaving the pupil. It lies over the window's page control, hidden until a
// "Details" button opens it; while it shows the rest of the window is disabled. Its fields are the
// parent fields every parent window shows (TParentFields); while the pupil is only browsed it
// shows the stored parent. Closing it over an edited pupil asks "Save Changes ?" and gives a new
// parent's IC to the pupil's empty father, mother or guardian IC the panel was opened for.
//
//   panel_ = std::make_unique<TStuParentPanel>(this, PageControl1);   // in the constructor
//   ...                                                               // in CreateDataModule:
//   BindFields(this, dm->dsStu, {{"parent", dm->dsParent}});
//   panel_->Setup(main, {dm->tblStu, dm->tblParent, dm->dsParent, dm->dsStuList, {cboFather, ...}, ...});
#include <QList>
#include <QObject>
#include <functional>
#include <memory>

#include "platform/data/Dataset.h"

class DataSource;
class QGroupBox;
class QPushButton;
class QTabWidget;
class TdmMain;
class TFormDataSource;
class TLookupComboDlg;
class TParentFields;
class TPhotoBox;
namespace qv::widgets {
class DBGrid;
}

class TStuParentPanel : public QObject {
  Q_OBJECT
 public:
  // Builds the panel as a child of `window` (object names gbParent, pcParent, imgPrt, grdStu,
  // bBtnClose), laid over `over`; its fields are bound through the data source name "parent".
  TStuParentPanel(QWidget* window, QWidget* over);
  ~TStuParentPanel() override;

  struct TLinks {
    Dataset* student = nullptr;      // the pupil browsed or edited
    Dataset* parent = nullptr;       // the PARENT rows the panel shows
    DataSource* dsParent = nullptr;
    DataSource* dsStuList = nullptr;  // the parent's students
    QList<TLookupComboDlg*> ics;      // the pupil's father, mother and guardian IC edits
    QList<const char*> icFields;      // their fields
    QList<QWidget*> disabled;         // the window's controls disabled while the panel shows
    QWidget* focusAfter = nullptr;    // focused when the panel closes over an edited pupil
    std::function<bool()> detailShowing;  // whether the pupil's Detail page shows
  };
  // Once the data module exists: the grid, photo, lists and lookups, and the panel's state.
  void Setup(TdmMain& main, const TLinks& links);
  // Stops listening to the data module (before the window deletes it).
  void Detach();

  // "Details" of parent `which` (0 father, 1 mother, 2 guardian): nothing while the pupil is
  // browsed and the IC is empty or unknown; otherwise the panel shows the stored parent, and
  // while the pupil is edited the parent is edited (a stored one) or appended (a new one).
  void Open(int which);
  // The panel's "Close".
  void Close();
  void Show(bool show);
  void ClearFlag() { flag_ = -1; }
  bool IsShown() const;

  QGroupBox* gbParent = nullptr;
  QTabWidget* pcParent = nullptr;
  std::unique_ptr<TParentFields> fields;
  qv::widgets::DBGrid* grdStu = nullptr;  // the parent's students
  TPhotoBox* imgPrt = nullptr;
  QPushButton* bBtnClose = nullptr;

 private:
  void SetState(bool editing, DataSetState state);
  QWidget* window_;
  TLinks links_;
  TFormDataSource* fdsParent_ = nullptr;
  std::function<void()> place_;
  QList<bool> enabledBefore_;  // the disabled controls' states before the panel showed
  int flag_ = -1;
  bool stored_ = false;
};
