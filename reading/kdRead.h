#pragma once
// TfrmReadingSheet, the window of a weekly reading sheet: the class (the form teacher's and the
// reading teacher's classes first under the class-level switch, then those he teaches in), the
// year, the month (1 to 12), the week (1 to 5: a month holds five weeks when five Thursdays fall
// in it) and the class's description above the grid of the class's students. Entering the grid
// of a new sheet lists the class's current students; entering it after Edit adds those who joined
// since the sheet was saved. Rows come only from the class list (none is added by hand).
//
// TfrmRead, "Jauhari Processing" (form name "frmRead"): the books read in four languages,
// fiction and non-fiction, with the eight default counts a new row takes ("Default Value") and
// the standard's counting unit ("By Page#" or "By Book#").
#include <QList>

#include "framework/BatchDocFrm.h"

class QLabel;
class QSpinBox;
class TdmMain;
class TdmRead;

class TfrmReadingSheet : public TfrmBatchDoc {
  Q_OBJECT
 public:
  TfrmReadingSheet(TdmMain& main, QWidget* owner);
  ~TfrmReadingSheet() override;

  QSpinBox* spnMonth = nullptr;
  QSpinBox* spnWeek = nullptr;

 protected:
  TdmMain& main_;
  // The grid's columns: the four student columns, then the count columns (field, title), each
  // a whole number of one to four digits.
  void SetCountColumns(const QList<QPair<QString, QString>>& counts);
};

class TfrmRead : public TfrmReadingSheet {
  Q_OBJECT
 public:
  explicit TfrmRead(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmRead() override;

  TdmRead* dm = nullptr;
  QLabel* lblBy = nullptr;

  void SetupDetailGrid() override;
  // The counting unit of the class's standard on lblBy.
  void cboClassChange();

 protected:
  void CreateDataModule() override;
};
