#pragma once
// TfrmRead20, "Nilam 2020 Processing" (form name "frmRead20"): the Nilam 2020 reading sheet of a
// class and a week (TdmRead20) on the weekly reading sheet window: the Jauhari counts, non-book
// and digital items, pages, the totals of fiction and non-fiction and the activities, with the
// fourteen default counts a new row takes and the standard's counting unit. The two book totals
// (Tot_Book1, Tot_Book2) turn red on a row where they differ. Print opens the week's listing
// ("repRead20Ls").
#include "reading/kdRead.h"

class TdmRead20;

class TfrmRead20 : public TfrmReadingSheet {
  Q_OBJECT
 public:
  explicit TfrmRead20(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmRead20() override;

  TdmRead20* dm = nullptr;
  QLabel* lblBy = nullptr;

  void SetupDetailGrid() override;
  void cboClassChange();
  void sBtnPrintClick();
  // The text colour of a grid cell: red for Tot_Book1 and Tot_Book2 on a row whose totals
  // differ, else black (invalid for the other columns).
  QColor CellColor(int row, const QString& field) const;

 protected:
  void CreateDataModule() override;
};
