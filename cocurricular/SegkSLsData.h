#pragma once
// TSegkSLsData, the data of the "Segak Skor Report": for every current student of a class range
// and student range (class and seat order), the four SEGAK scores of a year's chosen semester and
// of its semester 1 with their grades, the total points SKR (A 5, B 4, C 3, D 2, E 1) and its
// grade, the height, weight and body-mass index of both semesters, and the subject total and
// average of the year. With "Print for 3 years" the same figures of the two years before come
// from the yearly results and the SEGAK history.
//
// Every figure of every printed year is also a line "BASE_Yn=value" of the row's SubjStr text
// (sorted), n = 1, 2, 3 for the chosen year - 2, - 1 and the chosen year (only n = 1 for one year).
// Grades use the bands of the standard of the class the scores were taken in (the current class
// for the chosen year, the history row's class for an earlier one), loaded once per build.
//
// The walk stops at the first class whose standard has no result settings (RESULTDEF row). A
// stored yearly value that is not a number counts as missing.
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class DbConnection;
class MemDataset;

struct TSegkSLsCriteria {
  QString FromClass, ToClass, FromCode, ToCode;
  int Year = 0;
  int SmesNo = 1;
  bool ThreeYears = false;
};

// A SEGAK grade band of a test and standard.
struct TSegakBand {
  QString Grade;
  int MFrom = 0, MTo = 0, FFrom = 0, FTo = 0;
};

// Every band of table SegakGrd, read once: the grade of a score by test code, standard and sex
// letter ("L" boys' columns, "P" girls'); the first band in grade order whose bounds (both
// included) hold the score; "" when none or the sex letter is neither.
class TSegakBands {
 public:
  static TSegakBands Load(DbConnection& db);
  QString Grade(int score, const QString& test, const QString& standard, const QString& sex) const;

 private:
  QHash<QString, QList<TSegakBand>> bands_;  // by test TAB standard, grade order
};

class TSegkSLsData {
 public:
  explicit TSegkSLsData(DbConnection* db = nullptr);
  ~TSegkSLsData();
  void SetConnection(DbConnection* db) { db_ = db; }

  // The points of a grade: A 5, B 4, C 3, D 2, E 1, anything else 0.
  static int GradePoints(const QString& grade);
  // The squared height in metres rounded to 2 decimals (half away from zero), and the body-mass
  // index rounded to 1 decimal; no index when the squared height is not above 0.
  static double SquaredHeight(double heightCm);
  static std::optional<double> BodyMassIndex(double heightCm, double weightKg);
  // The SQL of the students printed (parameters sFromCode, sToCode, sFromClass, sToClass).
  static const char* const kMasterSQL;

  // Checks the ranges (EQuorvelError with the fault), reads and fills the work table.
  void Build(const TSegkSLsCriteria& c);
  MemDataset* Master() const { return master_.get(); }

 private:
  void defineMaster();
  DbConnection* db_;
  std::unique_ptr<MemDataset> master_;
};
