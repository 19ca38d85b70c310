#pragma once
// TfrmEdtRnk, "Edit Student Ranking" (form name "frmEdtRnk"), opened modally from the Edit button
// of "Process Student Ranking" and working on that window's TdmRank (on a data module of its own
// when opened alone): one ranking table at a time (Type: "Penggal 1", "Penggal 2", "Tahunan",
// "Ujian 1" .. "Ujian 6"), the rows of one class in seat order, in which only the class and
// standard positions are edited; each posted row is written at once. Another type keeps the
// chosen class; with none chosen the class the main module's class table stands on is taken.
// Closing leaves the tables unfiltered and closed.
#include "framework/RecordFrm.h"

class QComboBox;
class TdmMain;
class TdmRank;
namespace qv::widgets {
class DBGrid;
}

class TfrmEdtRnk : public TfrmRecord {
  Q_OBJECT
 public:
  explicit TfrmEdtRnk(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmEdtRnk() override;

  TdmRank* DataModule() const { return dm_; }
  int CurrentTable() const;

  QComboBox* cboFields;
  QComboBox* cboClass;
  qv::widgets::DBGrid* grdDetail;

 public Q_SLOTS:
  void cboFieldsChange();
  void cboClassChange();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  TdmMain& main_;
  TdmRank* dm_;
};
