#pragma once
// The particulars the result analyses print beside a class or a class subject, read once per
// build: the class's description, position and form teacher, the subject teacher of a class
// subject, the names of serving teachers (a teacher who has left is not named), and subjects.
#include <QHash>
#include <QString>
#include <QVariant>

class DbConnection;

struct TClassInfo {
  bool Found = false;
  QVariant CDesc, FormTch, ClassPos;
};

struct TTeacherName {
  bool Found = false;
  QVariant Name, CName;
};

struct TSubjectInfo {
  QVariant Description, CDesc;
  int OrdSeq = 0;
};

class TAnalysisLookups {
 public:
  explicit TAnalysisLookups(DbConnection& db);
  TClassInfo Class(const QString& code) const { return classes_.value(code.trimmed()); }
  TTeacherName Teacher(const QVariant& code) const { return teachers_.value(code.toString().trimmed()); }
  // The subject teacher of a class subject; null when the class has no such row.
  QVariant SubjectTeacher(const QString& cls, const QString& subject) const;
  bool HasSubjectTeacherRow(const QString& cls, const QString& subject) const;
  // The class subject's weight in percent (ClassD.Percent); 0 when the class has no such row.
  int SubjectPercent(const QString& cls, const QString& subject) const;
  TSubjectInfo Subject(const QString& code) const { return subjects_.value(code.trimmed()); }

 private:
  QHash<QString, TClassInfo> classes_;
  QHash<QString, TTeacherName> teachers_;
  QHash<QString, QVariant> subjTch_;  // "class|subject"
  QHash<QString, int> subjPercent_;   // "class|subject"
  QHash<QString, TSubjectInfo> subjects_;
};
