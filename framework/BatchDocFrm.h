#pragma once
// TfrmBatchDoc, the window of the batch-entry documents (TdmBatchDoc): the mark sheet, the
// comments, and the attendance, head-count, reading, co-curriculum and growth sheets. On the
// document window TfrmMasterDetail it adds what every such window does the same way:
//
//  - the class list of the header (ClassCodes, over DocumentClassCodes): the open classes, or
//    under the class-level switch only the teacher's own classes;
//  - the entry into the detail grid while the header is inserted or edited: an incomplete key
//    (the module's RequireKey), a refusal of the kind (EntryRefused: a closed test ...) or a key
//    already stored ("Record already exists ! ") sends the focus back to the class control and
//    leaves the rows alone; otherwise, on the first entry for the key (the key panel Panel2 still
//    enabled) the class list is generated when "Re-Generate" is ticked, the key panel is locked,
//    the grid's columns are set up (SetupDetailGrid) and the base appends or edits a row;
//  - "Re-Generate" (chkReGen): ticked by the window on the first entry into a new document's
//    grid; on a stored document the user ticks it before Edit to have the students who joined
//    the class since it was saved added. It can be ticked only while browsing, by a user with the
//    edit right (bit 1), a supervisor or the service user. A kind without the box (HideReGenerate)
//    generates on every first entry, new or stored;
//  - the detail grid's columns as typed values with their fixed-column count (SetDetailColumns);
//  - the progress of posting, unposting and generating in the progress window;
//  - "No Detail Records !" when a stored document without rows is loaded.
//
// A kind builds its controls (with the class control cboClass in Panel2), calls FormCreate at
// the end of its constructor, and from its CreateDataModule makes its module and hands it to
// SetDocument.
#include <QFlags>
#include <QList>
#include <QStringList>
#include <memory>

#include "Session.h"
#include "kvMDFrm.h"
#include "platform/widgets/DBGrid.h"

class DbConnection;
class QCheckBox;
class TdmBatchDoc;
class TdmMain;
class TProgressDlg;
namespace qv::widgets {
class DBComboBox;
}

// The teachers a class is offered to under the class-level switch: its form teacher
// (Class.FormTch, listed first), its subject teachers (ClassD.SubjTch), its health teacher
// (Class.HealTch) and its reading teacher (Class.NlamTch).
enum class TClassTeacher { Form = 1, Subject = 2, Health = 4, Reading = 8 };
Q_DECLARE_FLAGS(TClassTeachers, TClassTeacher)
Q_DECLARE_OPERATORS_FOR_FLAGS(TClassTeachers)

// The classes a document window offers the login: every open class in standard and position
// order; for a user who is neither supervisor nor service user while SYSCONFIG.SECUCHK = 1, the
// classes he is form teacher of (when asked for), each put at the top of the list as it is
// found, then the open classes where he is one of the other teachers asked for, in class order.
QStringList DocumentClassCodes(DbConnection& db, const TSessionInfo& session, TClassTeachers teachers);

class TfrmBatchDoc : public TfrmMasterDetail {
  Q_OBJECT
 public:
  explicit TfrmBatchDoc(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmBatchDoc() override;

  QCheckBox* chkReGen = nullptr;

  // The module of the open document (from SetDocument).
  TdmBatchDoc* Document() const { return doc_; }
  // The classes the header offers (DocumentClassCodes for the window's teacher kinds).
  QStringList ClassCodes() const;

  void FormCreate() override;
  void grdDetailEnter() override;
  // Lays out the detail grid's columns for the document shown (the kind's own columns).
  virtual void SetupDetailGrid() {}

 protected:
  TdmMain& Main() const { return main_; }
  // The teachers who see a class under the class-level switch (default: its form teacher).
  TClassTeachers ClassTeachers = TClassTeacher::Form;
  // The control of the document's class, filled with ClassCodes; a refused entry into the grid
  // returns to it.
  qv::widgets::DBComboBox* cboClass = nullptr;

  // Binds the module's header, detail and document list to the window and shows its progress.
  void SetDocument(TdmBatchDoc* dm);
  // The control a refused entry into the grid returns to: the class control, or the kind's own
  // first key control (a teacher's code).
  virtual QWidget* KeyControl() const;
  // The kind's own refusal of the entry into the grid, after its message (e.g. a closed test).
  virtual bool EntryRefused() { return false; }
  // The kind has no "Re-Generate" box: every first entry into the grid generates.
  void HideReGenerate();
  // Whether the login may tick "Re-Generate": the edit right (bit 1), a supervisor or the
  // service user.
  bool MayReGenerate() const;
  // The detail grid's columns (field, width, title, read-only, picture mask) and how many of
  // them stay fixed.
  void SetDetailColumns(const QList<qv::widgets::DBGrid::Column>& columns, int fixedCols);

  void LoadDocument() override;
  void SetEditMode(bool editing, DataSetState state) override;
  void fdsMasterStateChange() override;
  // After Cancel (the module loads the stored document again) the grid's columns follow it.
  void DBNavigator1Click(qv::widgets::NavBtn b) override;

 private:
  void focusClass();
  // "No Detail Records !" when the document loaded is a stored header without rows (it is shown,
  // and may be regenerated and saved, or deleted).
  void tellNoDetail();

  TdmMain& main_;
  TdmBatchDoc* doc_ = nullptr;
  std::unique_ptr<TProgressDlg> progress_;
  bool alwaysGenerate_ = false;
};
