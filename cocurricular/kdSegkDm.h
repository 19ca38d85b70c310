#pragma once
// TdmSegk: the SEGAK fitness sheet of one class, one year and one semester, a batch-entry
// document (TdmBatchDoc): the header STUSEGK (Class, SmesYear, SmesNo) and one STUSEGKD row per
// current student with the four test scores NTB, TKT, RTS and JKM (0 until entered).
//
// Particulars of the kind:
//   - a new sheet takes the year of the work date and semester 1;
//   - entering the scores (the window's grid entry, RequireHealthRights) and deleting a sheet
//     need the class rights of the kind "HEALTH" (the form or health teacher under the
//     class-level switch); starting an edit asks none;
//   - under the class-level switch (SYSCONFIG.SECUCHK = 1) a user who is neither supervisor nor
//     service user lists only the sheets of the classes he is form or health teacher of.
#include "framework/kvBatchDoc.h"

class TdmMain;

class TdmSegk : public TdmBatchDoc {
  Q_OBJECT
 public:
  explicit TdmSegk(TdmMain& main, QObject* owner = nullptr);
  ~TdmSegk() override;

  // The login's document list and the sheet at its top.
  void OpenDocumentList();
  // "You have no right to add/edit/delete." (ERightsError) when the session may not change the
  // health records of the header's class.
  void RequireHealthRights();

  static constexpr const char* kListSQL =
      "SELECT CLASS,SMESYEAR,SMESNO FROM StuSegk ORDER BY CLASS,SMESYEAR,SMESNO";
  // The form teacher's (:P0) and the health teacher's (:P1) classes.
  static constexpr const char* kTeacherListSQL =
      "SELECT m.CLASS, m.SMESYEAR, m.SMESNO FROM StuSegk m JOIN Class d ON m.Class=d.Code "
      "WHERE ( d.FormTch=:P0 ) OR ( d.HealTch=:P1 ) ORDER BY m.CLASS,m.SMESYEAR,m.SMESNO";

 private:
  static TBatchDocDef Definition();
};
