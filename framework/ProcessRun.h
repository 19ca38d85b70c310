#pragma once
// The long processes that write the school all at once (the ranking, the result calculation, the
// year end, the head-count advance) mark that they run: a file in the school's lock folder, held
// locked while the process works and removed when it ends, however it ends. The mark counts the
// transactions the process has committed on the school's connection. A process's changes are one
// transaction, so a program ended while one works (killed, the power gone) leaves the school as
// it was before it, or, once it has committed, as after it; the mark it leaves, no longer locked,
// lets the next open of the school say which (InterruptedProcesses).
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include "framework/Session.h"

class DbConnection;

class TProcessRun {
 public:
  // Marks the process (its caption, as the user knows it) for the school open on db; its work is
  // `transactions` commits on db. Nothing is marked when the school has no data folder (a school
  // opened outside the program).
  TProcessRun(DbConnection& db, const TSessionInfo& session, const QString& caption, int transactions = 1);
  // The same for work of several commits, each named as the user knows what it writes ("the
  // results calculation"): a process ended between two of them is said in those words.
  TProcessRun(DbConnection& db, const TSessionInfo& session, const QString& caption, const QStringList& steps);
  // A step that had nothing to write is done all the same (the next commit is the next step's).
  void StepDone();
  // The steps done so far.
  int Done() const { return committed_; }
  ~TProcessRun();
  TProcessRun(const TProcessRun&) = delete;
  TProcessRun& operator=(const TProcessRun&) = delete;

 private:
  void write();
  int fd_ = -1;
  QString file_;
  QString caption_, user_, started_;
  QStringList steps_;
  int expected_ = 1, committed_ = 0;
  QMetaObject::Connection watch_;
};

// The processes of the school whose lock folder that is which did not finish, one text each for
// the user, in the order they began; their marks are removed. A process still running (its mark
// locked by a program) is left alone.
QStringList InterruptedProcesses(const QString& lockFolder);
