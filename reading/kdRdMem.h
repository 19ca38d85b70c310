#pragma once
// TfrmRdMem, "Reader Member Processing" (form name "frmRdMem"): a mentor teacher's reader
// sessions of a date and an activity (TdmRdMem): per reader the marks per session ("Listener")
// and the sessions attended ("Session#"). "Re-Generate" lists the teacher's readers who have no
// row yet: a new document ticks it on entering the grid; on a stored one the user ticks it while
// browsing, before Edit. Readers may also be typed by hand.
#include "reading/kdMentor.h"

class TdmRdMem;

class TfrmRdMem : public TfrmTeacherDoc {
  Q_OBJECT
 public:
  explicit TfrmRdMem(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmRdMem() override;

  TdmRdMem* dm = nullptr;
  TLookupCombo* cboSubject = nullptr;

  void SetupDetailGrid() override;

 protected:
  void CreateDataModule() override;
};
