/*
 * Fills and reads one row of the grade-count table. The values sit in a map keyed by field name,
 * so Count and Percentages reach their fields by joining name parts, and Values reads the map back
 * in the table's column order. Percentages works from the totals that Count has built up, so it
 * runs after it.
 */
#include "GradeCountRow.h"

#include "platform/data/Dataset.h"
#include "results/GradeWalk.h"

namespace {

// One column: size is the length of a String field and 0 for the numeric types.
struct TGradeField {
  const char* name;
  FieldType type;
  int size;
};

// DefineFields adds the fields in this order, so it is the column order of the table. Count and
// Percentages build names such as "BGradeF" and "PassPcnt" from parts: if an entry is renamed here
// alone, Values finds nothing under the new name and raises no error.
const TGradeField kGradeFields[] = {
    {"Standard", FieldType::String, 1},  {"Class", FieldType::String, 10},    {"CDesc", FieldType::String, 50},
    {"FormTch", FieldType::String, 20},  {"TchName", FieldType::String, 70},  {"TchCName", FieldType::String, 20},
    {"AGrade", FieldType::Smallint, 0},  {"BGrade", FieldType::Smallint, 0},  {"CGrade", FieldType::Smallint, 0},
    {"DGrade", FieldType::Smallint, 0},  {"EGrade", FieldType::Smallint, 0},  {"FGrade", FieldType::Smallint, 0},
    {"Total", FieldType::Smallint, 0},   {"APcnt", FieldType::Float, 0},      {"BPcnt", FieldType::Float, 0},
    {"CPcnt", FieldType::Float, 0},      {"DPcnt", FieldType::Float, 0},      {"EPcnt", FieldType::Float, 0},
    {"FPcnt", FieldType::Float, 0},      {"Pass", FieldType::Smallint, 0},    {"Fail", FieldType::Smallint, 0},
    {"PassPcnt", FieldType::Float, 0},   {"FailPcnt", FieldType::Float, 0},   {"Subject", FieldType::String, 6},
    {"SubjDesc", FieldType::String, 35}, {"SubjCDesc", FieldType::String, 20}, {"SubjTch", FieldType::String, 20},
    {"SubjTName", FieldType::String, 70}, {"SubjTCName", FieldType::String, 20}, {"TestNo", FieldType::Smallint, 0},
    {"TestYear", FieldType::Smallint, 0}, {"TestDesc", FieldType::String, 20}, {"AGradeM", FieldType::Smallint, 0},
    {"BGradeM", FieldType::Smallint, 0}, {"CGradeM", FieldType::Smallint, 0}, {"DGradeM", FieldType::Smallint, 0},
    {"EGradeM", FieldType::Smallint, 0}, {"FGradeM", FieldType::Smallint, 0}, {"AGradeF", FieldType::Smallint, 0},
    {"BGradeF", FieldType::Smallint, 0}, {"CGradeF", FieldType::Smallint, 0}, {"DGradeF", FieldType::Smallint, 0},
    {"EGradeF", FieldType::Smallint, 0}, {"FGradeF", FieldType::Smallint, 0}, {"PassM", FieldType::Smallint, 0},
    {"PassF", FieldType::Smallint, 0},   {"FailM", FieldType::Smallint, 0},   {"FailF", FieldType::Smallint, 0},
    {"TotalM", FieldType::Smallint, 0},  {"TotalF", FieldType::Smallint, 0},  {"SubjOrd", FieldType::Smallint, 0},
    {"TotStu", FieldType::Smallint, 0},  {"ClassOrd", FieldType::Smallint, 0},
};

}  // namespace

void TGradeCountRow::DefineFields(MemDataset& table) {
  for (const TGradeField& f : kGradeFields) table.AddField(QString::fromLatin1(f.name), f.type, f.size);
}

QStringList TGradeCountRow::FieldNames() {
  QStringList out;
  for (const TGradeField& f : kGradeFields) out << QString::fromLatin1(f.name);
  return out;
}

void TGradeCountRow::Add(const QString& field, double by) { values_[field] = values_.value(field).toDouble() + by; }

// Count(2, true, "F") adds one to BGrade, BGradeF, Pass, PassF, Total and TotalF. Count(7, false,
// "M") adds one to Fail, FailM, Total and TotalM but to no grade, so the six grades can sum to
// less than Total.
void TGradeCountRow::Count(int position, bool pass, const QString& sex) {
  if (position < 1 || position > 7) return;
  const bool bySex = sex == u"M" || sex == u"F";
  const QString result = pass ? QStringLiteral("Pass") : QStringLiteral("Fail");
  if (position <= 6) {
    const QString grade = TGradeWalk::Letter(position) + QStringLiteral("Grade");
    Add(grade);
    if (bySex) Add(grade + sex);
  }
  Add(result);
  Add(QStringLiteral("Total"));
  if (bySex) {
    Add(result + sex);
    Add(QStringLiteral("Total") + sex);
  }
}

// Works from the counts anew at each call, so it can run again after more students are counted.
// With Total 8, Pass 6 and Fail still null, PassPcnt is 75 and FailPcnt 0.
void TGradeCountRow::Percentages() {
  const double total = values_.value(QStringLiteral("Total")).toDouble();
  if (total <= 0) return;
  for (const QChar letter : QStringLiteral("ABCDEF"))
    values_[letter + QStringLiteral("Pcnt")] = values_.value(letter + QStringLiteral("Grade")).toDouble() / total * 100;
  values_[QStringLiteral("PassPcnt")] = values_.value(QStringLiteral("Pass")).toDouble() / total * 100;
  values_[QStringLiteral("FailPcnt")] = values_.value(QStringLiteral("Fail")).toDouble() / total * 100;
}

// A field that was never set gives an invalid QVariant in its place, which keeps the list in step
// with the columns; a key that is no field of the table is left out.
QVariantList TGradeCountRow::Values(const MemDataset& table) const {
  QVariantList out;
  for (const QString& f : table.FieldNames()) out << values_.value(f);
  return out;
}
