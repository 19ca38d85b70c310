#pragma once
// TfrmNilam, "Nilam Processing" (form name "frmNilam"): the NILAM reading sheet of a class and a
// week (TdmNlm): per student the books that earned 10 to 50 marks, the graded bands G1 to G5
// and the activities of the week, on the weekly reading sheet window (TfrmReadingSheet).
#include "reading/kdRead.h"

class TdmNlm;

class TfrmNilam : public TfrmReadingSheet {
  Q_OBJECT
 public:
  explicit TfrmNilam(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmNilam() override;

  TdmNlm* dm = nullptr;

  void SetupDetailGrid() override;

 protected:
  void CreateDataModule() override;
};
