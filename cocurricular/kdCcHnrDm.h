#pragma once
// TdmCcHnr: the co-curricular honours, one document per honour (HONOR: type, competition, event,
// level, achievement, date, year and the Sem1 / Sem2 / certificate flags) with its students
// (HONORD, each with its own copy of the flags). Its own data module for TfrmMasterDetail: the
// document key is the honour number (TrxNo), the students are picked by hand from class lists,
// and every save or delete rebuilds the honour remarks of the students concerned
// (Student.ExRem1, ExRem, ExRemM) inside the same transaction, so a failure leaves both as they
// were.
//
//   - numbers come from the generator HONOR_TRXNO_GEN, made (and brought up to the highest
//     stored number) when the module opens and drawn inside the save, so two users never take
//     one number (a login that can neither make nor use it takes the highest number + 1 inside
//     the save); a new honour shows -999 until it is saved;
//   - a new honour takes the year of the first semester's start (else of the work date), today's
//     date and the semester rule: a date on or after the second semester's start ticks Sem2,
//     else on or after the first's ticks Sem1; Sem1 and Sem2 exclude each other on the header;
//   - a student already stored in an honour of the same competition, level, event and
//     achievement (any year, date or type, the honour on show included) is refused with
//     "<code> Already Enter in Trxno :<n>"; one already in the list takes the header's flags;
//   - a save without students: "No Record to Post! ".
// The remark line of an honour is Trim(level) then "-" + competition, "-" + event and
// "-" + achievement for each one not empty, then a line feed; it goes to ExRem1, ExRem and
// ExRemM by the student row's Sem1, Sem2 and certificate flags, in honour-number order.
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "framework/Session.h"

class DataSource;
class DbConnection;
class SqlQuery;
class TIBClientDataSet;

// One honour of a student as its remark line needs it: the descriptions of its codes and the
// student's flags.
struct THonourRow {
  QString Stage, Contest, Event, Achiv;
  bool Sem1 = false, Sem2 = false, Cert = false;
};
struct THonourRemarks {
  QString Sem1, Sem2, Cert;  // ExRem1, ExRem, ExRemM
};
QString HonourLine(const THonourRow& row);
THonourRemarks BuildHonourRemarks(const QList<THonourRow>& rows);
// Rebuilds the three remark texts of each student from all his honours (on the caller's
// transaction when one is open). progress(done, total, student) before each student.
using THonourProgressFn = std::function<void(int, int, const QString&)>;
void RebuildHonourRemarks(DbConnection& db, const QStringList& students, const THonourProgressFn& progress = {});
// The honour numbers: the generator made when missing (its use granted to every user) and brought
// up to the highest stored number; false when this login can neither make nor use it. The next
// number is drawn from the generator (outside transaction control: never given twice), or
// without one the highest stored number + 1, read inside the save's transaction.
bool PrepareHonourNumbers(DbConnection& db);
int NextHonourNumber(DbConnection& db, bool generator);

class TdmCcHnr : public QObject {
  Q_OBJECT
 public:
  TdmCcHnr(DbConnection* db, TSessionInfo session, QObject* owner = nullptr);
  ~TdmCcHnr() override;

  static constexpr int kNewNumber = -999;

  TIBClientDataSet* tblHonorM = nullptr;  // the honour on show
  TIBClientDataSet* tblHonorD = nullptr;  // its students, by name (ClassDesc, Name, CName shown only)
  DataSource* dsHonorM = nullptr;
  DataSource* dsHonorD = nullptr;
  SqlQuery* sqlLookup = nullptr;  // the document list: one row per honour and student
  DataSource* dsLookup = nullptr;
  SqlQuery* sqlStu = nullptr;     // the current students of one class to pick from
  DataSource* dsStu = nullptr;

  DbConnection* Connection() const { return db_; }
  const TSessionInfo& Session() const { return session_; }
  bool Editing() const { return editing_; }
  bool Loading() const { return loading_; }
  bool EditAllowed() const { return true; }
  QDate SemesterStart(int semester) const { return semester == 2 ? stDate2_ : stDate1_; }

  // Loads the honour the document list's current row names.
  void RetrieveHonour();
  // The number of a stored honour equal to the one on show that holds the student, else -1.
  int FindStudentHonour(const QString& stuId) const;
  // Lists the current students of a class to pick from.
  void OpenStudents(const QString& cls);
  // Adds the picked students (codes of sqlStu rows); answers the refusal of each one refused.
  QStringList AddSelectedStudents(const QStringList& codes);
  void DeleteDetailRow();
  // The students whose remarks the last save or delete rebuilt.
  QStringList Rebuilt() const { return rebuilt_; }
  // Every student with an honour gets his remarks rebuilt (one transaction).
  void RegenerateAllStudents();

  THonourProgressFn OnProgress;

 private:
  void defineDatasets();
  void newHonour();
  void beforePost();
  void beforeDelete();
  void semesterRule();
  void postHonour();
  QStringList deleteStoredHonour(int trxNo);
  QVariant header(const char* field) const;
  DbConnection* db_;
  TSessionInfo session_;
  QDate stDate1_, stDate2_;
  bool editing_ = false;
  bool loading_ = false;
  bool generator_ = false;
  QStringList rebuilt_;
};
