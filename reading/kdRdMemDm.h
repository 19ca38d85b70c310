#pragma once
// TdmRdMem: a mentor teacher's reader sessions of one date and one reading activity, READRK rows
// (TchID, Doc_Date, Activity, ItemNo, Class, StuID, Listener, NumSess), a batch-entry document
// keyed by the teacher, the date and the activity whose header lives in memory:
//   - a new document takes the work date; the activity must be a code of the activity table
//     ("Code <code> Not Found !"), the teacher a serving teacher;
//   - generation lists the teacher's readers (his mentor list, whether or not they still attend)
//     who have no row of that date and activity under any teacher, each with Listener = the
//     activity's Marks and no session, numbered after the document's highest number (stored or
//     on screen);
//   - a reader stands once in a document; rows typed by hand start without sessions;
//   - only rows with sessions (NumSess > 0) are stored: a document without any stores nothing;
//   - every row shows, and is saved with, the student's present class;
//   - no class rights (the window's rights apply); "Teacher ID, Date, Activity must have value ! ".
#include "framework/kvBatchDoc.h"

class TdmMain;

class TdmRdMem : public TdmBatchDoc {
  Q_OBJECT
 public:
  explicit TdmRdMem(TdmMain& main, QObject* owner = nullptr);
  ~TdmRdMem() override;

  static TBatchDocDef Definition();
  // The Marks of an activity code; 0 for an unknown code.
  static int ActivityMarks(DbConnection& db, const QString& activity);
};
