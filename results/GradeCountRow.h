#pragma once
// TGradeCountRow, one row of the grade-count work table (tblGrade) of the analyses by grade: the
// class and subject particulars, the students counted per grade A to F, passed, failed and in
// total, each also for boys ("M") and girls ("F"), and the percentages of the total. A count no
// student reached stays null; the percentages are set only once the total is above 0 (a null
// count then gives 0).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class MemDataset;

class TGradeCountRow {
 public:
  // Defines the work table's fields in their order on an empty table.
  static void DefineFields(MemDataset& table);
  static QStringList FieldNames();

  QVariant Value(const QString& field) const { return values_.value(field); }
  void Set(const QString& field, const QVariant& value) { values_[field] = value; }
  // Adds to a field (a null field counts as 0).
  void Add(const QString& field, double by = 1);
  // One graded student. Positions 1..6 count under their letter ("A".."F"); position 7 (a TP level
  // below 1) only in the total. The boys' and girls' fields count only sex "M" and "F"; any other
  // sex counts in the overall fields alone, and only once.
  void Count(int position, bool pass, const QString& sex);
  // The eight percentages of the total, when it is above 0.
  void Percentages();
  // The values in the order of the table's fields.
  QVariantList Values(const MemDataset& table) const;

 private:
  QVariantMap values_;
};
