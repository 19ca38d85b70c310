#pragma once
// TMarkLsData, the data of the "Mark Sheet Listing": the stored mark sheets of a class range,
// subject range, year and test range in class or subject order (pipeline "plMaster"), the lines
// of one sheet with the students' names (pipeline "plDetail", read again for each sheet), and on
// request the students of each sheet grouped into those who passed, failed or were absent, with
// counts and percentages (work tables tblSource, tblPass, tblFail, tblAbsent). It needs no
// window.
//
// GradeAndPass gives the grade of one line and whether it passes, from the grade bands of the
// sheet's standard taken by their position in grade order (band 1 is "A", band 6 "F"); it is the
// listing's own rule and differs from the range search of GradeFromTable.
#include <QString>
#include <QStringList>
#include <memory>

#include "framework/StdSettings.h"

class MemDataset;
class SqlQuery;
class TdmMain;

struct TMarkLsCriteria {
  enum class Order { Class, Subject };
  QString FromClass, ToClass;
  QString FromSubj, ToSubj;
  int Year = 0;
  int FromTest = 1, ToTest = 6;
  Order SortBy = Order::Class;
  bool Group = false;  // build the pass, fail and absent groups
};

// The result of GradeAndPass for one line.
struct TGradeAndPass {
  bool Marked = false;  // the line holds a value to grade; otherwise the student counts as absent
  bool Pass = false;
  int BandIndex = 0;    // 1-6, the band by its position in grade order; 0 none
  QString Grade;        // "A" to "F" by BandIndex; empty without a band
};

// The grade and pass of one line of a sheet whose subject has type `subType` in the standard
// `settings` ("M" mark, "T" TP level, "G" grade letter); `value` is the line's grade for "G", else
// its mark as text.
// - "M": a mark of 0 or more takes the first of the standard's first six bands (grade order) whose
//   MarkFrom it reaches, or whose MarkFrom is 0 or less; a mark below all of them takes the lowest
//   of those bands; a standard without bands gives no grade, the mark still passes or fails. It
//   passes from PassLev. A negative, empty or unreadable mark is not marked (absent).
// - "T": a whole level 1 to 6 takes band 7 - level (6 is "A", 1 is "F") and passes from
//   PassLevTP. Any other value (negative, 0, above 6, a fraction, empty) is not marked.
// - "G": a letter "A" to "F" is its own band and passes when PassGrd holds it; an empty grade or
//   another letter is not marked.
// - Any other type: not marked.
TGradeAndPass GradeAndPass(const TStandardSettings& settings, const QString& subType, const QString& value);

class TMarkLsData {
 public:
  explicit TMarkLsData(TdmMain& main);
  ~TMarkLsData();

  // The sheets query without its order, and the order clause of an order.
  static QString MasterSQL();
  static QString OrderBy(TMarkLsCriteria::Order order);

  // Checks the class, subject and test ranges (EQuorvelError with the first fault), reads the
  // sheets and the lines of the first one and, when the criteria ask for it, builds the groups.
  void Build(const TMarkLsCriteria& c);
  // Reads the lines of one sheet into Detail().
  void OpenLines(const QString& cls, const QString& subject, int year, int testNo);
  // Fills the four work tables from the sheets of Master(). A sheet whose subject is not set up
  // for its standard, or is left out of the analyses, gets no group. A standard without its
  // result settings gets none either: its sheets are skipped and the standard is named in
  // UngroupedStandards().
  void BuildPassFailGroups();
  // The standards whose sheets the last grouping skipped for want of result settings, and the
  // message that tells the user so (empty when there is none).
  QStringList UngroupedStandards() const { return ungrouped_; }
  QString UngroupedMessage() const;

  SqlQuery* Master() const { return master_.get(); }
  SqlQuery* Detail() const { return detail_.get(); }
  MemDataset* Source() const { return source_.get(); }
  MemDataset* Pass() const { return pass_.get(); }
  MemDataset* Fail() const { return fail_.get(); }
  MemDataset* Absent() const { return absent_.get(); }

 private:
  void groupSheet(const TStandardSettings& settings, const TStdSubject& subject);
  TdmMain& main_;
  std::unique_ptr<SqlQuery> master_, detail_;
  std::unique_ptr<MemDataset> source_, pass_, fail_, absent_;
  QStringList ungrouped_;
};
