#pragma once
// TdmHCAdv, the head-count advance process: rebuilds a standard's sheets (HeadCnt, HeadCntD) of a
// year from the students' starting grades (StuHeadC, written by Head Count (5)) and the school's
// advance target rates. Per subject and standard it works out how many more students must reach
// A, B and a pass, picks them among the next grade down by their starting mark (ties with the last
// one picked go along), and gives every student of a grade the increase that lifts the weakest
// picked one to the lower mark of the grade above.
//
// PlanHeadCountAdvance is the arithmetic, free of the database; TdmHCAdv::Regenerate reads, plans
// and writes in one transaction, reporting through OnProgress. No widget header here.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

#include "headcount/HCountCalc.h"
#include "framework/Session.h"

class DbConnection;

// One starting grade with the student's seat (HasStudent false: not in the student table, so a
// candidate but no line).
struct THCAdvRow {
  QString StuID, Subject, Standard, Class, TOVGrd;
  double TOV = 0;
  int SeqNo = 0;
  bool HasStudent = true;
};

// The lower marks of A, B and C of a standard.
struct THCAdvBands {
  double MinA = 80, MinB = 60, MinC = 40;
  // The bands of the grade table; a grade without its row keeps 80, 60 or 40.
  static THCAdvBands From(const QList<TGradeBand>& bands);
};

// The figures of one subject in one standard.
struct THCAdvFigures {
  int NeedA = 0, NeedB = 0, NeedPass = 0, DefRate = 0;
  int IncB = 0, IncC = 0, IncD = 0;
};

// The increase a grade's candidates get: walking their starting marks highest first, a mark is
// taken while fewer than limit are taken, then only while it ties the last one taken; the increase
// lifts the last taken to min, rounded up; none taken (none needed), no increase.
int HCAdvIncrease(double min, const QList<double>& marksDesc, int limit);
// The figures of a subject in a standard: the needs from the first paper (advance order) the
// settings map the subject to, the increases from the candidates (every starting grade of the
// standard and subject).
THCAdvFigures HCAdvFiguresOf(const THeadCountDef& def, const THCAdvBands& bands, const QString& subject,
                             const QList<THCAdvRow>& candidates);

struct THCAdvSheet {
  QString Class, Subject;
};
struct THCAdvLine {
  QString Class, Subject, StuID;
  int ItemNo = 0;
  double TOV = 0, ETR = 0;
  int Increase = 0;
};
struct THCAdvPlan {
  QList<THCAdvSheet> Sheets;
  QList<THCAdvLine> Lines;
  QStringList SkippedStandards;  // in the starting grades but without head-count settings
};

// The sheets and lines of the rows (in subject, class and seat order); a standard without settings
// (defs[..].Found false) is skipped and named.
THCAdvPlan PlanHeadCountAdvance(const QList<THCAdvRow>& rows, const QMap<QString, THeadCountDef>& defs,
                                const QMap<QString, THCAdvBands>& bands);

class TdmHCAdv {
 public:
  // The session is the login's: the run needs the right of the head-count process.
  TdmHCAdv(DbConnection& db, TSessionInfo session) : db_(db), session_(std::move(session)) {}
  std::function<void(int percent, const QString& text)> OnProgress;

  // Refusals before anything is written (the message to show); empty when the run may go on.
  QString CheckRun(int standard, int year) const;
  // Replaces the sheets of the standard (0: all) of the year; answers the plan written. Throws on a
  // refusal (CheckRun's message) or a database error, after the rollback.
  THCAdvPlan Regenerate(int standard, int year);

 private:
  DbConnection& db_;
  TSessionInfo session_;
};
