#pragma once
// TfrmEdtUpsr, "Edit Student UPSR" (form name "frmEdtUpsr", Processing > UPSR Result): the UPSR
// results of the current students of standard 6, by candidate number. The year and candidate
// number are shown only: they are typed in Student Maintenance (page "UPSR Info."), which the
// window says above its grid, and after a post it names the pupils still without them. Subject grades are A, B, C, D, E, T or R; PAFA L or G; PEKA I, II, III
// or IV; any of them may be empty.
#include <QStringList>

#include "records/StuFieldEdit.h"

class DbConnection;

class TfrmEdtUpsr : public TfrmStuFieldEdit {
  Q_OBJECT
 public:
  explicit TfrmEdtUpsr(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmEdtUpsr() override;

  // The pupils of standard 6 with a grade but no Year or no Candidate's No. (the UPSR reports
  // leave them out), in class and code order.
  static QStringList WithoutCandidateNo(DbConnection& db);

 protected:
  bool GenerateQuery(QString& sql, QVariantList& params) override;
  // Names the pupils whose results the UPSR reports cannot count yet, and where to mend them.
  void Posted() override;
};
