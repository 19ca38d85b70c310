#pragma once
// The data of the reading-partner (Rakan Pembaca) reports. A session row of READRK earns
// min(activity marks, Listener) x NumSess (ReaderMark; an activity code not on file has marks 0,
// an empty Listener or NumSess counts 0); the yearly totals of earlier years are READBKH.Marks.
// Activity marks are read once per print (TReaderMarks).
//
//   TRderStuData  "Student Reading Info": each current student of one class, in seat order, the
//                 marks of each month of a year and their total.
//   TRkYrData     "Student 6 Years Reading": each current student of one class, the marks of the
//                 six calendar years of his standards (year i of a student now in standard S is
//                 Y - S + i): the session rows of that year plus its READBKH.Marks; the total and
//                 its award (RFrom..RTo of NILAMREW; empty below the first level).
//   TRderStdData  "Reading Habit By Standard": per standard with reading settings, the marks of
//                 the six months of a half year of the current students (the class stored on the
//                 session row decides the standard), the total and the average per current
//                 student (none without students); the school's library books, current students
//                 and books per student (0 without students).
//   TRkRwStuData, TRkRwStdData  "Reading Reward By Student / By Standard": for the open classes
//                 of a range (by standard and position; the walk stops at the first class whose
//                 standard has no reading settings), each current student's marks from January five
//                 years before to the end of the until-month, plus every READBKH.Marks above 0; the
//                 award per student, or the students per award level per class.
// A one-class report whose standard (the class code's first character) has no reading settings
// has no rows.
#include "framework/ClassLimit.h"
#include <QDate>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>

class DbConnection;
class MemDataset;
class QObject;

// The marks of READRK rows, with the activity table read once.
class TReaderMarks {
 public:
  explicit TReaderMarks(DbConnection& db);
  // The mark of one session row.
  int Mark(const QString& activity, const QVariant& listener, const QVariant& numSess) const;
  // The marks of the rows meeting the condition (SQL with '?' placeholders), per student.
  QMap<QString, int> ByStudent(const QString& where, const QVariantList& params) const;
  // The same, all students together.
  int Sum(const QString& where, const QVariantList& params) const;

 private:
  DbConnection& db_;
  QHash<QString, int> marks_;
};

struct TRderClassCriteria {
  int Year = 0;
  QString Class;
};

class TRderStuData {
 public:
  explicit TRderStuData(QObject* owner = nullptr);
  MemDataset* Master() const { return tblMaster; }
  // False when the class has no current student (nothing to print).
  bool Build(DbConnection& db, const TRderClassCriteria& c);

 private:
  MemDataset* tblMaster = nullptr;
};

class TRkYrData {
 public:
  explicit TRkYrData(QObject* owner = nullptr);
  MemDataset* Master() const { return tblMaster; }
  // False when the class has no current student (nothing to print).
  bool Build(DbConnection& db, const TRderClassCriteria& c);

 private:
  MemDataset* tblMaster = nullptr;
};

struct TRderStdCriteria {
  int Year = 0;
  QString Half = QStringLiteral("1-6");  // "1-6" or "7-12"
  TClassLimit Limit;                     // the classes whose pupils count (all unless limited)
};

class TRderStdData {
 public:
  explicit TRderStdData(QObject* owner = nullptr);
  MemDataset* Master() const { return tblMaster; }
  void Build(DbConnection& db, const TRderStdCriteria& c);

  QStringList MonthNames;  // MonthT1 .. MonthT6
  int TotalBk = 0, TotalStu = 0;
  double BkFrac = 0;

 private:
  MemDataset* tblMaster = nullptr;
};

struct TRkRwCriteria {
  QString FromClass, ToClass;
  int Year = 0;
  int EndMonth = 12;          // "Until Month"
  int Order = 0;              // 0 "Total#,Class", 1 "Class,Total#", 2 "Class,StuID"
  bool QualifyOnly = false;   // "View qualify student only"
};
// "12/2024": the until-month and the year.
QString RkRwYearText(const TRkRwCriteria& c);

class TRkRwStuData {
 public:
  explicit TRkRwStuData(QObject* owner = nullptr);
  MemDataset* Master() const { return tblMaster; }
  // False when the range holds no open class (nothing to print).
  bool Build(DbConnection& db, const TRkRwCriteria& c);
  static QStringList Orders();
  // The row order of an order choice: "TotalMk DESC;Class", "Class;TotalMk DESC", "Class;StuID".
  static QString OrderIndex(int order);

 private:
  MemDataset* tblMaster = nullptr;
};

class TRkRwStdData {
 public:
  explicit TRkRwStdData(QObject* owner = nullptr);
  MemDataset* Master() const { return tblMaster; }
  // False when the range holds no open class (nothing to print).
  bool Build(DbConnection& db, const TRkRwCriteria& c);

  int TotalStu = 0, TotalNlm = 0;
  QDate EndDate;  // the last day of the until-month

 private:
  MemDataset* tblMaster = nullptr;
};
