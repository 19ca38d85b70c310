#pragma once
// THCRepSource, what the head-count report builders read once per run: the head-count and result
// settings of every standard, the year's marks of the class range, the sheets stored for the
// year, the classes with their form teachers, the current teachers and the subject teachers. It
// gives a student's computed starting mark (TOV), target (ETR) and tracked-test marks, the grade
// of a value by the standard's bands, and the current students of a range in class and seat
// order. A standard without head-count or result settings is not usable; it is remembered once
// for the report's warning.
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "framework/StdSettings.h"
#include "headcount/HCountCalc.h"

class DbConnection;
class MemDataset;
class QSqlQuery;
class TYearMarkIndex;

struct THCRepStudent {
  QString Code, Name, CName, Class, Sex, ResultGrp;
  int SeqNo = 0;
  QHash<QString, QString> Upsr;  // paper code -> the student's UPSR grade
  QString Standard() const { return Class.left(1); }
  // "L" for "M", else "P".
  QString SexText() const;
};

struct THCRepSubject {
  QString Code, Desc, CDesc;
};

struct THCRepSheet {
  QString Class, Subject, Desc, CDesc;  // the subject's descriptions
  int Year = 0;
};

struct THCRepNames {
  QString Name, CName;
};

class THCRepSource {
 public:
  // The marks are those of the classes fromClass..toClass in year.
  THCRepSource(DbConnection& db, int year, const QString& fromClass, const QString& toClass);
  ~THCRepSource();

  DbConnection& Db() const { return db_; }
  int Year() const { return year_; }
  const THeadCountDef& HeadCount(const QString& standard) const;
  const TStandardSettings& Settings(const QString& standard) const;
  // Both settings rows are there; a standard without them is named in Missing().
  bool Usable(const QString& standard);
  QStringList Missing() const { return missing_; }
  // "D" is a pass grade of the standard.
  bool DPasses(const QString& standard) const;

  // The class has a sheet for the subject in the year.
  bool HasSheet(const QString& cls, const QString& subject) const;
  // The grade of a value of 0 or more by the standard's bands ("" below 0 or outside the bands).
  QString Grade(const QString& standard, double value) const;
  // The starting mark computed by the standard's settings (-1 when none).
  double ComputedTov(const QString& standard, const QString& student, const QString& subject) const;
  // The target of a starting mark at a rate.
  static double ComputedEtr(double tov, int rate) { return HCTarget(tov, HCIncrease(tov, rate)); }
  // The mark of tracked test k (1..4) by the standard's settings (below 0: none).
  double TrackedMark(const QString& standard, int k, const QString& student, const QString& subject) const;

  // The current students of the class range (and of the code range when given), class and seat.
  QList<THCRepStudent> Students(const QString& fromClass, const QString& toClass, const QString& fromCode = {},
                                const QString& toCode = {}) const;
  // The sheets of the year for the class and subject ranges, in class and subject order.
  QList<THCRepSheet> Sheets(const QString& fromClass, const QString& toClass, const QString& fromSubject,
                            const QString& toSubject) const;
  // Each current student of the class range with each UPSR subject of the subject range (code
  // order, then class and seat order) his class has no sheet for, skipping the standards that are
  // not usable.
  void ForEachUnsheeted(const QString& fromClass, const QString& toClass, const QString& fromSubject, const QString& toSubject,
                        const std::function<void(const THCRepStudent&, const THCRepSubject&)>& line);
  // A student as the query of a sheet's line reads him (columns Name, CName, Sex, ResultGrp and
  // the UPSR papers' columns).
  static THCRepStudent StudentOf(const QSqlQuery& q);
  // "s.UPSRB1, s.UPSRB2, ...": the UPSR columns of Student aliased s.
  static QString UpsrColumns();

  QString ClassDesc(const QString& cls) const { return classes_.value(cls).first; }
  QString FormTeacher(const QString& cls) const { return classes_.value(cls).second; }
  QString SubjectTeacher(const QString& cls, const QString& subject) const;
  // The names of a current teacher (empty for any other).
  THCRepNames Teacher(const QString& code) const { return teachers_.value(code); }

 private:
  DbConnection& db_;
  int year_ = 0;
  QMap<QString, THeadCountDef> hcDefs_;
  QMap<QString, TStandardSettings> settings_;
  std::unique_ptr<MemDataset> marks_;
  std::unique_ptr<TYearMarkIndex> index_;
  QSet<QString> sheets_;
  QHash<QString, QPair<QString, QString>> classes_;  // code -> description, form teacher
  QHash<QString, THCRepNames> teachers_;
  QHash<QString, QString> subjectTeachers_;  // class TAB subject
  QStringList missing_;
};
