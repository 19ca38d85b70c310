#pragma once
// TdmGrow: the height and weight sheet of one class, one year and one semester, a batch-entry
// document (TdmBatchDoc): the header STUGROW (Class, SmesYear, SmesNo) and one STUGROWD row per
// current student with his height (cm) and weight (kg), 0 until entered.
//
// Particulars of the kind:
//   - a new sheet takes the year of the first semester's start (SYSCONFIG.STDATE1) and the
//     semester the computer's date falls in (GrowNewSemester);
//   - choosing the class presets the semester from the standard's first open semester test
//     (GrowSemesterPreset: test 7 gives semester 1, test 8 semester 2);
//   - entering the figures (the window's grid entry, RequireHealthRights), saving and deleting a
//     sheet need the class rights of the kind "HEALTH"; starting an edit asks none;
//   - under the class-level switch a user who is neither supervisor nor service user lists only
//     the sheets of the classes he is form or health teacher of.
#include <QDate>
#include <optional>

#include "framework/kvBatchDoc.h"

class DbConnection;
class TdmMain;

// The semester of a new sheet on the date `today`: 2 on or after the second semester's start,
// 1 on or after the first's, none before (or when the start dates are not set).
std::optional<int> GrowNewSemester(QDate today, QDate stDate1, QDate stDate2);
// The semester of the standard's first open test from 7 on, in test order (TestNo - 6); none
// when no such test is open.
std::optional<int> GrowSemesterPreset(DbConnection& db, const QString& standard);

class TdmGrow : public TdmBatchDoc {
  Q_OBJECT
 public:
  explicit TdmGrow(TdmMain& main, QObject* owner = nullptr);
  ~TdmGrow() override;

  // The login's document list and the sheet at its top.
  void OpenDocumentList();
  // "You have no right to add/edit/delete." (ERightsError) when the session may not change the
  // health records of the header's class.
  void RequireHealthRights();

  static constexpr const char* kListSQL =
      "SELECT CLASS,SMESYEAR,SMESNO FROM StuGrow ORDER BY CLASS,SMESYEAR,SMESNO";
  // The form teacher's (:P0) and the health teacher's (:P1) classes.
  static constexpr const char* kTeacherListSQL =
      "SELECT m.CLASS, m.SMESYEAR, m.SMESNO FROM StuGrow m JOIN Class d ON m.Class=d.Code "
      "WHERE ( d.FormTch=:P0 ) OR ( d.HealTch=:P1 ) ORDER BY m.CLASS,m.SMESYEAR,m.SMESNO";

 private:
  static TBatchDocDef Definition();
};
