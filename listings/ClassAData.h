#pragma once
// TClassAData, the data of the class analysis: one row per open class of a class range (and
// session), by standard and class position, with the form teacher, four counts of the class's
// current students by the chosen criterion (sex, race, parent income band or co-curricular
// membership) and the class total (work table tblMaster, pipeline "plMaster"). It needs no
// window.
#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <memory>

#include "framework/General.h"

class MemDataset;
class TdmMain;

enum class TClassAType { Gender, Race, Income, CoCurriculum };

// The criterion's name as the window offers it ("Gender", "Race", "Parent Income",
// "Co-Curriculum") and the four column titles; the income titles name the limits as typed.
QString ClassATypeName(TClassAType type);
std::array<QString, 4> ClassAColumnTitles(TClassAType type, const std::array<QString, 4>& limits);

// One current student as the analysis reads him.
struct TClassAStudent {
  QString Sex, Race;
  QVariant Income;  // null reads as 0
  std::array<QString, 3> ExC;
};

// The count columns (1 to 4) a student counts in:
//   Gender: "M" in 1, anything else (empty included) in 2;
//   Race: "C" 1, "M" 2, "I" 3, anything else 4;
//   Income, compared as amounts of four decimals: above L4 in 4, else above L2 and up to L3 in
//   3, else above L1 and up to L2 in 2, else (also an income that no test places) in 1;
//   Co-curriculum: each of the first three units held counts in its own column, none in 4.
QList<int> ClassAColumns(TClassAType type, const TClassAStudent& s, const std::array<Currency, 4>& limits);

struct TClassACriteria {
  QString FromClass, ToClass;
  QString Session;  // "M", "A", or "" for all
  TClassAType Type = TClassAType::Gender;
  std::array<QString, 4> Limits{QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("3000"),
                                QStringLiteral("3000")};
};

class TClassAData {
 public:
  explicit TClassAData(TdmMain& main);
  ~TClassAData();
  // Checks the class range ("Class") and, for the income analysis, the limits; then fills the
  // work table. Throws EQuorvelError for a bad range or limit.
  void Build(const TClassACriteria& c);
  MemDataset* Master() const { return work_.get(); }

 private:
  TdmMain& main_;
  std::unique_ptr<MemDataset> work_;
};
