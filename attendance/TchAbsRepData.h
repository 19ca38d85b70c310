#pragma once
// The three teacher absence reports, built without a window from the staff absences (TchAbs) and
// the reasons' types (TchAbr.RsType).
//
// - TTchAbsAnData, "Teacher Absent Analysis": one line per listed teacher over a period: the school
//   days of his calendar within his own span (registration to quit date) less his absences (not of
//   kind "L"), his late sign-ins, and each absence day of the period counted in the first category
//   its reason matches (AbsenceColumn).
// - TTAbsLsData, "Teacher Absent Listing": every stored absence day between two dates, of one
//   reason or all, by ID, name or position, its kind and remark in words.
// - TTchAbsData, "Teacher Absent Listing (Salary)": the absences of the teachers of the code range
//   cut into runs of consecutive days of one entry and reason, one line a run, its days counted by
//   the reason's type: "CT" without pay, "CS" on half pay, any other on full pay. Every run takes
//   at least its first row (one day), also a row whose ToDate lies before its own day. The type
//   and session choices only decide whether there is anything to print.
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

#include "attendance/TchRepCriteria.h"

class MemDataset;
class SqlQuery;
class TdmMain;

class TTchAbsAnData {
 public:
  explicit TTchAbsAnData(TdmMain& main);
  ~TTchAbsAnData();
  // Date to EndDate; Order 0 ID, 1 Name, 2 Position,Name.
  void Build(const TTchRepCriteria& c);
  MemDataset* Master() const { return master_.get(); }
  // The analysis column of an absence: "LE" Lewat, "SA" Sakit, type "CT" TpGaji, "CS" SpGaji,
  // "CR" Rehat, "BS" BSalin, "KE" Cemas, type "KU" Kursus, "LL" Lain2, tested in that order; ""
  // for none.
  static QString AbsenceColumn(const QString& reason, const QString& rsType);

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> master_;
};

struct TTAbsLsCriteria {
  QDate FromDate, ToDate;
  QString Reason;  // empty or "ALL": every reason
  int Order = 0;   // 0 ID, 1 Name, 2 Position,Name
};

class TTAbsLsData {
 public:
  explicit TTAbsLsData(TdmMain& main);
  ~TTAbsLsData();
  void Build(const TTAbsLsCriteria& c);
  SqlQuery* Master() const { return master_.get(); }
  // The listing's columns ATYPE and REMARK in words: the kind "L" as "Lewat", every other kind
  // as "Tidak Hadir"; the remark as RemarkWordsSQL.
  static QString AbsenceWordsSQL();
  // The column REMARK in words: the placeholder remark "REM" as the description of the row's
  // reason (TchAbr r); the salary listing prints it so too.
  static QString RemarkWordsSQL();

 private:
  TdmMain& main_;
  std::unique_ptr<SqlQuery> master_;
};

class TTchAbsData {
 public:
  explicit TTchAbsData(TdmMain& main);
  ~TTchAbsData();
  // Date to EndDate; Sessions holds at most the one session chosen. Master() stays empty when no
  // teacher of the choices is listed.
  void Build(const TTchRepCriteria& c);
  MemDataset* Master() const { return master_.get(); }
  // The salary column of a reason's type.
  static QString PayColumn(const QString& rsType);

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> master_;
};

// The order items of the absence analysis and the salary listing and their work-table indexes.
QStringList TchAbsOrders();
QString TchAbsOrderIndex(int order);
