/*
 * Reads the Class, Teacher, ClassD and Subject tables into hashes in the constructor and answers
 * each lookup from them, so a later change in the database shows only in a new object.
 */
#include "AnalysisLookups.h"

#include <QSqlQuery>

#include "platform/db/Connection.h"

TAnalysisLookups::TAnalysisLookups(DbConnection& db) {
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, CDesc, FormTch, ClassPos FROM Class"));
    while (q.next()) classes_.insert(q.value(0).toString().trimmed(), {true, q.value(1), q.value(2), q.value(3)});
  }
  {
    // A code this filter drops comes back from Teacher() as a default TTeacherName, with Found
    // false.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Name, CName FROM Teacher WHERE QDate IS NULL"));
    while (q.next()) teachers_.insert(q.value(0).toString().trimmed(), {true, q.value(1), q.value(2)});
  }
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Subject, SubjTch, Percent FROM ClassD"));
    while (q.next()) {
      // The lookups must build the same trimmed key: class "3B" and subject "BM" give "3B|BM".
      const QString key = q.value(0).toString().trimmed() + u'|' + q.value(1).toString().trimmed();
      subjTch_.insert(key, q.value(2));
      subjPercent_.insert(key, q.value(3).toInt());
    }
  }
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Description, CDesc, OrdSeq FROM Subject"));
    while (q.next()) subjects_.insert(q.value(0).toString().trimmed(), {q.value(1), q.value(2), q.value(3).toInt()});
  }
}

QVariant TAnalysisLookups::SubjectTeacher(const QString& cls, const QString& subject) const {
  return subjTch_.value(cls.trimmed() + u'|' + subject.trimmed());
}

bool TAnalysisLookups::HasSubjectTeacherRow(const QString& cls, const QString& subject) const {
  // Tells a row whose teacher is null from no row at all, which SubjectTeacher answers alike.
  return subjTch_.contains(cls.trimmed() + u'|' + subject.trimmed());
}

int TAnalysisLookups::SubjectPercent(const QString& cls, const QString& subject) const {
  return subjPercent_.value(cls.trimmed() + u'|' + subject.trimmed());
}
