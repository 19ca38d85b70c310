#pragma once
// TdmMentor: a mentor teacher's list of readers, MENTOR rows (TchID, ItemNo, Class, StuID), a
// batch-entry document keyed by the teacher alone whose header lives in memory:
//   - a student stands once in a list (the link is keyed by the student: "Record Already
//     Entered !"); a row typed by hand takes the next item number;
//   - every row shows, and is saved with, the student's present class;
//   - the list is filled from the teacher's own form class only when asked (GenerateOwnClass):
//     the class's current students who have read more books than the standard's QlfyMem
//     (MentorBooks) and stand in no teacher's list yet, numbered after the list's highest;
//     a teacher who is form teacher of no class gets nothing;
//   - no class rights (the window's rights apply); "Teacher ID must have value ! ".
#include "framework/kvBatchDoc.h"

class TdmMain;

class TdmMentor : public TdmBatchDoc {
  Q_OBJECT
 public:
  explicit TdmMentor(TdmMain& main, QObject* owner = nullptr);
  ~TdmMentor() override;

  static TBatchDocDef Definition();
  // The teacher's form class (the first found), empty when none.
  static QString FormClass(DbConnection& db, const QString& teacher);

  // Set by the window while "Generate Own Class Student" is ticked: GenerateDetail fills the list.
  bool GenerateOwnClass = false;
};
