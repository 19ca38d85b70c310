#pragma once
// TLookupCombo: the lookup code edit in its drop-down form. It is the same control as
// TLookupComboDlg (one lookup control serves every module) with these differences: before it
// drops down, the lookup dataset is re-read (RefreshLookupTable, on by default), keeping the
// edit's text and the dataset's position, and OnBeforeDropDown runs; a code chosen from the list
// counts as checked only when its row is found; an unbound edit emptied while a row is held gets
// the row's code back.
#include "LookCboDlg.h"

class TLookupCombo : public TLookupComboDlg {
  Q_OBJECT
 public:
  explicit TLookupCombo(QWidget* parent = nullptr);

  bool UseTFields = false;
  bool RefreshLookupTable = true;
  std::function<void()> OnBeforeDropDown;

  // Closes and re-opens the lookup dataset, keeping its position.
  void ReopenLookupTable();

 protected:
  void BeforeDropDown() override;
};
