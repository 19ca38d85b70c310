/*
 * Builds one summary row per class for a month, in a work table that lives as long as its object.
 * The constructor fixes the table's columns and its order by Class; Build can then run repeatedly,
 * since it empties the table first. Each run reads the calendar and the month's absences once,
 * then turns every class's walked tally into averages, adds the head counts and appends the row.
 */
#include "AttSheetSumData.h"

#include <QSqlQuery>
#include <algorithm>

#include "attendance/AttSheetData.h"
#include "framework/General.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "platform/db/KeptQuery.h"

TAttSheetSumData::TAttSheetSumData(TdmMain& main) : main_(main), summary_(std::make_unique<MemDataset>()) {
  MemDataset& s = *summary_;
  s.Name = QStringLiteral("tblSummary");
  s.AddField(QStringLiteral("Class"), FieldType::String, 2);
  DefineAttSummaryFields(s);
  s.SetIndexFieldNames(QStringLiteral("Class"));
  s.CreateDataSet();
}

TAttSheetSumData::~TAttSheetSumData() = default;

void TAttSheetSumData::Build(const TAttSheetSumCriteria& c) {
  summary_->EmptyDataSet();
  // The table is already empty here, so neither a refused range nor an absent connection leaves
  // rows of an earlier build.
  if (const QString fault = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class")); !fault.isEmpty())
    throw EQuorvelError(fault);
  if (!main_.db) return;
  DbConnection& db = *main_.db;
  // One consistent state of the registers, read with kept statements.
  ReadTransaction reading(db);
  const TSchoolCalendar calendar = TSchoolCalendar::Load(db);
  const TSchoolYear& year = calendar.Year();
  const QDate start(c.Year, c.Month, 1);
  const QDate end = LastDayOfMonth(start);
  const QDate dayBefore = start.addDays(-1);
  const QDate workDate = main_.Session.Today();

  QStringList classes;
  DbQuery q = Query(db, QStringLiteral("SELECT Class FROM Student WHERE Class >= ? AND Class <= ? GROUP BY Class"),
                           {c.FromClass, c.ToClass});
  while (q.next()) classes << q.value(0).toString();

  // Every student's absences of the month at once: a pupil moved between classes keeps those his
  // old class recorded.
  const TAbsenceBook absences = TAbsenceBook::Read(db, start, end);
  for (const QString& cls : classes) {
    const QString standard = cls.left(1);
    // Only the school-day count starts at StDate1 in January; the walk below still starts on the
    // 1st.
    const QDate countFrom = c.Month == 1 && year.StDate1.isValid() ? year.StDate1 : start;
    const int schDays = std::max(0, calendar.CountSchoolDays(standard, countFrom, end, workDate));
    // School days before the month: for March 2024 they run from StDate1 to 29 February, and for
    // January they are 0.
    const int schDaysB = c.Month > 1 ? calendar.CountSchoolDays(standard, year.StDate1, dayBefore, workDate) : 0;
    // Passing false keeps students whose quit date is the 1st itself in the list, though OnRoll
    // counts them on no day of the month.
    const TAttTally month =
        WalkAttendanceDays(db, calendar, cls, start, end, AttendanceRoll(db, cls, start, false, end), workDate, absences);
    TAttSummary s = TAttSummary::FromTally(month, schDays, schDaysB);
    s.CountStudents(db, cls, start, end);
    AppendAttSummary(*summary_, s, QStringLiteral("Class"), cls);
  }
  summary_->First();
}
