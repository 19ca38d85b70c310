#pragma once
// TdmYearEnd: the year end, which closes a school year on the open school database (the main
// connection). In this order:
//   1. checks, changing nothing: the Last School Date (SYSCONFIG.ENDATE2) is set, nobody else
//      works on the school, every standard of a current student has its result settings, every
//      current student's class and next-year class name a standard, and no intake ID is held by a
//      former student;
//   2. when asked, the year's results are calculated and stored (the calculator the marks module
//      installs in framework/ResultCalc);
//   3. the archive copy: the database, as it stands, into a new database file beside it named
//      after the year (school.fdb closed in 2026 -> school2026.fdb; a name taken already gives
//      school2026_2.fdb ...). When it cannot be made the year end stops with nothing changed;
//   4. in ONE transaction, so that the year end happens completely or not at all: the yearly
//      history and the promotion, the reading, co-curriculum and fitness histories, the intake,
//      the new seat numbers, the mentor list, the purge of the yearly tables and the reset of the
//      school calendar and closing flags.
// Every statement of step 4 runs on the main connection inside that transaction, so each later
// part sees what the earlier ones wrote (the seats are numbered in the promoted classes).
//
// The co-curriculum history is taken from the classes of the year that closes, so the leaving
// standard-6 pupils get theirs too. A copy a class transfer left behind (an ID ending in "T"
// whose OldCode names another student) is deleted; a real student whose ID ends in "T" stays.
// The history tables are never purged; the audit trail is (the archive copy keeps it).
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "framework/DataModule.h"
#include "framework/WhereUsed.h"

class TdmMain;

class TdmYearEnd : public TDataModule {
  Q_OBJECT
 public:
  explicit TdmYearEnd(TdmMain& main, QObject* owner = nullptr);
  ~TdmYearEnd() override;

  // Told how far the year end has got ("<step>\n<status>", percent of the step).
  TProgressFn OnProgress;
  // The folder of the users' lock files looked at by the check that nobody else works on the
  // school (the settings object's when the module is made).
  QString LockFolder;
  // Where the archive copy goes: "" beside the database (a folder on the database's machine).
  QString ArchiveFolder;
  // Called as each step of the transaction begins (7 history and promotion ... 16 purge); what
  // it throws fails the year end like any error of that step.
  std::function<void(int step)> OnStep;

  // SYSCONFIG.ENDATE2, the closing date of the year (invalid when not set), read when the module
  // is made and by every run.
  QDate YearEndDate() const { return yearEndDate_; }
  // The login's work date.
  QDate WorkDate() const;
  void ReadYearEndDate();

  // Throws EQuorvelError with the first check of step 1 that fails.
  void CheckReady();

  struct TYearEndRun {
    QString Archive;   // the archive copy made
    int Promoted = 0;  // students moved to their next-year class
    int Left = 0;      // students who became former students
    int Admitted = 0;  // new students taken in from the intake
  };
  // The whole year end. A failing check or archive copy throws its own message with nothing
  // changed; a failure inside the transaction rolls it all back and throws "Year End Process
  // Error ! Please Restore back your data." with the cause.
  TYearEndRun ProcessYearEnd(bool calculateResults);
  // After the last run: whether it got as far as its commit (a Cancel pressed after it stops
  // nothing), and, for a run stopped by Cancel (EAbort), what was kept, in words for the user.
  bool Completed() const { return done_.Completed; }
  QString StoppedMessage() const;

  // Numbers the seats of a standard's open classes from its result settings (BYGENDER,
  // MAINORDER): the current students of each class 1, 2, 3 ... Answers true when done; runs in
  // the caller's transaction when there is one.
  bool RenumberStandard(const QString& standard);

  // The co-curriculum history rows of a year's end: each current student's mark (not those who
  // quit), in his class of the year, under the year (or the CcYear of his marks sheet rows).
  struct TCcHistory {
    QString StuID, Class;
    int Year = 0;
    double Marks = 0;
  };
  QList<TCcHistory> CoCurriculumHistory(int year);

  // The class a student of `cls` goes to: `newClass` when it names a higher standard, else the
  // next standard with the same class letter ("3B" -> "4B").
  static QString PromotedClass(const QString& cls, const QString& newClass);
  // The description of a class the promotion makes: the old class's with the new standard's
  // figure or word ("1 Bestari" -> "2 Bestari", "Satu Bestari" -> "Dua Bestari") when the class
  // keeps its letter, else "Tahun " and the class.
  static QString PromotedClassDesc(const QString& oldClass, const QString& oldDesc, const QString& newClass);

 private:
  void progress(const QString& step, const QString& status, int done, int total) const;
  void step(int number);
  void history(int year, TYearEndRun& run);
  void reading(int year);
  void books();
  void readingPartners();
  void coCurriculum(const QList<TCcHistory>& marks);
  void fitness();
  int intake(const QStringList& currentCodes);
  void renumber();
  void purge(int year);
  TdmMain& main_;
  QDate yearEndDate_;
  // How far the last run got.
  struct TDone {
    bool Results = false;  // the results calculation committed
    QString Archive;       // the archive copy made
    bool Completed = false;
  } done_;
};
