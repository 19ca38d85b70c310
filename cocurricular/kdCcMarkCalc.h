#pragma once
// TCcMarkCalc: a student's co-curricular marks for the co-curricular reports, in Currency, under
// either assessment scheme of the school (SysConfig.CcAsses):
//   - 1, from records: the attendance mark of each type from its group's meeting days and the
//     student's absences (L and W not counted) through the attendance ratio of framework/CcMarks
//     (a student who attended at least the standard's MaxDays_x meetings keeps the full ratio), the
//     stage, achievement and position marks from the codes on the student record, commitment and
//     service from the item codes of his sheet rows, the bonus the largest mark of his four titles;
//   - any other value, from the sheets: the six typed marks of each type and the typed bonus.
// A type's mark is the sum of its six parts, divided by 1.1 when the standard's CcM110 is 1;
// Mark_A is the mean of the two best type marks, Mark_T = Mark_A + the bonus. The code tables and
// the grade bands (GrdTblCc, graded on the mark's whole part) are read once per calculator.
#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <functional>

#include "framework/General.h"
#include "framework/StdSettings.h"

class DbConnection;

// The six parts of one type's mark, with what the records scheme reads to find them.
struct TCcTypeParts {
  Currency Hd, Lb, Cp, Jw, Km, Kd;
  int TDays = 0, Attended = 0, Absent = 0;  // records scheme: meetings, attended, absent
  QString Pc, Ac, Ps;                       // records scheme: stage, achievement, position descriptions
  QString KmDesc, KdDesc;                   // records scheme: commitment items ("; "), service item
  Currency Sum() const { return Hd + Lb + Cp + Jw + Km + Kd; }
};

struct TCcStudentMarks {
  std::array<TCcTypeParts, 3> Types{};  // U, C, S
  std::array<Currency, 3> Mark{};       // Mark_U, Mark_C, Mark_S
  Currency MarkA, MarkT;
  int MarkB = 0;
  std::array<QString, 4> Title{};  // records scheme: ExTitle, ExTitleA, ExTitleM, ExTitleN descriptions
  std::array<int, 4> TitleMark{};  // ... and their marks
};

// A type's mark from its parts.
Currency CcTypeMark(const TCcTypeParts& parts, bool ccm110);
// The mean of the two largest of three marks.
Currency CcBestTwoMean(const std::array<Currency, 3>& marks);

class TCcMarkCalc {
 public:
  // A sheet row of the student (MarkCcD): its type, typed marks and item codes.
  struct TSheetRow {
    QString CcType;
    std::array<Currency, 6> Marks{};  // Hd, Lb, Cp, Jw, Km, Kd
    std::array<QString, 4> CodeKm{};
    QString CodeKd;
  };
  struct TStudent {
    QString Code;
    std::array<QString, 3> Group{}, Stage{}, Achiv{}, Position{};  // ExCn, ExCnC, ExCnA, ExCnP
    std::array<QString, 4> Titles{};                               // ExTitle, ExTitleA, ExTitleM, ExTitleN
    int ExBonus = 0;
    QList<TSheetRow> Rows;
  };

  explicit TCcMarkCalc(DbConnection& db);
  // A student's input from his record (value(field) of the Student columns) and his sheet rows.
  TStudent ReadStudent(const std::function<QVariant(const QString&)>& value) const;
  bool ByRecords() const { return byRecords_; }
  void SetByRecords(bool on) { byRecords_ = on; }

  TCcStudentMarks Calculate(const TStudent& s, const TStandardSettings& std) const;
  // The grade of a mark in the standard's bands (empty when none holds it) and its ordinal.
  QString Grade(const QString& standard, Currency mark) const;
  int GradeOrdinal(const QString& standard, const QString& grade) const;

 private:
  struct TCode {
    QString Description;
    int Mark = 0;
  };
  using TCodes = QHash<QString, TCode>;
  const QList<TGradeBand>& bands(const QString& standard) const;
  DbConnection& db_;
  bool byRecords_ = false;
  TCodes stages_, achivs_, positions_, kmm_, kdm_, titles_;
  mutable QHash<QString, QList<TGradeBand>> bands_;
};
