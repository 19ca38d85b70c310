#pragma once
// TfrmEdtCoC, "Edit Co-Curriculum Grade" (form name "frmEdtCoC", Processing > Co-Curriculum >
// Grade): the talent flag and the grade of the current members of one co-curricular group (in
// any of their three slots), by class and seat. The group's kind decides the student columns:
// a uniformed unit ("U") UnifTal/UnifInt, a club or society ("C") SociTal/SociInt, any other
// kind (a sport) SporTal/SporInt. A grade is A to E or empty.
#include "records/StuFieldEdit.h"

class TLookupCombo;

class TfrmEdtCoC : public TfrmStuFieldEdit {
  Q_OBJECT
 public:
  explicit TfrmEdtCoC(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmEdtCoC() override;

  TLookupCombo* cboExC1;

  // The talent and grade columns of a group kind.
  static QPair<QString, QString> KindColumns(const QString& exType);

 protected:
  bool GenerateQuery(QString& sql, QVariantList& params) override;
};
