#pragma once
// TUpsrSDtnData, the data of "UPSR Subject Analysis by Test" and "... by Semester": every current
// student of a class range of one standard is graded in each UPSR paper of the standard from the
// school's own marks of one test or one period (a paper without a usable mark is "T"). Work
// tables: tblDetail (plDetail) the students with their paper grades and grade counts, by
// pattern, class and name; tblMaster (plMaster) the grade patterns that reach the minimum
// distinctions, each with the students who passed eight papers; tblSubjAnls (plSubject) per
// paper the students of each grade (GrdT also counts a paper left without a grade, GrdF any
// other letter) and their percentages. A, B and C pass, D too when the standard's PassGrd holds
// "D". It needs no window.
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class DbConnection;
class MemDataset;

struct TUpsrSDtnCriteria {
  enum RepType { Listing = 0, Summary = 1, Subject = 2, SubjectAll = 3 };
  QString FromClass, ToClass;
  int Year = 0;
  bool ByTest = true;
  int Test = 1;    // by test: 1..6
  int Period = 1;  // by semester: 1 semester 1, 2 semester 2, 3 the year
  int Type = Listing;
  QString Paper = QStringLiteral("MA01");      // "Subject Analysis": the paper shown
  std::array<int, 5> Minimum{0, 0, 8, 0, 0};  // A to E
};

class TUpsrSDtnData {
 public:
  TUpsrSDtnData();
  ~TUpsrSDtnData();

  static QStringList ReportTypes();
  // The eight papers: shown text and subject code.
  static QList<std::pair<QString, QString>> Papers();
  // The Student-style column of a paper's grade in tblDetail ("UPSRB1" for MA01); "" for others.
  static QString PaperField(const QString& subject);
  // The class range's fault ("View only 1 standard at a time!" for two standards) or empty.
  static QString RangeError(const QString& fromClass, const QString& toClass);

  // Reads the students and marks and fills the three tables (StudentsFound 0: nothing to print).
  // A standard without result settings keeps its students in tblDetail, ungraded, and
  // MissingMessage names it.
  void Build(DbConnection& db, const TUpsrSDtnCriteria& c);
  MemDataset* Master() const { return master_.get(); }
  MemDataset* Detail() const { return detail_.get(); }
  MemDataset* SubjectAnalysis() const { return subj_.get(); }
  int StudentsFound() const { return found_; }
  QString MissingMessage() const;

 private:
  void fill(DbConnection& db, const TUpsrSDtnCriteria& c);
  std::unique_ptr<MemDataset> master_, detail_, subj_;
  QString filterPaper_, missing_;
  int found_ = 0;
};
