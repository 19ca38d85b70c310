#pragma once
// TfrmTchAbs, "Teacher Absent Processing" (form name "frmTchAbs"): the staff absences of a day
// on TdmTchAbs, for all sessions or one. The reason column offers the reasons by description and
// stores their codes; "Generate" marks absent the teachers of the session shown who have no
// sign-in entry that day, after asking.
#include "attendance/DayEditFrm.h"

class QComboBox;
class QToolButton;
class TdmTchAbs;

class TfrmTchAbs : public TfrmDayEdit {
  Q_OBJECT
 public:
  explicit TfrmTchAbs(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmTchAbs() override;

  TdmTchAbs* dm = nullptr;
  QComboBox* cboSession = nullptr;
  QToolButton* sBtnGen = nullptr;

  void cboSessionChange();
  void sBtnGenClick();

 protected:
  void LoadDate(const QDate& day) override;
  void EditModeChanged(bool editing) override;
};
