/*
 * Builds the rows of three reports on staff absence over a range of dates. The analysis fills an
 * in-memory table with one line per teacher and then adds up the absences by column; the plain
 * listing leaves an SQL query open on the absence rows; the salary listing folds the daily rows of
 * an absence into one line with a day count. Each object holds its result in master_ and clears or
 * closes the former one at the start of Build. The functions that map a reason to a column return
 * field names, so they must agree with the fields the constructors add.
 */
#include "TchAbsRepData.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>

#include "attendance/AttRepFuc.h"
#include "attendance/StaffDay.h"
#include "framework/General.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"

namespace {
void Set(MemDataset& m, const QString& field, const QVariant& v) { m.FieldByName(field).SetValue(v); }
// Reads and writes the current row, which must be in an editing state; the builders set the
// counters to 0 or a first count beforehand.
void Add(MemDataset& m, const QString& field) { Set(m, field, m.FieldByName(field).AsInteger() + 1); }

// Reads the whole reason table once, so that the loops need no query per absence. Keys are
// trimmed, so a reason must be trimmed before it is looked up; an unknown one gives an empty type.
QHash<QString, QString> ReasonTypes(DbConnection& db) {
  QHash<QString, QString> out;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, RsType FROM TchAbr"));
  while (q.next()) out.insert(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
  return out;
}

void CheckPeriod(const TTchRepCriteria& c) {
  if (!c.Date.isValid() || !c.EndDate.isValid()) throw EQuorvelError(QStringLiteral("Invalid Date !"));
}
}  // namespace

// The position in this list is the order number that TchAbsOrderIndex and the listing's ORDER BY
// choose by: 0 is ID, 1 name, 2 position and then name. A change here must be made there too.
QStringList TchAbsOrders() { return {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Position,Name")}; }

QString TchAbsOrderIndex(int order) {
  return order == 1 ? QStringLiteral("TchName") : order == 2 ? QStringLiteral("Position;TchName") : QStringLiteral("TchID");
}

// ----- Teacher Absent Analysis ----------------------------------------------------------------

TTchAbsAnData::TTchAbsAnData(TdmMain& main) : main_(main), master_(std::make_unique<MemDataset>()) {
  MemDataset& m = *master_;
  m.Name = QStringLiteral("tblMaster");
  m.AddField(QStringLiteral("TchID"), FieldType::String, 10);
  m.AddField(QStringLiteral("TchName"), FieldType::String, 70);
  m.AddField(QStringLiteral("TchCName"), FieldType::String, 20);
  m.AddField(QStringLiteral("DateRange"), FieldType::String, 25);
  m.AddField(QStringLiteral("Session"), FieldType::String, 35);
  m.AddField(QStringLiteral("PosTitle"), FieldType::String, 35);
  for (const char* f : {"Hadir", "Sakit", "TpGaji", "SpGaji", "BSalin", "Cemas", "Kursus", "Lain2", "Lewat", "Rehat", "Position"})
    m.AddField(QLatin1String(f), FieldType::Smallint);
  m.CreateDataSet();
}

TTchAbsAnData::~TTchAbsAnData() = default;

// The first match wins, and the tests mix the reason code with the reason's type, so their order
// decides. Reason "SA" of type "CT" counts as Sakit, but "BS" of type "CT" counts as TpGaji,
// because that type is tested before "BS". An empty result means the absence is counted in no
// column.
QString TTchAbsAnData::AbsenceColumn(const QString& reason, const QString& rsType) {
  const QString r = reason.trimmed(), t = rsType.trimmed();
  if (r == u"LE") return QStringLiteral("Lewat");
  if (r == u"SA") return QStringLiteral("Sakit");
  if (t == u"CT") return QStringLiteral("TpGaji");
  if (t == u"CS") return QStringLiteral("SpGaji");
  if (t == u"CR") return QStringLiteral("Rehat");
  if (r == u"BS") return QStringLiteral("BSalin");
  if (r == u"KE") return QStringLiteral("Cemas");
  if (t == u"KU") return QStringLiteral("Kursus");
  if (r == u"LL") return QStringLiteral("Lain2");
  return {};
}

// Works in two passes: first a line per listed teacher with the attended days and the late count,
// then one run through the absence rows that raises the counters of those lines. The table is
// emptied before the checks, so a refused period leaves no rows of an earlier report.
void TTchAbsAnData::Build(const TTchRepCriteria& c) {
  MemDataset& m = *master_;
  m.SetIndexFieldNames(QString());
  m.EmptyDataSet();
  CheckTeacherRange(c);
  CheckPeriod(c);
  DbConnection& db = *main_.db;
  const std::vector<TTchListRow> teachers = TeacherList(db, c, c.Date, c.EndDate);
  if (teachers.empty()) return;
  const TTchDescriptions desc(db);
  const QString range = DateToStr(c.Date) + QStringLiteral(" - ") + DateToStr(c.EndDate);
  // The second pass finds teachers with FindKey, which needs the table indexed by TchID; the order
  // the user chose is set only at the end.
  m.SetIndexFieldNames(QStringLiteral("TchID"));
  for (const TTchListRow& t : teachers) {
    // The span is cut to the teacher's own time: for 1 to 31 March, someone registered on 11 March
    // who quits on 20 March is measured from 11 to 20 March. With 8 school days and 2 absences in
    // that span, Hadir becomes 6.
    const QDate from = t.RegDate.isValid() ? std::max(c.Date, t.RegDate) : c.Date;
    const QDate to = t.QuitDate.isValid() ? std::min(c.EndDate, t.QuitDate) : c.EndDate;
    // Rows of type "L" are lateness and do not reduce the days attended.
    const int absent = CountOf(db,
                               QStringLiteral("SELECT COUNT(*) FROM TchAbs WHERE TchID = ? AND AType <> ? AND AbDate >= ? AND AbDate <= ?"),
                               {t.Code, QStringLiteral("L"), from, to});
    const int schoolDays = std::max(0, CountSchoolDays(db, StaffHolidayCalendar(t.TchType), from, to));
    // Lateness is counted over the whole period, not the teacher's own span. The upper bound is
    // midnight after the last day, exclusive, so an entry at any time on the last day is included.
    const int late = CountOf(db,
                             QStringLiteral("SELECT COUNT(*) FROM TchLog WHERE TchID = ? AND LogType = ? AND LogDate >= ? AND LogDate < ?"),
                             {t.Code, QStringLiteral("L"), QDateTime(c.Date, QTime(0, 0)), QDateTime(c.EndDate.addDays(1), QTime(0, 0))});
    m.Append();
    Set(m, QStringLiteral("TchID"), t.Code);
    Set(m, QStringLiteral("TchName"), t.Name);
    Set(m, QStringLiteral("TchCName"), t.CName);
    Set(m, QStringLiteral("DateRange"), range);
    Set(m, QStringLiteral("Session"), desc.Session(t.Session));
    Set(m, QStringLiteral("PosTitle"), desc.PosTitle(t.PosTitle));
    Set(m, QStringLiteral("Position"), desc.Position(t.PosTitle));
    for (const char* f : {"Sakit", "TpGaji", "SpGaji", "BSalin", "Cemas", "Kursus", "Lain2", "Rehat"}) Set(m, QLatin1String(f), 0);
    Set(m, QStringLiteral("Hadir"), schoolDays - absent);
    // A starting value: the second pass adds one for each absence row with reason "LE".
    Set(m, QStringLiteral("Lewat"), late);
    m.Post();
  }
  const QHash<QString, QString> types = ReasonTypes(db);
  // Takes the rows of the whole code range and period, whatever the teacher's own span.
  QSqlQuery a = db.Execute(QStringLiteral("SELECT a.TchID, a.Reason FROM Teacher t JOIN TchAbs a ON t.Code = a.TchID "
                                          "WHERE t.Code >= ? AND t.Code <= ? AND a.AbDate >= ? AND a.AbDate <= ? "
                                          "ORDER BY a.TchID, a.AbDate"),
                           {c.FromCode, c.ToCode, c.Date, c.EndDate});
  while (a.next()) {
    const QString reason = a.value(1).toString().trimmed();
    const QString column = AbsenceColumn(reason, types.value(reason));
    // The code range can hold teachers who got no line in the first pass; FindKey fails for them
    // and their absences are passed over.
    if (column.isEmpty() || !m.FindKey({a.value(0)})) continue;
    m.Edit();
    Add(m, column);
    m.Post();
  }
  m.SetIndexFieldNames(TchAbsOrderIndex(c.Order));
  m.First();
}

// ----- Teacher Absent Listing -----------------------------------------------------------------

QString TTAbsLsData::RemarkWordsSQL() {
  // The remark a new absence of reason "LL" is given ("REM") as that reason's description, the
  // remark every other reason starts with.
  return QStringLiteral(
      "CASE WHEN CHAR_LENGTH(a.Remark) = 3 AND a.Remark STARTING WITH 'REM' AND r.Description IS NOT NULL "
      "THEN CAST(r.Description AS BLOB SUB_TYPE TEXT) ELSE a.Remark END Remark");
}

// A piece of a SELECT list without a comma at either end. It uses the aliases a and r, so the
// query around it must join TchAbs as a and TchAbr as r.
QString TTAbsLsData::AbsenceWordsSQL() {
  // The kind in words: "L" late, every other kind an absence (the analysis counts them so).
  return QStringLiteral("CASE a.AType WHEN 'L' THEN 'Lewat' ELSE 'Tidak Hadir' END AType, ") + RemarkWordsSQL();
}

TTAbsLsData::TTAbsLsData(TdmMain& main) : main_(main), master_(std::make_unique<SqlQuery>()) {
  master_->Name = QStringLiteral("sqlMaster");
}

TTAbsLsData::~TTAbsLsData() = default;

// Leaves the query open for the report to read. An invalid date is refused after the close, so no
// earlier result stays readable.
void TTAbsLsData::Build(const TTAbsLsCriteria& c) {
  SqlQuery& q = *master_;
  q.Close();
  if (!c.FromDate.isValid() || !c.ToDate.isValid()) throw EQuorvelError(QStringLiteral("Invalid Date !"));
  q.SetConnection(main_.db);
  // The join to Teacher drops absences whose teacher has no record, while the left joins keep
  // those whose position or reason code is not in its table, with empty descriptions.
  QString sql = QStringLiteral("SELECT a.AbDate, a.TchID, a.ToDate, a.Reason, ") + AbsenceWordsSQL() +
                QStringLiteral(
      ", t.Name, t.CName, t.TchType, t.Session, t.PosTitle, p.OrdNum, p.Description PosDesc, "
      "r.Description ReasonDesc "
      "FROM TchAbs a JOIN Teacher t ON a.TchID = t.Code LEFT JOIN TchPos p ON t.PosTitle = p.Code "
      "LEFT JOIN TchAbr r ON a.Reason = r.Code "
      "WHERE a.AbDate >= :StaDate AND a.AbDate <= :EndDate");
  // Without this a reason set by an earlier Build would remain as a parameter when the new
  // statement has no :Reason.
  q.ClearParams();
  const QString reason = c.Reason.trimmed();
  // A blank reason and "ALL" both mean no filter.
  if (!reason.isEmpty() && reason != u"ALL") {
    sql += QStringLiteral(" AND a.Reason = :Reason");
    q.SetParam(QStringLiteral("Reason"), reason);
  }
  sql += c.Order == 1   ? QStringLiteral(" ORDER BY t.Name, a.AbDate")
         : c.Order == 2 ? QStringLiteral(" ORDER BY p.OrdNum, t.Name, a.AbDate")
                        : QStringLiteral(" ORDER BY a.TchID, a.AbDate");
  q.SetSQL(sql);
  q.SetParam(QStringLiteral("StaDate"), c.FromDate);
  q.SetParam(QStringLiteral("EndDate"), c.ToDate);
  q.Open();
}

// ----- Teacher Absent Listing (Salary) --------------------------------------------------------

TTchAbsData::TTchAbsData(TdmMain& main) : main_(main), master_(std::make_unique<MemDataset>()) {
  MemDataset& m = *master_;
  m.Name = QStringLiteral("tblAbsent");
  m.AddField(QStringLiteral("TchID"), FieldType::String, 10);
  m.AddField(QStringLiteral("TchName"), FieldType::String, 70);
  m.AddField(QStringLiteral("TchCName"), FieldType::String, 20);
  m.AddField(QStringLiteral("DateRange"), FieldType::String, 25);
  m.AddField(QStringLiteral("Session"), FieldType::String, 35);
  // The three day counters, named as PayColumn returns them.
  for (const char* f : {"TpGaji", "SpGaji", "GajiPn"}) m.AddField(QLatin1String(f), FieldType::Smallint);
  m.AddField(QStringLiteral("FrDate"), FieldType::Date);
  m.AddField(QStringLiteral("ToDate"), FieldType::Date);
  m.AddField(QStringLiteral("Remark"), FieldType::Memo);
  m.AddField(QStringLiteral("Reason"), FieldType::String, 25);
  m.AddField(QStringLiteral("PosTitle"), FieldType::String, 35);
  m.AddField(QStringLiteral("Position"), FieldType::Smallint);
  m.CreateDataSet();
}

TTchAbsData::~TTchAbsData() = default;

// Anything but "CT" and "CS", an unknown or empty type included, falls to GajiPn, so every absence
// row lands in exactly one column.
QString TTchAbsData::PayColumn(const QString& rsType) {
  const QString t = rsType.trimmed();
  return t == u"CT" ? QStringLiteral("TpGaji") : t == u"CS" ? QStringLiteral("SpGaji") : QStringLiteral("GajiPn");
}

// Reads the absence rows into memory in order of teacher and day, then joins those that belong to
// one absence. The joining relies on that order, since it compares a row only with the run being
// built.
void TTchAbsData::Build(const TTchRepCriteria& c) {
  MemDataset& m = *master_;
  m.SetIndexFieldNames(QString());
  m.EmptyDataSet();
  CheckTeacherRange(c);
  CheckPeriod(c);
  DbConnection& db = *main_.db;
  // The list serves only as a test that the criteria match someone; the lines come from the query
  // below.
  if (TeacherList(db, c, c.EndDate).empty()) return;
  const TTchDescriptions desc(db);
  const QHash<QString, QString> types = ReasonTypes(db);
  const QString range = DateToStr(c.Date) + QStringLiteral(" - ") + DateToStr(c.EndDate);

  struct Row {
    QString TchID, Name, CName, Session, PosTitle, Reason, Remark;
    QDate AbDate, ToDate;
  };
  std::vector<Row> rows;
  QSqlQuery q = db.Execute(QStringLiteral("SELECT a.TchID, a.AbDate, a.ToDate, a.Reason, ") + TTAbsLsData::RemarkWordsSQL() +
                               QStringLiteral(", t.Name, t.CName, t.Session, "
                                          "t.PosTitle FROM Teacher t JOIN TchAbs a ON t.Code = a.TchID "
                                          "LEFT JOIN TchAbr r ON a.Reason = r.Code "
                                          "WHERE t.Code >= ? AND t.Code <= ? AND a.AbDate >= ? AND a.AbDate <= ? "
                                          "ORDER BY a.TchID, a.AbDate"),
                           {c.FromCode, c.ToCode, QDateTime(c.Date, QTime(0, 0)), QDateTime(c.EndDate, QTime(23, 59, 59))});
  while (q.next()) {
    // Filled by position: Remark is value 4 and the teacher's columns follow from 5, so the SELECT
    // list, these indexes and the members of Row must stay in step.
    Row r{q.value(0).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString(), q.value(8).toString(),
          q.value(3).toString().trimmed(), q.value(4).toString(), DateValue(q.value(1)), DateValue(q.value(2))};
    // An absence without an end date is taken as one day, which gives the comparisons below a
    // valid date.
    if (!r.ToDate.isValid()) r.ToDate = r.AbDate;
    rows.push_back(r);
  }

  size_t i = 0;
  // Each turn makes one line from a run of rows. Three rows for 4, 5 and 6 March, all with ToDate
  // 6 March and the same teacher and reason, give one line from 4 to 6 March with a count of 3: d
  // goes 4, 5, 6, and the third row ends the run because its ToDate is no longer after d.
  while (i < rows.size()) {
    const Row& head = rows[i];
    // One column serves the whole run, since only rows with the same reason join it.
    const QString column = PayColumn(types.value(head.Reason));
    QDate d = head.AbDate;
    m.Append();
    Set(m, QStringLiteral("TchID"), head.TchID);
    Set(m, QStringLiteral("TchName"), head.Name);
    Set(m, QStringLiteral("TchCName"), head.CName);
    Set(m, QStringLiteral("DateRange"), range);
    Set(m, QStringLiteral("Session"), desc.Session(head.Session));
    Set(m, QStringLiteral("PosTitle"), desc.PosTitle(head.PosTitle));
    Set(m, QStringLiteral("Position"), desc.Position(head.PosTitle));
    Set(m, QStringLiteral("FrDate"), head.AbDate);
    Set(m, QStringLiteral("ToDate"), head.ToDate);
    Set(m, QStringLiteral("Reason"), head.Reason);
    Set(m, QStringLiteral("Remark"), head.Remark);
    for (const char* f : {"TpGaji", "SpGaji", "GajiPn"}) Set(m, QLatin1String(f), 0);
    const QString tch = head.TchID, reason = head.Reason;
    // The first row is taken without a test, so i moves on at least once per line and the outer
    // loop ends. Later rows must have the same teacher and reason and a ToDate not before d, which
    // advances one day per row counted.
    for (bool first = true; i < rows.size(); first = false) {
      const Row& r = rows[i];
      if (!first && !(r.TchID == tch && r.Reason == reason && r.ToDate >= d)) break;
      Add(m, column);
      ++i;
      // A first row whose ToDate lies before its own day is a run of one day.
      if (r.ToDate <= d) break;
      d = d.addDays(1);
    }
    m.Post();
  }
  // The start date is added to the chosen order, so that several absences of one teacher come in
  // sequence: order 1 gives "TchName;FrDate".
  m.SetIndexFieldNames(TchAbsOrderIndex(c.Order) + QStringLiteral(";FrDate"));
  m.First();
}
