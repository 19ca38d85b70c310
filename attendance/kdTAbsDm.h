#pragma once
// TdmTchAbs: the staff absences of one day (TCHABS: one row per teacher and day), optionally of
// one session. An absence entered from a day to ToDate is stored as the row of that day plus one
// row for each later day up to ToDate that is no holiday of the teacher's calendar, each with
// the same ToDate, type, reason and remark; a day written replaces what the teacher had stored
// that day. Each save is one transaction. The rows are independent afterwards: a deletion
// removes the day shown only. Generate marks absent every serving teacher (of the session) who
// has no sign-in log entry that day and is not listed yet.
//
// A new absence starts on the day shown, type "0", reason "LL", remark "REM" (without a reason
// where the school's reason table has no "LL"); choosing a reason sets the remark to its
// description. A clerk's absence needs a reason; a generated one may stand without. It needs a
// serving teacher, a day that is no holiday of his calendar and no stored absence of his that
// day. The teacher of a stored row cannot change.
#include <QDate>
#include <QString>
#include <QStringList>

#include "framework/DataModule.h"

class TdmMain;

class TdmTchAbs : public TDataModule {
  Q_OBJECT
 public:
  explicit TdmTchAbs(TdmMain& main, QObject* owner = nullptr);

  TIBClientDataSet* tblTchAbs = nullptr;

  // "ALL" for every session.
  void SetSession(const QString& code);
  QString Session() const { return session_; }
  void SetDate(const QDate& day);
  QDate AbsDate() const { return absDate_; }
  void LoadDay();
  // Writes the current row over its range (called before the post).
  void SaveAbsence(const QString& calendar);
  // Adds an absence for every serving teacher of the session shown without a log entry that
  // day who is not listed yet; a refusal stops at that teacher (his row stays open) and is
  // thrown. Answers the rows added; Generated() names their teachers.
  int Generate();
  const QStringList& Generated() const { return generated_; }
  // Whether the rows generated last stand without a reason (the school has no "LL").
  bool GeneratedWithoutReason() const { return generatedWithoutReason_; }

 private:
  void beforePost();
  TdmMain& main_;
  QString session_ = QStringLiteral("ALL");
  QDate absDate_;
  QStringList generated_;
  bool loading_ = false;
  bool generating_ = false;
  bool generatedWithoutReason_ = false;
};
