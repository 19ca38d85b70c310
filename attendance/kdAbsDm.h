#pragma once
// TdmAbsent: the daily attendance register of a class, a batch-entry document (TdmBatchDoc): the
// header ABSENT (class, date: the class's attendance was taken that day) and one ABSENTD line per
// student whose mark that day is anything other than present.
//
// Particulars of the kind:
//   - the lines are the roll of the class on the register's date (ClassRoll), every student
//     starting present ("1"); a loaded register shows every student on roll, those without a
//     stored line present; only lines other than "1" are written, each numbered by its student's
//     seat;
//   - a new register's date that is a holiday of the class's standard (the first character of the
//     class code) is refused with "Holiday's Date entered !", and a day of the semester break
//     (after ENDATE1, before STDATE2: no class's school day, entered as holidays or not) with
//     SemesterBreakMessage, which names the break; Initial All Attendance skips both;
//   - the class-level check (RequireClassRights, the class's own records) guards edit and delete;
//     in quick attendance mode a new register also needs the add right (bit 0) of the
//     "frmAbsent" rights row and the class check, and a class that CLASS lacks is refused with
//     "Code <code> Not Found !";
//   - under the class-level switch (SYSCONFIG.SECUCHK = 1) a user who is neither supervisor nor
//     service user lists only the registers of the classes he is form teacher of;
//   - with SYSCONFIG.ABS2WEB = 1 a save writes the class's day log and the students' marks to the
//     online absence enquiry database and a delete removes them (AbsRemote), in a remote
//     transaction committed right after the school database's commit and rolled back with a
//     failure of it; with SYSCONFIG.TESSARS = 1 the portal is told of the class's attendance of
//     the day after the commit (a deletion's records read before the rows go). A failure of
//     either after the commit is reported as such: the register itself is stored.
#include <QDate>
#include <QList>
#include <QString>
#include <memory>

#include "attendance/AbsRemote.h"
#include "framework/kvBatchDoc.h"

class DbConnection;
class TdmMain;

// An attendance mark: the label the list editor shows and the value stored in AbsentD.AbsType.
struct TAttendanceMark {
  QString Label, Code;
};
// The marks in the order the list editor offers them: "Hadir" "1" first.
const QList<TAttendanceMark>& AttendanceMarks();
// The label of a stored mark ("" for an unknown one).
QString AttendanceMarkLabel(const QString& code);
// A counted absence: a stored mark other than "L" (late), "W" (representing the school) and "K"
// (with permission); "1" (present) is never stored and never counts.
bool IsCountedAbsence(const QString& absType);
bool IsLateMark(const QString& absType);

// The settings the register works by, read when it starts.
struct TAbsentConfig {
  int Abs2Web = 0;  // 1: the online absence enquiry database is written
  int TesSars = 0;  // 1: the portal is told
  int SecuChk = 0;  // 1: teachers see only their classes
  int AbsInit = 0;  // 1: "Initial All Attendance" is offered
  QDate StDate1;    // the first semester's start
  QString SchoolId; // the school's code (Company.ROC_No), the first column of every remote row
  // The SYSCONFIG row of the school and the given school code.
  static TAbsentConfig Read(DbConnection& db, const QString& schoolId);
  // The online database is on but the school has no code: neither attendance window opens.
  bool SchoolCodeMissing() const { return Abs2Web == 1 && SchoolId.trimmed().isEmpty(); }
};

class TdmAbsent : public TdmBatchDoc {
  Q_OBJECT
 public:
  // The remote is the online absence database of the settings (MakeAbsentRemote when none is
  // given). Quick: the quick attendance mode (a register is only ever added).
  TdmAbsent(TdmMain& main, const TAbsentConfig& config, std::unique_ptr<TAbsentRemote> remote, bool quick = false,
            QObject* owner = nullptr);
  ~TdmAbsent() override;

  static TBatchDocDef Definition(TdmMain& main);

  // Who is on the roll of a class on a day, in seat order: the students of the class registered
  // on or before the day, not left on or before it, transferred in on or before it (TDate) and
  // of no quit year. A student who leaves after the day and carries an OldCode (the copy a
  // transfer leaves in the old class) is listed under his OldCode.
  static QList<TBatchStudent> ClassRoll(DbConnection& db, const QString& cls, const QDate& day);
  // Why a register of the class for the day has nobody to mark: pupils registered only later, or
  // none at all; with what to do.
  static QString EmptyRollMessage(DbConnection& db, const QString& cls, const QDate& day);
  // The login's rights mask of the attendance window's row ("frmAbsent"): every right for a
  // supervisor or the service user; 0 when the row is missing or unreadable.
  static int FormRights(DbConnection& db, const TSessionInfo& session);
  // The first day "Initial All Attendance" fills up to a day: the later of the first semester's
  // start and 1 January of that day's year.
  static QDate InitialFrom(const QDate& until, const QDate& stDate1);
  // What "Initial All Attendance" tells at its end.
  static QString InitialAllMessage(int created);

  const TAbsentConfig& Config() const { return config_; }
  TAbsentRemote& Remote() const { return *remote_; }
  bool QuickMode() const { return quick_; }

  // The register list of the login (every register, or under the class-level switch only his
  // form classes'), and the register at its top loaded.
  void OpenDocumentList();
  // Loads the stored register of the class on the day; false when the list has none.
  bool LoadRegister(const QString& cls, const QDate& day);
  // Empty registers (everyone present) for every open class on every day from InitialFrom up to
  // the day that is no holiday of its standard; a register already stored is left as it is, any
  // other error stops the work (what was committed stays) and is thrown. Needs the approval
  // right (bit 5 of "frmAbsent"), a supervisor or the service user. Answers the number created.
  int InitialAllAttendance(const QDate& until);

  static constexpr const char* kListSQL = "SELECT Class,AbsDate FROM Absent ORDER BY Class,AbsDate DESC";
  static constexpr const char* kTeacherListSQL =
      "SELECT Absent.Class, Absent.AbsDate FROM Absent JOIN Class ON Absent.Class=Class.Code "
      "WHERE Class.FormTch=:P0 ORDER BY Absent.Class, Absent.AbsDate DESC";

 private:
  std::unique_ptr<TBatchDocOutside> outside(TBatchDocAction action);
  void guardNew();
  void validateKey(Field& f);

  TdmMain& main_;
  TAbsentConfig config_;
  std::unique_ptr<TAbsentRemote> remote_;
  bool quick_ = false;
};
