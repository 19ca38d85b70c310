/*
 * Builds four staff attendance sheets in memory: one row per log entry of a day, one day per
 * teacher, seven days side by side per teacher, and one row per teacher and day of a period. Log
 * entries and absences are read into the same event structure, sorted by teacher and time, and
 * merged into the rows of a dataset owned by the base sheet. A Build calls Start first, which
 * empties the dataset and checks the code range; the first three end with Finish, which applies
 * the chosen order, while the monthly one sets its own. While rows are merged, the dataset's index
 * must match the key given to FindKey.
 */
#include "TchLogLsData.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include "attendance/AttRepFuc.h"
#include "attendance/StaffDay.h"
#include "framework/General.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
// Both bounds are used inclusively, so a day runs from 00:00:00 to 23:59:59.
QDateTime DayStart(const QDate& d) { return QDateTime(d, QTime(0, 0)); }
QDateTime DayEnd(const QDate& d) { return QDateTime(d, QTime(23, 59, 59)); }

QString DayRemark(DbConnection& db, const QDate& d) {
  return db.Scalar(QStringLiteral("SELECT LogRem FROM TchLogH WHERE LogDate = ?"), {DayStart(d)}).toString();
}

void Set(MemDataset& m, const QString& field, const QVariant& v) { m.FieldByName(field).SetValue(v); }
QString Text(const MemDataset& m, const QString& field) { return m.FieldByName(field).AsString(); }

// A row of a log or absence statement with its teacher's columns.
struct TTchEvent {
  // Type holds the log type or the absence kind, depending on the statement the row came from;
  // Reason is filled for absences only.
  QString TchID, Name, CName, TchType, Session, PosTitle, Type, Remark, Reason;
  // The moment of a log entry; for an absence, midnight of its day.
  QDateTime At;
  QDate ToDate;
};

// Serves both statements and tells them apart by the presence of the LOGTYPE column. QSqlRecord
// finds names regardless of case, so "LOGTYPE" matches LogType in the SELECT. A column read here
// must be in the statement's column list.
TTchEvent LogEvent(const QSqlQuery& q) {
  const QSqlRecord r = q.record();
  TTchEvent e;
  e.TchID = q.value(r.indexOf(QStringLiteral("TCHID"))).toString();
  e.Name = q.value(r.indexOf(QStringLiteral("NAME"))).toString();
  e.CName = q.value(r.indexOf(QStringLiteral("CNAME"))).toString();
  e.TchType = q.value(r.indexOf(QStringLiteral("TCHTYPE"))).toString();
  e.Session = q.value(r.indexOf(QStringLiteral("SESSION"))).toString();
  e.PosTitle = q.value(r.indexOf(QStringLiteral("POSTITLE"))).toString();
  e.Remark = q.value(r.indexOf(QStringLiteral("REMARK"))).toString();
  if (int i = r.indexOf(QStringLiteral("LOGTYPE")); i >= 0) {
    e.Type = q.value(i).toString().trimmed();
    e.At = q.value(r.indexOf(QStringLiteral("LOGDATE"))).toDateTime();
  } else {
    e.Type = q.value(r.indexOf(QStringLiteral("ATYPE"))).toString().trimmed();
    e.Reason = q.value(r.indexOf(QStringLiteral("REASON"))).toString();
    e.At = DayStart(DateValue(q.value(r.indexOf(QStringLiteral("ABDATE")))));
    e.ToDate = DateValue(q.value(r.indexOf(QStringLiteral("TODATE"))));
  }
  return e;
}

// Shared by both statements, which must therefore give the Teacher table the alias t.
const QString kTeacherColumns = QStringLiteral("t.Name, t.CName, t.TchType, t.Session, t.PosTitle");

// The log entries of the range between two moments, with the teacher conditions.
std::vector<TTchEvent> LogEntries(DbConnection& db, const TTchRepCriteria& c, const QDateTime& from, const QDateTime& to) {
  // These four values belong to the first four question marks; TchCondition gets the list after
  // them, so its text has to follow theirs in the statement.
  QVariantList params{c.FromCode, c.ToCode, from, to};
  // The Build methods rely on this sort order. Time order makes the first sign-in met the earliest
  // and the last sign-out met the latest; teacher order lets them notice a new teacher by
  // comparing with the previous entry.
  const QString sql = QStringLiteral("SELECT l.TchID, l.LogDate, l.LogType, l.Remark, ") + kTeacherColumns +
                      QStringLiteral(" FROM TchLog l, Teacher t WHERE l.TchID = t.Code AND l.TchID >= ? AND l.TchID <= ? "
                                     "AND l.LogDate >= ? AND l.LogDate <= ?") +
                      TchCondition(c, QStringLiteral("t."), params) + QStringLiteral(" ORDER BY l.TchID, l.LogDate");
  std::vector<TTchEvent> out;
  QSqlQuery q = db.Execute(sql, params);
  while (q.next()) out.push_back(LogEvent(q));
  return out;
}

// The absences (not of kind "L") of the range between two days.
std::vector<TTchEvent> Absences(DbConnection& db, const TTchRepCriteria& c, const QDate& from, const QDate& to) {
  // An absence without a kind is left out as well, because NULL <> 'L' is not true in SQL.
  QVariantList params{c.FromCode, c.ToCode, from, to};
  const QString sql = QStringLiteral("SELECT a.TchID, a.AbDate, a.ToDate, a.AType, a.Reason, a.Remark, ") + kTeacherColumns +
                      QStringLiteral(" FROM TchAbs a, Teacher t WHERE a.TchID = t.Code AND a.TchID >= ? AND a.TchID <= ? "
                                     "AND a.AbDate >= ? AND a.AbDate <= ? AND a.AType <> 'L'") +
                      TchCondition(c, QStringLiteral("t."), params) + QStringLiteral(" ORDER BY a.TchID, a.AbDate");
  std::vector<TTchEvent> out;
  QSqlQuery q = db.Execute(sql, params);
  while (q.next()) out.push_back(LogEvent(q));
  return out;
}

void TeacherFields(MemDataset& m) {
  m.AddField(QStringLiteral("TchID"), FieldType::String, 10);
  m.AddField(QStringLiteral("TchName"), FieldType::String, 70);
  m.AddField(QStringLiteral("TchCName"), FieldType::String, 20);
}

// Writes into the current row, which the caller must have appended or put into edit and must post
// afterwards. Session and position title are stored as descriptions. Pass position as false for a
// dataset without a Position column, as the monthly sheet does.
void SetTeacher(MemDataset& m, const TTchDescriptions& d, const QString& code, const QString& name, const QString& cname,
                const QString& session, const QString& pos, bool position = true) {
  Set(m, QStringLiteral("TchID"), code);
  Set(m, QStringLiteral("TchName"), name);
  Set(m, QStringLiteral("TchCName"), cname);
  Set(m, QStringLiteral("Session"), d.Session(session));
  Set(m, QStringLiteral("PosTitle"), d.PosTitle(pos));
  if (position) Set(m, QStringLiteral("Position"), d.Position(pos));
}
void SetTeacher(MemDataset& m, const TTchDescriptions& d, const TTchListRow& t) {
  SetTeacher(m, d, t.Code, t.Name, t.CName, t.Session, t.PosTitle);
}
void SetTeacher(MemDataset& m, const TTchDescriptions& d, const TTchEvent& e, bool position = true) {
  SetTeacher(m, d, e.TchID, e.Name, e.CName, e.Session, e.PosTitle, position);
}

// A late arrival, "L", is a sign-in too. Sign-outs are tested separately as "O", so a type that is
// neither is not taken for a sign-out where that test is made.
bool IsSignIn(const QString& type) { return type == u"I" || type == u"L"; }

// An absence on a row: the empty times become "-" and the remark is the absence's.
void SetAbsent(MemDataset& m, const TTchEvent& a) {
  // Only empty times are replaced: a teacher who signed in and was later marked absent keeps his
  // sign-in time and gets "-" for the sign-out. The caller opens and posts the row.
  for (const QString& f : {QStringLiteral("SignInTime"), QStringLiteral("SignOutTime")})
    if (Text(m, f).isEmpty()) Set(m, f, QStringLiteral("-"));
  Set(m, QStringLiteral("Remark"), a.Remark);
}

// A later sign-out on a row: its time, and its remark after the sign-in's.
void SetSignOut(MemDataset& m, const TTchEvent& e, const QString& inText) {
  // Opens and posts the row itself, which must already be the current one. The remark is rebuilt
  // from inText and not from the field, so with "IN: a" a first sign-out remark b gives "IN: a;
  // OUT: b" and a second one c gives "IN: a; OUT: c". A sign-out without a remark changes the time
  // only.
  m.Edit();
  Set(m, QStringLiteral("SignOutTime"), LogTimeText(e.At));
  if (!e.Remark.isEmpty()) Set(m, QStringLiteral("Remark"), inText + QStringLiteral("; OUT: ") + e.Remark);
  m.Post();
}
}  // namespace

// Only names the dataset; each derived constructor adds its own columns and then creates it, which
// must happen before Start is called.
TTchLogSheet::TTchLogSheet(TdmMain& main) : main_(main), master_(std::make_unique<MemDataset>()) {
  master_->Name = QStringLiteral("tblMaster");
}

TTchLogSheet::~TTchLogSheet() = default;

MemDataset& TTchLogSheet::Start(const TTchRepCriteria& c) {
  MemDataset& m = *master_;
  m.SetIndexFieldNames(QString());
  m.EmptyDataSet();
  // Checked after emptying, so a rejected range does not leave the rows of an earlier run in the
  // sheet.
  CheckTeacherRange(c);
  return m;
}

void TTchLogSheet::Finish(const TTchLogOrder& orders, int order) {
  // An order outside the list falls back to the first index, so the list must hold at least one.
  master_->SetIndexFieldNames(orders.Indexes.value(order, orders.Indexes.first()));
  master_->First();
}

// ----- Teacher Log Listing --------------------------------------------------------------------

TTchLogData::TTchLogData(TdmMain& main) : TTchLogSheet(main) {
  MemDataset& m = *master_;
  m.AddField(QStringLiteral("SignDate"), FieldType::DateTime);
  TeacherFields(m);
  m.AddField(QStringLiteral("SignTime"), FieldType::String, 20);
  m.AddField(QStringLiteral("Session"), FieldType::String, 35);
  m.AddField(QStringLiteral("PosTitle"), FieldType::String, 35);
  m.AddField(QStringLiteral("Position"), FieldType::Smallint);
  m.AddField(QStringLiteral("LogType"), FieldType::String, 4);
  m.AddField(QStringLiteral("Remark"), FieldType::String, 70);
  m.AddField(QStringLiteral("LogRem"), FieldType::Memo);
  m.CreateDataSet();
}

TTchLogOrder TTchLogData::Orders() {
  // Captions and index fields correspond by place: order 2, "Position", sorts by "Position;TchID".
  // Both lists must be changed together.
  return {{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Position"), QStringLiteral("Time")},
          {QStringLiteral("TchID"), QStringLiteral("TchName"), QStringLiteral("Position;TchID"), QStringLiteral("SignTime")},
          0};
}

// Works in three passes: absences, log entries, then the listed teachers who had neither. A
// teacher can therefore have several rows, but each listed one has at least one.
void TTchLogData::Build(const TTchRepCriteria& c) {
  MemDataset& m = Start(c);
  DbConnection& db = *main_.db;
  const std::vector<TTchListRow> teachers = TeacherList(db, c, c.Date);
  if (teachers.empty()) return;
  const TTchDescriptions desc(db);
  const QString remark = DayRemark(db, c.Date);
  QSet<QString> listed;
  // Starts a row and leaves it open, so each caller fills in the rest and posts. It also notes the
  // teacher as listed, which keeps him out of the third pass.
  auto begin = [&](const TTchEvent& e) {
    m.Append();
    SetTeacher(m, desc, e);
    Set(m, QStringLiteral("SignDate"), DayStart(c.Date));
    Set(m, QStringLiteral("LogRem"), remark);
    listed.insert(e.TchID);
  };
  for (const TTchEvent& a : Absences(db, c, c.Date, c.Date)) {
    begin(a);
    const bool absent = a.Type == u"0";
    Set(m, QStringLiteral("LogType"), absent ? QStringLiteral("-") : a.Type);
    Set(m, QStringLiteral("SignTime"), absent ? QStringLiteral("Tidak Hadir") : QStringLiteral("Lewat"));
    Set(m, QStringLiteral("Remark"), a.Remark);
    m.Post();
  }
  for (const TTchEvent& e : LogEntries(db, c, DayStart(c.Date), DayEnd(c.Date))) {
    begin(e);
    Set(m, QStringLiteral("Remark"), e.Remark);
    Set(m, QStringLiteral("LogType"), e.Type == u"I" ? QStringLiteral("IN") : e.Type == u"L" ? QStringLiteral("LATE") : QStringLiteral("OUT"));
    Set(m, QStringLiteral("SignTime"), LogTimeText(e.At));
    m.Post();
  }
  // The remaining teachers get a row without time or type, so that a missing sign-in shows on the
  // sheet.
  for (const TTchListRow& t : teachers) {
    if (listed.contains(t.Code)) continue;
    m.Append();
    SetTeacher(m, desc, t);
    Set(m, QStringLiteral("SignDate"), DayStart(c.Date));
    Set(m, QStringLiteral("LogRem"), remark);
    m.Post();
  }
  Finish(Orders(), c.Order);
}

// ----- Teacher Daily Log Listing --------------------------------------------------------------

TTchDLogData::TTchDLogData(TdmMain& main) : TTchLogSheet(main) {
  MemDataset& m = *master_;
  m.AddField(QStringLiteral("SignDate"), FieldType::DateTime);
  TeacherFields(m);
  m.AddField(QStringLiteral("SignInTime"), FieldType::String, 20);
  m.AddField(QStringLiteral("SignOutTime"), FieldType::String, 20);
  m.AddField(QStringLiteral("Session"), FieldType::String, 35);
  m.AddField(QStringLiteral("PosTitle"), FieldType::String, 35);
  m.AddField(QStringLiteral("Position"), FieldType::Smallint);
  m.AddField(QStringLiteral("Remark"), FieldType::Memo);
  m.AddField(QStringLiteral("DOWSignD"), FieldType::String, 10);
  m.AddField(QStringLiteral("WOYSignD"), FieldType::Smallint);
  m.AddField(QStringLiteral("LogRem"), FieldType::Memo);
  m.CreateDataSet();
}

TTchLogOrder TTchDLogData::Orders() {
  return {{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Position,Name"), QStringLiteral("Time")},
          {QStringLiteral("TchID"), QStringLiteral("TchName"), QStringLiteral("Position;TchName"), QStringLiteral("SignInTime")},
          1};
}

// Has two forms. With ViewAll each log entry becomes a row of its own; otherwise each teacher gets
// one row beforehand, into which his first sign-in and last sign-out are merged. Absences are
// applied last in both.
void TTchDLogData::Build(const TTchRepCriteria& c) {
  MemDataset& m = Start(c);
  DbConnection& db = *main_.db;
  const std::vector<TTchListRow> teachers = TeacherList(db, c, c.Date, c.Date);
  if (teachers.empty()) return;
  const TTchDescriptions desc(db);
  const QString remark = DayRemark(db, c.Date);
  // FindKey below looks rows up by teacher code through this index; Finish replaces it with the
  // print order.
  m.SetIndexFieldNames(QStringLiteral("TchID"));
  auto day = [&] {
    Set(m, QStringLiteral("SignDate"), DayStart(c.Date));
    Set(m, QStringLiteral("LogRem"), remark);
    Set(m, QStringLiteral("DOWSignD"), EnglishDayName(c.Date));
    // This is the ISO week, so a 1 January that falls on a Friday counts as week 53.
    Set(m, QStringLiteral("WOYSignD"), c.Date.weekNumber());
  };
  if (!c.ViewAll)
    for (const TTchListRow& t : teachers) {
      m.Append();
      SetTeacher(m, desc, t);
      day();
      m.Post();
    }
  QString inText, lastTeacher;
  for (const TTchEvent& e : LogEntries(db, c, DayStart(c.Date), DayEnd(c.Date))) {
    if (c.ViewAll) {
      m.Append();
      SetTeacher(m, desc, e);
      day();
      // A late sign-in says so where the entry's remark prints, as the per-entry listing's type does.
      Set(m, QStringLiteral("Remark"),
          e.Type == u"L" ? (e.Remark.isEmpty() ? QStringLiteral("LATE") : QStringLiteral("LATE: ") + e.Remark) : e.Remark);
      // In this form an entry that is not a sign-in goes to the sign-out column, whatever its
      // type.
      Set(m, IsSignIn(e.Type) ? QStringLiteral("SignInTime") : QStringLiteral("SignOutTime"), LogTimeText(e.At));
      m.Post();
      continue;
    }
    // Forgets the previous teacher's sign-in remark, which would otherwise appear in front of this
    // teacher's sign-out remark.
    if (e.TchID != lastTeacher) inText.clear();
    lastTeacher = e.TchID;
    // Entries of someone not on the teacher list have no row and are passed over.
    if (!m.FindKey({e.TchID})) continue;
    if (IsSignIn(e.Type)) {
      // The earliest sign-in stands: of 07:10 and 07:45 the row keeps 07:10, and the later entry's
      // remark is dropped with it.
      if (!Text(m, QStringLiteral("SignInTime")).isEmpty()) continue;
      m.Edit();
      Set(m, QStringLiteral("SignInTime"), LogTimeText(e.At));
      if (!e.Remark.isEmpty()) {
        inText = QStringLiteral("IN: ") + e.Remark;
        Set(m, QStringLiteral("Remark"), inText);
      }
      m.Post();
    } else if (e.Type == u"O") {
      SetSignOut(m, e, inText);
    }
  }
  for (const TTchEvent& a : Absences(db, c, c.Date, c.Date)) {
    // With ViewAll no rows were laid out beforehand, so an absent teacher without a log entry gets
    // his row here.
    if (m.FindKey({a.TchID})) {
      m.Edit();
    } else {
      m.Append();
      SetTeacher(m, desc, a);
      day();
    }
    SetAbsent(m, a);
    m.Post();
  }
  Finish(Orders(), c.Order);
}

// ----- Teacher Weekly Log Listing -------------------------------------------------------------

TTchWLogData::TTchWLogData(TdmMain& main) : TTchLogSheet(main) {
  MemDataset& m = *master_;
  TeacherFields(m);
  m.AddField(QStringLiteral("Session"), FieldType::String, 35);
  m.AddField(QStringLiteral("PosTitle"), FieldType::String, 35);
  m.AddField(QStringLiteral("Position"), FieldType::Smallint);
  // Each day has its own numbered columns: 1 is the chosen date and 7 the day six days before it.
  for (int n = 1; n <= 7; ++n) m.AddField(QStringLiteral("SignDate%1").arg(n), FieldType::DateTime);
  for (int n = 1; n <= 7; ++n) m.AddField(QStringLiteral("SignInTime%1").arg(n), FieldType::String, 20);
  for (int n = 1; n <= 7; ++n) m.AddField(QStringLiteral("SignOutTime%1").arg(n), FieldType::String, 20);
  for (int n = 1; n <= 7; ++n) m.AddField(QStringLiteral("DOWSignD%1").arg(n), FieldType::String, 10);
  m.CreateDataSet();
}

TTchLogOrder TTchWLogData::Orders() {
  return {{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Position,Name")},
          {QStringLiteral("TchID"), QStringLiteral("TchName"), QStringLiteral("Position;TchName")},
          0};
}

// Gives the column number of a day by day-of-month arithmetic; day must lie within the seven days
// ending at last. A result below 1 means the day is in the previous month, whose length is then
// added. With last on 3 March and day on 27 February of a 28-day February: 3 - 27 + 1 = -23, plus
// 28 gives 5.
int TTchWLogData::Slot(const QDate& last, const QDate& day) {
  int n = last.day() - day.day() + 1;
  if (n < 1) n += last.addDays(-6).daysInMonth();
  return n;
}

void TTchWLogData::Build(const TTchRepCriteria& c) {
  MemDataset& m = Start(c);
  DbConnection& db = *main_.db;
  const std::vector<TTchListRow> teachers = TeacherList(db, c, c.Date, c.Date);
  if (teachers.empty()) return;
  const TTchDescriptions desc(db);
  const QDate first = c.Date.addDays(-6);
  m.SetIndexFieldNames(QStringLiteral("TchID"));
  // All seven dates and day names are filled in first, so a day without an entry still shows its
  // heading.
  for (const TTchListRow& t : teachers) {
    m.Append();
    SetTeacher(m, desc, t);
    for (int n = 1; n <= 7; ++n) {
      const QDate d = c.Date.addDays(-(n - 1));
      Set(m, QStringLiteral("SignDate%1").arg(n), DayStart(d));
      Set(m, QStringLiteral("DOWSignD%1").arg(n), EnglishDayName(d));
    }
    m.Post();
  }
  // Joins name and number to a column name: "SignInTime" and 3 give "SignInTime3".
  auto slotField = [](const char* name, int n) { return QLatin1String(name) + QString::number(n); };
  for (const TTchEvent& e : LogEntries(db, c, DayStart(first), DayEnd(c.Date))) {
    if (!m.FindKey({e.TchID})) continue;
    const int n = Slot(c.Date, e.At.date());
    // Columns exist for 1 to 7 only; another number would name a field the dataset does not have.
    if (n < 1 || n > 7) continue;
    m.Edit();
    Set(m, slotField("SignDate", n), e.At);
    Set(m, slotField("DOWSignD", n), EnglishDayName(e.At.date()));
    if (IsSignIn(e.Type)) {
      // The first sign-in of the day is kept, whereas each later sign-out replaces the one before.
      if (Text(m, slotField("SignInTime", n)).isEmpty()) Set(m, slotField("SignInTime", n), WeekTimeText(e.At));
    } else if (e.Type == u"O") {
      Set(m, slotField("SignOutTime", n), WeekTimeText(e.At));
    }
    m.Post();
  }
  for (const TTchEvent& a : Absences(db, c, first, c.Date)) {
    if (!m.FindKey({a.TchID})) continue;
    const int n = Slot(c.Date, a.At.date());
    if (n < 1 || n > 7) continue;
    m.Edit();
    Set(m, slotField("SignDate", n), a.At);
    Set(m, slotField("DOWSignD", n), EnglishDayName(a.At.date()));
    // Unlike the daily sheet, an absence here overwrites times already signed, and its reason
    // takes the place of the sign-out time.
    Set(m, slotField("SignInTime", n), QStringLiteral("Tidak Hadir"));
    Set(m, slotField("SignOutTime", n), a.Reason);
    m.Post();
  }
  Finish(Orders(), c.Order);
}

// ----- Teacher Monthly Log --------------------------------------------------------------------

TTchMLogData::TTchMLogData(TdmMain& main) : TTchLogSheet(main) {
  MemDataset& m = *master_;
  TeacherFields(m);
  m.AddField(QStringLiteral("DateRange"), FieldType::String, 25);
  // The day as text, which together with the teacher forms the lookup key. SignDt holds the real
  // date, needed for sorting because date text need not sort in calendar order.
  m.AddField(QStringLiteral("SignDate"), FieldType::String, 10);
  m.AddField(QStringLiteral("SignInTime"), FieldType::String, 20);
  m.AddField(QStringLiteral("SignOutTime"), FieldType::String, 20);
  m.AddField(QStringLiteral("Remark"), FieldType::String, 255);
  m.AddField(QStringLiteral("Session"), FieldType::String, 35);
  m.AddField(QStringLiteral("PosTitle"), FieldType::String, 35);
  m.AddField(QStringLiteral("DOWSignD"), FieldType::String, 10);
  m.AddField(QStringLiteral("WOYSignD"), FieldType::Smallint);
  m.AddField(QStringLiteral("SignDt"), FieldType::DateTime);
  m.AddField(QStringLiteral("TchType"), FieldType::String, 1);
  m.CreateDataSet();
}

// Makes one row per teacher and day in three steps: log entries, absences, then the days still
// lacking a row. Only teachers with at least one entry or absence in the period appear, since the
// last step works from those already seen. The chosen order is not consulted.
void TTchMLogData::Build(const TTchRepCriteria& c) {
  MemDataset& m = Start(c);
  if (!c.Date.isValid() || !c.EndDate.isValid()) throw EQuorvelError(QStringLiteral("Invalid Date !"));
  DbConnection& db = *main_.db;
  const TTchDescriptions desc(db);
  const QString range = DateToStr(c.Date) + QStringLiteral(" - ") + DateToStr(c.EndDate);
  m.SetIndexFieldNames(QStringLiteral("TchID;SignDate"));
  QHash<QString, TTchEvent> seen;  // a teacher's columns, for the days filled in
  // Opens a row for a teacher and day and leaves it for the caller to complete and post. The
  // teacher's first event is remembered in seen, so that blank days can later be given his
  // columns.
  auto newRow = [&](const TTchEvent& e, const QDateTime& at) {
    m.Append();
    SetTeacher(m, desc, e, false);
    Set(m, QStringLiteral("TchType"), e.TchType);
    Set(m, QStringLiteral("DateRange"), range);
    Set(m, QStringLiteral("SignDt"), at);
    Set(m, QStringLiteral("SignDate"), DateToStr(at.date()));
    Set(m, QStringLiteral("DOWSignD"), EnglishDayName(at.date()));
    Set(m, QStringLiteral("WOYSignD"), at.date().weekNumber());
    if (!seen.contains(e.TchID)) seen.insert(e.TchID, e);
  };
  // The remark of the entry that opened the current day's row; lastKey tells when teacher or day
  // changes and it must be cleared.
  QString firstText, lastKey;
  for (const TTchEvent& e : LogEntries(db, c, DayStart(c.Date), DayEnd(c.EndDate))) {
    const QString dateText = DateToStr(e.At.date());
    const QString key = e.TchID + u'|' + dateText;
    if (key != lastKey) firstText.clear();
    lastKey = key;
    const bool in = IsSignIn(e.Type), out = e.Type == u"O";
    // The day's first entry creates the row, even if it is a sign-out; a sign-in that follows then
    // fills the empty time below, with remarks such as "OUT: a; IN: b".
    if (!m.FindKey({e.TchID, dateText})) {
      newRow(e, e.At);
      if (in) {
        Set(m, QStringLiteral("SignInTime"), LogTimeText(e.At));
        if (!e.Remark.isEmpty()) firstText = QStringLiteral("IN: ") + e.Remark;
      } else if (out) {
        Set(m, QStringLiteral("SignOutTime"), LogTimeText(e.At));
        if (!e.Remark.isEmpty()) firstText = QStringLiteral("OUT: ") + e.Remark;
      }
      Set(m, QStringLiteral("Remark"), firstText);
      m.Post();
      continue;
    }
    if (in && Text(m, QStringLiteral("SignInTime")).isEmpty()) {
      m.Edit();
      Set(m, QStringLiteral("SignInTime"), LogTimeText(e.At));
      if (!e.Remark.isEmpty()) Set(m, QStringLiteral("Remark"), firstText + QStringLiteral("; IN: ") + e.Remark);
      m.Post();
    } else if (out) {
      SetSignOut(m, e, firstText);
    }
  }
  for (const TTchEvent& a : Absences(db, c, c.Date, c.EndDate)) {
    if (m.FindKey({a.TchID, DateToStr(a.At.date())}))
      m.Edit();
    else
      newRow(a, a.At);
    SetAbsent(m, a);
    m.Post();
  }
  // Every other day of the period for the teachers listed: a holiday of the teacher's calendar,
  // or the days from his quit date on.
  QHash<QString, QHash<QDate, QString>> holidays;
  // Both calendars are read once for the whole period; each teacher's type then selects one of
  // them.
  for (const QString& cal : {QStringLiteral("7"), QStringLiteral("8")}) {
    QSqlQuery h = db.Execute(QStringLiteral("SELECT HDate, DateDesc FROM Holiday WHERE Standard = ? AND HDate >= ? AND HDate <= ?"),
                             {cal, c.Date, c.EndDate});
    while (h.next()) holidays[cal].insert(DateValue(h.value(0)), h.value(1).toString());
  }
  // newRow is called inside this loop but adds nothing to seen, as the teacher is already in it.
  // That keeps the iterator and the reference t valid; inserting another teacher here would not.
  for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
    const TTchEvent& t = it.value();
    const QDate quit = DateValue(db.Scalar(QStringLiteral("SELECT QDate FROM Teacher WHERE Code = ?"), {t.TchID}));
    const QHash<QDate, QString>& days = holidays[StaffHolidayCalendar(t.TchType)];
    for (QDate d = c.Date; d <= c.EndDate; d = d.addDays(1)) {
      // Days that already have a row from the log or an absence are left as they are.
      if (m.FindKey({t.TchID, DateToStr(d)})) continue;
      newRow(t, DayStart(d));
      if (days.contains(d))
        Set(m, QStringLiteral("Remark"), days.value(d));
      else if (quit.isValid() && quit <= d)
        Set(m, QStringLiteral("Remark"), QStringLiteral("Sudah Letak Jawatan"));
      m.Post();
    }
  }
  // Replaces the lookup index by the real date, so that each teacher's days print in calendar
  // order.
  m.SetIndexFieldNames(QStringLiteral("TchID;SignDt"));
  m.First();
}
