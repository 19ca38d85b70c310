#pragma once
// What the report cards and the result sheets read besides the marks, each read once per print:
// the ranking tables, the classes with their form teachers and class-subject weights and subject
// teachers, and the students of a print. Also the sorted name=value lines the layouts read with
// GetValue, and the write-back of the yearly grades of MA01 and MA04 into the student record.
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

#include "framework/RankTables.h"

class DbConnection;
class MemDataset;

// Lines "name=value" kept in ascending order without regard to case; a line added twice is kept
// once. The text (lines joined by line breaks) is what a SubjStr memo holds.
class TNameValueList {
 public:
  void Add(const QString& name, const QString& value);
  // Adds a line made already, "name=value".
  void AddLine(const QString& line) {
    lines_.append(line);
    dirty_ = true;
  }
  // Replaces the value of an existing name; a name not in the list is left alone.
  void Replace(const QString& name, const QString& value);
  // Adds 1 to the number of an existing name.
  void Increment(const QString& name);
  bool Has(const QString& name) const;
  QString Value(const QString& name) const;  // "" when absent
  void Clear() {
    lines_.clear();
    dirty_ = false;
  }
  QString Text() const;
  const QStringList& Lines() const;

 private:
  // Lines are appended and put in order (duplicates dropped) when next read.
  void order() const;
  qsizetype find(const QString& name) const;
  mutable QStringList lines_;
  mutable bool dirty_ = false;
};

// The classes, the current teachers and the class subjects.
struct TClassDirectory {
  struct TClass {
    QString CDesc, FormTch, Session;
  };
  struct TTeacher {
    QString Name, CName;
  };
  struct TClassSubject {
    int Percent = 0;
    QString SubjTch;
  };
  QHash<QString, TClass> Classes;
  QHash<QString, TTeacher> Teachers;  // current teachers only
  QHash<QString, QHash<QString, TClassSubject>> Subjects;  // by class, then subject

  static TClassDirectory Load(DbConnection& db);
  // ClassD.Percent / 100, 0 when the row is missing or its Percent is 0.
  double Weight(const QString& cls, const QString& subject) const;
  const TTeacher* Teacher(const QString& code) const;
  const TClassSubject* Subject(const QString& cls, const QString& subject) const;
};

// The share of one counted mark in a divisor: its weight, at most a whole subject; 1 unweighted.
double CountShare(double weight);

// A student of a print: the selected columns by upper-case name.
struct TPrintedStudent {
  QVariantHash Values;
  QString Text(const char* column) const;
  QString Code() const { return Text("CODE"); }
  QString OldCode() const { return Text("OLDCODE").trimmed(); }
  // The key every mark, result, rank, attendance and photo look-up uses: OldCode when set.
  QString Key() const { return OldCode().isEmpty() ? Code() : OldCode(); }
  QString Class() const { return Text("CLASS"); }
  QString Standard() const { return Class().left(1); }
};

// What selects the students of a print.
struct TStudentSelection {
  QStringList Picked;  // the picked codes (multi-selection): only these, whatever class or status
  QString FromCode, ToCode, FromClass, ToClass;
  QString Status = QStringLiteral("C");  // "C" current, "Q" quit, "A" all
  bool NotGraduated = false;             // only GYear = 0
  // The class range is one of next year's classes (NewClass), ordered by NewClass and Code.
  bool ByNewClass = false;
};

// The students of a selection in class and sequence order (next year's class and code with
// ByNewClass); columns: the select list.
QList<TPrintedStudent> LoadResultStudents(DbConnection& db, const QString& columns, const TStudentSelection& sel);

// The yearly grade of a grade subject kept in the student record: Student.M<1|4>Gred<4..6>.
struct TGradeWriteBack {
  QString Code;    // the printed student's own Student.Code
  QString Column;  // one of M1Gred4..M4Gred6
  QString Grade;
  bool operator==(const TGradeWriteBack&) const = default;
};
// The column for subject MA01/MA04 in standard 4..6, "" for any other.
QString GradeWriteBackColumn(const QString& subject, const QString& standard);
// Writes them in one transaction.
void WriteBackGrades(DbConnection& db, const QList<TGradeWriteBack>& writes);

// Copies built rows (field values by name) into a defined work table, emptied first.
void FillWorkTable(MemDataset& t, const QList<QVariantHash>& rows);
// The same letting each row go once it is stored, so the rows and the table are not held whole
// at once (the rows are left empty).
void FillWorkTable(MemDataset& t, QList<QVariantHash>&& rows);

// A stored result text as a number: "*45" gives 45; an empty text or one that is not a number
// gives no value.
std::optional<double> StoredNumber(const QString& text);
// The present days of a stored attendance text "present/school days"; no value when unreadable.
std::optional<int> StoredPresentDays(const QString& text);
// A figure as the layouts print it: at most two decimals, no trailing zeros ("85", "85.5").
QString FigureText(double v);
// A grade with "*" before it when it does not occur in the standard's pass grades; "" stays "".
QString StarredGrade(const QString& grade, const QString& passGrades);
