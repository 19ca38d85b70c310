#pragma once
// TfrmDayEdit: the window of the office's day editors (the sign-in log, staff absences, staff
// notes, the visitor log): the TfrmRecord top bar (navigator, Print, Set User Rights, Close)
// with a "Date" picker and the window's own controls, and a grid over the data module's table
// of the day. Changing the date posts a pending row first (a refused post keeps the date) and
// then loads the new day. While a row is edited the grid edits, Print is off and the fixed
// columns are released for a new row; leaving the grid for another control posts the row;
// closing asks to save a pending row.
#include <QDate>
#include <QList>
#include <functional>

#include "framework/RecordFrm.h"
#include "platform/widgets/DBGrid.h"

class DataSource;
class QDateEdit;
class QHBoxLayout;
class TdmMain;

class TfrmDayEdit : public TfrmRecord {
  Q_OBJECT
 public:
  TfrmDayEdit(TdmMain& main, const QString& gridName, QWidget* owner = nullptr);
  ~TfrmDayEdit() override;

  QDateEdit* dtpDate = nullptr;
  qv::widgets::DBGrid* grid = nullptr;
  DataSource* dsDay = nullptr;

  DbConnection* Connection() const override;
  void dtpDateChange();
  // The editor of a date-time column whose date is the day's: a time editor in this format.
  static qv::widgets::DBGrid::CellEditor TimeOfDayEditor(const QString& format);
  // The editor of a teacher column: a lookup over the serving teachers, codes typed in capitals.
  static qv::widgets::DBGrid::CellEditor TeacherEditor(Dataset* teachers);

 protected:
  // Called once by the window when its data module is made: the table of the day, the grid's
  // columns, the fixed columns while browsing, the navigator's buttons, and the Print command (none:
  // Print hidden). Loads the work date.
  void SetupDay(Dataset* table, const QList<qv::widgets::DBGrid::Column>& columns, int fixedCols,
                const QList<qv::widgets::NavBtn>& buttons, std::function<void()> print);
  // Adds a control to the top bar, before the stretch.
  void AddToPanel(QWidget* w);
  // Loads the day into the data module's table.
  virtual void LoadDate(const QDate& day) = 0;
  // The window's own controls follow the editing state.
  virtual void EditModeChanged(bool editing) { Q_UNUSED(editing); }
  QDate ShownDate() const { return shown_; }
  TdmMain& main_;

 private:
  void fdsMasterStateChange();
  void grdExit(QWidget* old, QWidget* now);
  Dataset* table_ = nullptr;
  int fixedCols_ = 0;
  QDate shown_;
  bool posting_ = false;
  bool canPrint_ = false;
};
