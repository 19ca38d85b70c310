#pragma once
// "Head Count (1)": for one standard, subject and year the grade distributions of the subject's
// UPSR paper in the school's best year (the baseline of the settings), of the starting marks
// (TOV) and of the targets (ETR), per class or for the whole standard (class "-"), with the
// starting and best-year distributions brought to the number of targets ("_C"), the differences
// (Dif) and the two intermediate targets (OTI1, OTI2). Every figure of a row is a key line of its
// memo GradeStr, read by the layouts.
//
// THCSummaryRows is the summary table of Head Count (1) and (3-Summary): one row per class or
// standard and subject with the key lines, the subject teacher and the number of students.
#include <QString>
#include <QStringList>

#include "headcount/HCountCalc.h"

class DbConnection;
class MemDataset;
class QObject;
class THCRepSource;

class THCSummaryRows {
 public:
  explicit THCSummaryRows(const QString& name, QObject* owner = nullptr);
  ~THCSummaryRows();
  MemDataset* Table() const { return table_; }  // Standard;Class;Subject
  void Clear();
  bool Has(const QString& standard, const QString& cls, const QString& subject) const;
  // Appends the row unless one of that standard, class and subject is there: the key lines, the
  // class's subject teacher among the current teachers, and the current students of the class
  // (class "-": of every class of the standard).
  void Append(THCRepSource& src, const QString& standard, const QString& cls, const QString& subject, const QString& desc,
              const QString& cdesc, const THCKeyList& keys);

 private:
  MemDataset* table_ = nullptr;
};

// The key lines of a Head Count (1) row: UPSR (the baseline), TOV and ETR always; the "_C" TOV
// keys, Dif, OTI1 and OTI2 only when the TOV total is above 0; the "_C" ETR keys only when the
// baseline total is above 0. dPasses: "D" is a pass grade.
void HCGrdLsKeys(THCKeyList& keys, const THCTally& upsr, const THCTally& tov, const THCTally& etr, bool dPasses);

struct THCGrdLsCriteria {
  QString Standard = QStringLiteral("6");  // "1" .. "6"
  QString Subject;
  int Year = 0;
  QString Order = QStringLiteral("Standard");  // "Class" or "Standard"
};

class THCGrdLsData {
 public:
  explicit THCGrdLsData(QObject* owner = nullptr);
  ~THCGrdLsData();

  MemDataset* Rows() const;  // tblTestD
  QStringList MissingStandards() const { return missing_; }

  // Checks the standard ("Standard") and the subject ("Subject"), reads and fills; throws on any
  // failure (the rows are then emptied). A standard without head-count or result settings gives
  // no rows and is named in MissingStandards.
  void Build(DbConnection& db, const THCGrdLsCriteria& c);

 private:
  void fill(DbConnection& db, const THCGrdLsCriteria& c);
  THCSummaryRows rows_;
  QStringList missing_;
};
