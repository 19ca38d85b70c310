/*
 * Builds test data by plain INSERT and DELETE statements and reads results back through datasets.
 * Fixture keeps no state of its own: what its calls share is the database, so rows stay until
 * clear removes them. A test empties its tables first, then adds the school year, classes and
 * students, and last the marks. The free functions read a finished dataset, and they move its
 * cursor as they go.
 */
#pragma once
// A small school for the attendance report tests: a school year of 2026 (2 January to
// 20 November), helpers to add classes, students, register lines, holidays and staff, and to read
// a work table's column.
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include "framework/SysSettings.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace attrep {

// A null variant that still carries the date type, so it binds as a typed SQL NULL.
inline QVariant NoDate() { return QVariant(QMetaType(QMetaType::QDate)); }

// A student's line of an attendance sheet as its day marks "D1".."D31" joined, "." for an empty
// day; "<none>" without his line.
inline QString Days(Dataset& ds, const QString& stuId) {
  if (!ds.Locate(QStringLiteral("STUID"), stuId)) return QStringLiteral("<none>");
  QString s;
  // The loop covers 31 columns whatever the month, so one mark "S" on the 3rd gives "..S" followed
  // by 28 dots.
  for (int d = 1; d <= 31; ++d) {
    const QString m = ds.FieldValue(QStringLiteral("D") + QString::number(d)).toString();
    s += m.isEmpty() ? QStringLiteral(".") : m;
  }
  return s;
}
// A default-constructed QDate is invalid, so an argument left as {} is stored as NULL.
inline QVariant DateOrNull(const QDate& d) { return d.isValid() ? QVariant(d) : NoDate(); }

// Holds only a reference, so the TdmMain must outlive it; the methods can be const because they
// change the database, not the fixture.
struct Fixture {
  TdmMain& main;
  DbConnection& db() const { return *main.db; }
  void exec(const QString& sql, const QVariantList& params = {}) const { db().ExecuteNonQuery(sql, params); }

  // Tables are emptied in the order given, so name detail tables before their masters, as with
  // AbsentD before Absent.
  void clear(std::initializer_list<const char*> tables) const {
    for (const char* t : tables) exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
  }
  void schoolYear(int absInit = 0) const {
    // The two spans leave 30 May to 14 June 2026 outside both.
    UpsertSingleRow(db(), QStringLiteral("SysConfig"),
                    {QStringLiteral("StDate1"), QStringLiteral("EnDate1"), QStringLiteral("StDate2"), QStringLiteral("EnDate2"),
                     QStringLiteral("AbsInit")},
                    {QDate(2026, 1, 2), QDate(2026, 5, 29), QDate(2026, 6, 15), QDate(2026, 11, 20), absInit});
  }
  void cls(const QString& code, int pos = 1, int closed = 0) const {
    // The standard is the first character of the code: "3A" gives "3", and "10A" would give "1".
    exec(QStringLiteral("INSERT INTO Class (Code, CDesc, ClassStd, ClassPos, Closed) VALUES (?, ?, ?, ?, ?)"),
         {code, QStringLiteral("Kelas ") + code, code.left(1), pos, closed});
  }
  void student(const QString& code, const QString& c, const QString& sex, const QDate& reg, const QDate& quit = {},
               const QDate& transfer = {}, const QString& race = QStringLiteral("M"),
               const QString& nation = QStringLiteral("MALAYSIA"), int seq = 0, int gyear = 0) const {
    exec(QStringLiteral("INSERT INTO Student (Code, Name, CName, Class, SeqNo, Sex, Race, Nation, RegDate, QDate, TDate, GYear) "
                        "VALUES (?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {code, QStringLiteral("Murid ") + code, c, seq, sex, race, nation, reg, DateOrNull(quit), DateOrNull(transfer), gyear});
  }
  // A register line; the register of the day is made when missing.
  void mark(const QString& c, const QDate& d, const QString& stu, const QString& type) const {
    // The register row goes in before its line, so no line is left without one.
    takeRegister(c, d);
    // Numbers run on from the lines already stored: with two present the new one gets 3. This
    // relies on lines only being added.
    const int item = db().Scalar(QStringLiteral("SELECT COUNT(*) FROM AbsentD WHERE Class = ? AND AbsDate = ?"), {c, d}).toInt() + 1;
    exec(QStringLiteral("INSERT INTO AbsentD (Class, AbsDate, ItemNo, StuID, AbsType) VALUES (?, ?, ?, ?, ?)"), {c, d, item, stu, type});
  }
  void takeRegister(const QString& c, const QDate& d) const {
    // Calling again for the same class and day adds nothing; called alone, it leaves a register
    // without lines.
    if (!db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Absent WHERE Class = ? AND AbsDate = ?"), {c, d}).toInt())
      exec(QStringLiteral("INSERT INTO Absent (Class, AbsDate) VALUES (?, ?)"), {c, d});
  }
  void holiday(const QString& standard, const QDate& d, const QString& desc = QStringLiteral("Cuti")) const {
    exec(QStringLiteral("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES (?, ?, ?)"), {standard, d, desc});
  }
  void teacher(const QString& code, const QString& type, const QString& session, const QDate& reg = QDate(2020, 1, 2),
               const QDate& quit = {}, const QString& pos = {}) const {
    exec(QStringLiteral("INSERT INTO Teacher (Code, Name, CName, Sex, TchType, Session, PosTitle, RegDate, QDate) "
                        "VALUES (?, ?, '', 'M', ?, ?, ?, ?, ?)"),
         {code, QStringLiteral("Cikgu ") + code, type, session, pos, reg, DateOrNull(quit)});
  }
  void log(const QString& tch, const QDateTime& at, const QString& type, const QString& remark = {}) const {
    exec(QStringLiteral("INSERT INTO TchLog (LogDate, TchID, LogType, Remark) VALUES (?, ?, ?, ?)"), {at, tch, type, remark});
  }
  // One stored absence day of an entry running to `to`.
  void absence(const QString& tch, const QDate& day, const QDate& to, const QString& reason, const QString& type = QStringLiteral("0"),
               const QString& remark = {}) const {
    // Each day needs its own call with the same end: 4 to 6 March takes three calls, all with `to`
    // on the 6th.
    exec(QStringLiteral("INSERT INTO TchAbs (AbDate, TchID, ToDate, AType, Reason, Remark) VALUES (?, ?, ?, ?, ?, ?)"),
         {day, tch, to, type, reason, remark});
  }
};

inline QStringList Column(Dataset& ds, const QString& field) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldValue(field).toString();
  return out;
}

// The row whose key field holds the value (false when none).
inline bool Seek(Dataset& ds, const QString& field, const QVariant& value) {
  // Each search restarts at the first row, and a match leaves the cursor there for the caller to
  // read. Values compare as variants, so pass the field's own type.
  for (ds.First(); !ds.Eof(); ds.Next())
    if (ds.FieldValue(field) == value) return true;
  return false;
}

}  // namespace attrep
