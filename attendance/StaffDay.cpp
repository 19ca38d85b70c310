/*
 * Looks up staff in the Teacher table and derives the small values the day modules show or store
 * from them. CurrentTeacher is the one query: RequireServingTeacher turns its empty result into an
 * error for the user, while FillTeacherNames turns it into empty columns.
 */
#include "StaffDay.h"

#include <QSqlQuery>

#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

// A blank code is answered without a query. The struct is filled by position, so the SELECT list,
// the value indexes and the field order of TStaffMember must change together.
std::optional<TStaffMember> CurrentTeacher(DbConnection& db, const QString& code) {
  if (code.trimmed().isEmpty()) return std::nullopt;
  QSqlQuery q = db.Execute(
      QStringLiteral("SELECT Code, Name, CName, Sex, TchType, Session, QDate FROM Teacher WHERE Code = ? AND QDate IS NULL"),
      {code});
  if (!q.next()) return std::nullopt;
  return TStaffMember{q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString(),
                      q.value(3).toString(), q.value(4).toString().trimmed(), q.value(5).toString().trimmed(),
                      q.value(6).toDate()};
}

TStaffMember RequireServingTeacher(DbConnection& db, const QString& code, const QDate& day) {
  if (code.trimmed().isEmpty()) throw EQuorvelError(QStringLiteral("Teacher ID Cannot Be Blank !"));
  const std::optional<TStaffMember> t = CurrentTeacher(db, code);
  if (!t) throw EQuorvelError(QStringLiteral("Code ") + code + QStringLiteral(" Not Found !"));
  if (t->QuitDate.isValid() && t->QuitDate <= day)
    throw EQuorvelError(QStringLiteral("Teacher Code ") + code + QStringLiteral(" Already Quit !"));
  return *t;
}

QString StaffHolidayCalendar(const QString& tchType) {
  return tchType.trimmed() == u"T" ? QStringLiteral("7") : QStringLiteral("8");
}

// The empty value is tested first, or it would come out as "P".
QString StaffSexText(const QString& sex) {
  if (sex.isEmpty()) return {};
  return sex == u"M" ? QStringLiteral("L") : QStringLiteral("P");
}

// Writes to the row, so the dataset must already be in an editing state; an unknown code clears
// names left from an earlier one.
void FillTeacherNames(DbConnection& db, Dataset& ds, const QString& code) {
  const std::optional<TStaffMember> t = CurrentTeacher(db, code);
  ds.FieldByName(QStringLiteral("NAME")).SetValue(t ? QVariant(t->Name) : QVariant());
  ds.FieldByName(QStringLiteral("CNAME")).SetValue(t ? QVariant(t->CName) : QVariant());
  ds.FieldByName(QStringLiteral("SEX")).SetValue(t ? QVariant(t->Sex) : QVariant());
}

QString DayReference(const QDate& day) { return day.toString(QStringLiteral("dd/MM/yyyy")); }
