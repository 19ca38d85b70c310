#pragma once
// TUpsrDistnData, the data of "UPSR Distinction Analysis": the students of a class range who sat
// the UPSR in a year (work table tblDetail, pipeline plDetail, by pattern, class and name), their
// grade patterns ("5 A, 2 B, 1 C, 0 D, 0 E") that reach the minimum distinctions, each with the
// students who passed all eight papers (tblMaster, plMaster, ItemNo falling from 999 so the
// patterns print from the most A down), and per paper how many students got each grade
// (tblSubjAnls, plSubject). The BM papers count only the chosen code group except in "UPSR
// Subject Analysis (ALL)"; "UPSR Subject Analysis" shows the chosen paper's row only. A, B and C
// pass, D too when standard 6's PassGrd holds "D". It needs no window.
#include <QString>
#include <QList>
#include <QStringList>
#include <array>
#include <memory>

class MemDataset;
class TdmMain;

struct TUpsrDistnCriteria {
  enum RepType { Listing = 0, Summary = 1, Subject = 2, SubjectAll = 3 };
  QString FromClass, ToClass;
  int Year = 0;
  int Type = Listing;
  QString Paper = QStringLiteral("UPSRB1");  // the chosen paper's Student column
  QString CodeGroup = QStringLiteral("1");   // "1" ("011 & 012") or "2" ("021 & 022")
  std::array<int, 5> Minimum{0, 0, 8, 0, 0};  // A to E
};

// A student of a distinction walk: his counts of A to E and whether he passed all eight papers.
struct TDistnStudent {
  std::array<int, 5> Counts{};
  bool PassAll = false;
};
// The grade pattern "5 A, 2 B, 1 C, 0 D, 0 E"; with blankZero a count of 0 prints as nothing
// ("8 A,  B,  C,  D,  E").
QString DistnCategory(const std::array<int, 5>& counts, bool blankZero = false);
// Appends to master (ItemNo, Category, TotCnt, Passes, Total, PctOvrPasses, PctOvrTotal) one row
// per pattern that reaches the minimums and holds students who passed all papers, ItemNo falling
// from 999 so that the patterns print from the most A down.
void AppendDistinctions(MemDataset& master, QList<TDistnStudent> students, const std::array<int, 5>& minimum, int passes,
                        int total, bool blankZero = false);

class TUpsrDistnData {
 public:
  explicit TUpsrDistnData(TdmMain& main);
  ~TUpsrDistnData();

  static QStringList ReportTypes();
  static QStringList CodeGroups() { return {QStringLiteral("011 & 012"), QStringLiteral("021 & 022")}; }
  // The minimums' fault ("A + B + C + D + E must not greater than 8") or empty; the two
  // distinction types check it before printing.
  static QString MinimumError(const std::array<int, 5>& minimum);
  // Whether a student with these counts of A to E qualifies under the minimums.
  static bool Qualifies(const std::array<int, 5>& counts, const std::array<int, 5>& minimum);

  // Reads the students and fills the three tables (StudentsFound 0: nothing to print). Without
  // standard 6's result settings the tables stay empty and MissingMessage says so.
  void Build(const TUpsrDistnCriteria& c);
  MemDataset* Master() const { return master_.get(); }
  MemDataset* Detail() const { return detail_.get(); }
  MemDataset* SubjectAnalysis() const { return subj_.get(); }
  int StudentsFound() const { return found_; }
  QString MissingMessage() const;

 private:
  void fill(const TUpsrDistnCriteria& c);
  TdmMain& main_;
  std::unique_ptr<MemDataset> master_, detail_, subj_;
  QString filterPaper_;
  int found_ = 0;
  bool missing_ = false;
};
