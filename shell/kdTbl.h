#pragma once
// TfrmTbl: the grid window of a code table, made from its definition (kdTblDef): the bar with
// the editing navigator (Insert, Delete, Edit, Post, Cancel, Refresh), Print, Set User Rights and
// Close, and the grid `grd` over the table of its own code-table data module (TdmTbl or TdmCcTbl,
// made by the window and freed with it).
//   - The grid's columns, titles, widths and editors come from the definition: code columns take
//     upper-case letters, digits and / - _ \ . (or the column's own mask), check boxes store 1 / 0,
//     lists store their values ("Normal" stores N), times show "hh:mm am/pm". Insert, Ctrl+Delete
//     and typing work in the grid while browsing; Enter moves to the next cell.
//   - Rights come through the window's TNavHotKey: navigator, keys, grid keys and code all obey the
//     user's rights for the window's name (the menu item's name); Print needs the print right.
//   - Key fields are read-only except while a row is inserted (the data module's state change).
//   - Print opens the table listing of the definition's listing table; without one the button is
//     hidden. "Set User Rights" (button, F7 and the context menu) opens the rights of the window.
//   - The table is read when the window opens and re-read whenever it becomes active while
//     browsing; leaving the grid posts a pending row (a refusal keeps the focus in the grid).
//   - The grid's column layout is kept per user in the registry store; the window opens wide
//     enough to show every column of its grids (as the layout left them), within the screen.
// Windows with behaviour of their own derive from it (kdTblNC, kdTblRank, kdTblCoCu, kdTblAchiv,
// kdTblAcara, kdTblTch); kdTblForms registers every window of the definitions.
#include <QList>
#include <QPointer>
#include <QString>

#include "framework/LookDlg.h"
#include "framework/RecordFrm.h"
#include "shell/kdTblDef.h"

class Dataset;
class DbConnection;
class TdmCodeTbl;
class TdmMain;
namespace qv::widgets {
class DBGrid;
}

class TfrmTbl : public TfrmRecord {
  Q_OBJECT
 public:
  // The window of the definition (which has a form name).
  TfrmTbl(TdmMain& main, const TCodeTableDef& def, QWidget* owner = nullptr);
  ~TfrmTbl() override;

  TdmMain& Main() const { return main_; }
  TdmCodeTbl* DataModule() const { return dm_; }
  // The table the navigator and the print button are on, its grid and its dataset.
  const TCodeTableDef& Def() const { return *def_; }
  qv::widgets::DBGrid* Grid() const { return grd_; }
  Dataset* MasterDataSet() const;
  DbConnection* Connection() const override;

 public Q_SLOTS:
  // The print button (F6): the table listing of the definition's listing table.
  virtual void sBtnPrintClick();

 protected:
  // A window over several tables of one module (the teacher tables): the bar and the data module,
  // no grid; the descendant makes its grids (MakeGrid) and chooses the master (SetMaster).
  TfrmTbl(TdmMain& main, TCodeModule module, const QString& formName, const QString& caption, QWidget* owner);
  // The end of a descendant's construction after the multi-table constructor: the stored grid
  // layout, the form data sources linked, the rights read. (The one-table constructor runs it.)
  void FormCreate();
  // A grid over the definition's table with its columns and editors.
  qv::widgets::DBGrid* MakeGrid(const TCodeTableDef& def, QWidget* parent, const QString& name);
  // Puts the navigator, the rights and fdsMaster on the grid's table and opens or re-reads it.
  void SetMaster(const TCodeTableDef& def, qv::widgets::DBGrid* grid);
  // A lookup editor in a grid column: a code edit (upper case, at most maxLength characters)
  // checked against lookupField of the table, with the lookup dialog (caption, columns) on its
  // button; dropDown: the drop-down lookup combo, which re-reads the table before it opens.
  void SetLookupEditor(qv::widgets::DBGrid* grid, const QString& field, Dataset* table, const QString& lookupField,
                       const QString& caption, const QList<TLookupColumn>& columns, int maxLength, bool dropDown);
  // The master dataset's state changed: editing in the grid follows it.
  virtual void fdsMasterStateChange();

  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildBar(const QString& formName, const QString& caption, TCodeModule module);
  // Opens wide enough for every column of the grids (never wider than the screen).
  void fitToGrids();
  void grdExit(qv::widgets::DBGrid* grid);
  TdmMain& main_;
  const TCodeTableDef* def_ = nullptr;
  TdmCodeTbl* dm_ = nullptr;
  qv::widgets::DBGrid* grd_ = nullptr;
  bool posting_ = false;
};
