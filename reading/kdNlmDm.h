#pragma once
// TdmNlm: the NILAM reading sheet of one class and one reading week, a batch-entry document on
// READNM rows (Class, YyMmW, ItemNo, StuID, the books that earned 10 to 50 marks R1_10 ..
// R1_50, the graded bands G1 .. G5 and the activities). Key, week, rights and the teacher's
// document list as the Jauhari sheet (TReadingSheet); every generated row starts at 0.
#include "framework/kvBatchDoc.h"

class TdmMain;

class TdmNlm : public TdmBatchDoc {
  Q_OBJECT
 public:
  explicit TdmNlm(TdmMain& main, QObject* owner = nullptr);
  ~TdmNlm() override;

  // The eleven counts of a row.
  static const QStringList& CountFields();
};
