#pragma once
// What the staff day modules (sign-in log, absences, announcements) share: the serving teacher a
// new row names, the holiday calendar of a teacher, the display of the sex column, and the audit
// reference of a day.
#include <QDate>
#include <QString>
#include <optional>

class DbConnection;
class Dataset;

struct TStaffMember {
  QString Code, Name, CName, Sex, TchType, Session;
  QDate QuitDate;
};

// The serving teacher (no quit date) of the code; none when there is no such teacher.
std::optional<TStaffMember> CurrentTeacher(DbConnection& db, const QString& code);
// The teacher a new row of the day names: "Teacher ID Cannot Be Blank !" when it names none,
// "Code <code> Not Found !" when he is not serving, "Teacher Code <code> Already Quit !" when he
// quit on or before the day.
TStaffMember RequireServingTeacher(DbConnection& db, const QString& code, const QDate& day);
// The holiday calendar a teacher follows: standard "7" for the teachers (TchType "T"), "8" for
// every other kind of staff.
QString StaffHolidayCalendar(const QString& tchType);
// The sex column as shown: "L" for "M", "P" for anything else, "" for none.
QString StaffSexText(const QString& sex);
// Copies the teacher's NAME, CNAME and SEX into the row (empty when he is not serving).
void FillTeacherNames(DbConnection& db, Dataset& ds, const QString& code);
// The audit reference of a day: "dd/mm/yyyy".
QString DayReference(const QDate& day);

inline const QString HolidayEnteredMessage = QStringLiteral("Holiday's Date entered !");
inline const QString RecordAlreadyExistMessage = QStringLiteral("Record Already Exist !");
