#pragma once
// TUpsrLsData, the data of "UPSR Achievement": the students with UPSR results of a student and
// class range (current, former or all), or a picked set of students whatever their results, one
// row each in work table tblMaster (pipeline plMaster) with the eight paper grades, the number of
// papers at each grade, the code-group text, particulars, class teacher and photo; and the
// school's passes analysis of the print date's year against the year before (Passes(), the report
// variables of "UPSR Passes Analysis"). It needs no window.
//
// The pass grades are A, B and C, with D when the PassGrd of the first listed student's standard
// holds "D"; a standard without result settings lists nobody (MissingStandard names it) and its
// passes analysis takes A, B and C.
#include "framework/ClassLimit.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "platform/data/FieldType.h"

class DbConnection;
class MemDataset;
class TdmMain;

struct TUpsrLsCriteria {
  QString FromCode, ToCode;
  QString FromClass, ToClass;
  QString Status = QStringLiteral("C");  // "C" current, "Q" quit, "A" all
  int Order = 0;                         // 0 "Seq No.", 1 "UPSR No."
  bool MultiSel = false;                 // Codes instead of the ranges and status
  QStringList Codes;
  QDate PrintDate;
};

// A report variable the passes analysis fills.
struct TRepVarDef {
  QString Name;
  FieldType Type;
  int Size = 0;
};

// The passes analysis of a year against the year before over the whole Student table (over the
// pupils of the limit's classes for a limited user): every field of PassesFields(), the
// percentages of papers (or years) without takers left null.
QList<TRepVarDef> UpsrPassesFields();
QVariantMap UpsrPassesAnalysis(DbConnection& db, int thisYear, bool dPasses, const TClassLimit& limit = {});

// The number of a student's eight papers at a grade (exact, case included).
int CountUpsrGrade(const QVariantMap& student, const QString& grade);

class TUpsrLsData {
 public:
  explicit TUpsrLsData(TdmMain& main);
  ~TUpsrLsData();

  static QStringList Orders() { return {QStringLiteral("Seq No."), QStringLiteral("UPSR No.")}; }
  // "KOD 011 DAN 012" for code group "1", "KOD 021 DAN 022" for "2", else "".
  static QString CodeGroupText(const QString& upsrKod);

  // Checks the ranges (class, then student) or the pick ("No Record to print !!!"), reads the
  // students, fills the listing and runs the passes analysis. StudentsFound() is 0 when nobody
  // was selected (nothing to print).
  void Build(const TUpsrLsCriteria& c);
  MemDataset* Master() const { return master_.get(); }
  int StudentsFound() const { return found_; }
  QVariantMap Passes() const { return passes_; }
  QString MissingStandard() const { return missing_; }
  QString MissingMessage() const;

 private:
  void fill(const TUpsrLsCriteria& c);
  TdmMain& main_;
  std::unique_ptr<MemDataset> master_;
  QVariantMap passes_;
  QString missing_;
  int found_ = 0;
};
