#pragma once
// TdmRead: the Jauhari reading sheet of one class and one reading week, a batch-entry document
// (TdmBatchDoc) held only as rows of READBK (Class, YyMmW, ItemNo, StuID and the books read in
// four languages, fiction and non-fiction). The header lives in memory: the key, the week typed
// as Year, Month and Week (YyMmW follows them: "24032" = 2024, March, week 2), the class's
// description and the eight default counts a newly generated row takes.
//
// TReadingSheet is what the weekly reading sheets share (this one and the NILAM sheet, TdmNlm):
//   - a new sheet takes the year and month of the session's work date and its week of the month
//     (weeks Monday to Sunday, belonging to the month of their Thursday);
//   - a loaded sheet shows the year from the work date's century and the period's first two
//     characters, the month and the week from the period;
//   - edit and delete need the class rights of the kind "NILAM" (RequireClassRights);
//   - under the class-level switch (SYSCONFIG.SECUCHK = 1) a user who is neither supervisor nor
//     service user lists only the sheets of the classes he is form or reading teacher of (the
//     user code bound);
//   - "Class, Year, Month, Week# must have value ! " for an incomplete key.
#include <QString>
#include <QStringList>

#include "framework/kvBatchDoc.h"

class TdmMain;

struct TReadingSheet {
  // The definition of a weekly sheet over the table (READBK, READNM); the header gets the count
  // fields named when the kind keeps default values for new rows.
  static TBatchDocDef Definition(const QString& table, const QStringList& headerCounts);
  // The document list of the login (every sheet, or the teacher's) and the sheet at its top.
  static void OpenDocumentList(TdmBatchDoc& dm, const QString& table);
  // The standard's counting unit: "By Page#" when NILAMDEF.CntPage of the standard is not 0,
  // else "By Book#".
  static QString CountingUnit(DbConnection& db, const QString& classCode);
};

class TdmRead : public TdmBatchDoc {
  Q_OBJECT
 public:
  // The connection and session of the main module; opens the login's document list and loads
  // its first sheet.
  explicit TdmRead(TdmMain& main, QObject* owner = nullptr);
  ~TdmRead() override;

  // The eight counts: fiction, then non-fiction, in Chinese, Malay, English and other languages.
  static const QStringList& CountFields();
};
