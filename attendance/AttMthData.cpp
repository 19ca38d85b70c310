/*
 * Builds two in-memory attendance tables for a year, one for a single class by month and one for a
 * range of classes with months as columns. Both Build methods empty their table, check the
 * criteria, then load the school calendar and a TAttTallyBook covering January to December inside
 * one read transaction. The book's Month gives expected and present student-days, and
 * CountSchoolDays gives the days to average over. The first analysis works in doubles, the second
 * sums and averages in Currency. Each run replaces the rows of the one before.
 */
#include "AttMthData.h"

#include <QSqlQuery>
#include <array>

#include "attendance/AttRepFuc.h"
#include "attendance/AttSheetData.h"
#include "framework/General.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "platform/db/KeptQuery.h"

namespace {
// The session's date, passed to the calendar and the tally book as the day beyond which attendance
// is not walked.
QDate WorkDateOf(const TdmMain& main) {
  return main.Session.Today();
}
QString PctField(int m) { return QStringLiteral("AttPcnt") + QString::number(m); }
}  // namespace

// ----- Monthly Attendance Analysis ------------------------------------------------------------

TAttMthAnData::TAttMthAnData(TdmMain& main) : main_(main), master_(std::make_unique<MemDataset>()) {
  MemDataset& m = *master_;
  m.Name = QStringLiteral("tblMaster");
  m.AddField(QStringLiteral("CLASS"), FieldType::String, 2);
  m.AddField(QStringLiteral("Year"), FieldType::Integer);
  m.AddField(QStringLiteral("MonthTitle"), FieldType::String, 20);
  m.AddField(QStringLiteral("TotalStu"), FieldType::Integer);
  m.AddField(QStringLiteral("AvTotalStu"), FieldType::Float);
  m.AddField(QStringLiteral("Attendance"), FieldType::Integer);
  m.AddField(QStringLiteral("AvAttendance"), FieldType::Float);
  m.AddField(QStringLiteral("AttPcnt"), FieldType::Float);
  m.AddField(QStringLiteral("Schday"), FieldType::Integer);
  m.CreateDataSet();
}

// Defined here because the header only forward-declares MemDataset, and unique_ptr needs the
// complete type to delete it.
TAttMthAnData::~TAttMthAnData() = default;

void TAttMthAnData::Build(const TAttMthAnCriteria& c) {
  MemDataset& m = *master_;
  // Emptied before the check, so a rejected class leaves no rows of an earlier run behind.
  m.EmptyDataSet();
  if (c.Class.trimmed().isEmpty()) throw EQuorvelError(QStringLiteral("Class Cannot Be Blank !"));
  DbConnection& db = *main_.db;
  const QString standard = c.Class.left(1);
  const QDate work = WorkDateOf(main_);
  // One read-only transaction: its statements are prepared once for every month.
  const ReadTransaction reading(db);
  const TSchoolCalendar calendar = TSchoolCalendar::Load(db);
  // Reads the pupils and counted absences of the whole year once. With the same class at both
  // ends, the book fetches individual marks per month, and only for months it must walk day by
  // day.
  TAttTallyBook book(db, calendar, c.Class, c.Class, MonthSpan(1, c.Year).Start, MonthSpan(12, c.Year).End);
  for (int month = 1; month <= 12; ++month) {
    const TMonthSpan span = MonthSpan(month, c.Year);
    const int schday = std::max(0, calendar.CountSchoolDays(standard, span.Start, span.End, work));
    const TAttTally t = book.Month(c.Class, span.Start, span.End, work);
    m.Append();
    m.FieldByName(QStringLiteral("MonthTitle")).SetValue(MalayMonthName(month));
    m.FieldByName(QStringLiteral("CLASS")).SetValue(c.Class);
    m.FieldByName(QStringLiteral("Year")).SetValue(c.Year);
    m.FieldByName(QStringLiteral("Schday")).SetValue(schday);
    m.FieldByName(QStringLiteral("TotalStu")).SetValue(t.Expected);
    m.FieldByName(QStringLiteral("Attendance")).SetValue(t.Present);
    double avTotal = 0, avAtt = 0, pct = 0;
    // Without school days the averages and the percentage stay 0, which avoids dividing by zero.
    // For example, 600 expected and 570 present over 20 school days give 30.0, 28.5 and 95.0.
    if (schday >= 1) {
      avTotal = double(t.Expected) / schday;
      avAtt = double(t.Present) / schday;
      pct = t.Expected == 0 ? 0.0 : avAtt / avTotal * 100.0;
    }
    m.FieldByName(QStringLiteral("AvTotalStu")).SetValue(avTotal);
    m.FieldByName(QStringLiteral("AvAttendance")).SetValue(avAtt);
    m.FieldByName(QStringLiteral("AttPcnt")).SetValue(pct);
    m.Post();
  }
  m.First();
}

// ----- Monthly Attendance By Class ------------------------------------------------------------

TAttMthCData::TAttMthCData(TdmMain& main) : main_(main), master_(std::make_unique<MemDataset>()) {
  MemDataset& m = *master_;
  m.Name = QStringLiteral("tblMaster");
  m.AddField(QStringLiteral("Year"), FieldType::Integer);
  // AttPcnt1 to AttPcnt12 hold the months, AttPcnt13 the year's figure.
  for (int i = 1; i <= 13; ++i) m.AddField(PctField(i), FieldType::Float);
  m.AddField(QStringLiteral("CLASS"), FieldType::String, 2);
  m.AddField(QStringLiteral("TotPresent"), FieldType::Integer);
  m.AddField(QStringLiteral("TotStudent"), FieldType::Integer);
  m.CreateDataSet();
}

TAttMthCData::~TAttMthCData() = default;

QString TAttMthCData::Title(int year) {
  return QStringLiteral("Peratus Kehadiran Murid Mengikut Kelas Tahun ") + QString::number(year);
}

void TAttMthCData::Build(const TAttMthCCriteria& c) {
  MemDataset& m = *master_;
  m.EmptyDataSet();
  if (const QString fault = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class ID")); !fault.isEmpty())
    throw EQuorvelError(fault);
  DbConnection& db = *main_.db;
  const QDate work = WorkDateOf(main_);
  // Decides only which months are counted; the tallies and school days below still go by the work
  // date.
  const QDate today = c.Today.isValid() ? c.Today : work;

  QStringList classes;
  {
    // Classes come from the student records, so one without any student gets no line.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Class FROM Student WHERE Class >= ? AND Class <= ? GROUP BY Class"),
                             {c.FromClass, c.ToClass});
    while (q.next()) classes << q.value(0).toString();
  }
  // One read-only transaction, its statements prepared once for every class and month, and the
  // calendar read once.
  const ReadTransaction reading(db);
  const TSchoolCalendar calendar = TSchoolCalendar::Load(db);
  // The students and the counted absences of every class of the range read once for the year.
  TAttTallyBook book(db, calendar, c.FromClass, c.ToClass, MonthSpan(1, c.Year).Start, MonthSpan(12, c.Year).End);
  // Indexed by month number, 1 to 12; element 0 stays unused.
  std::array<Currency, 13> colSum{};
  std::array<int, 13> classesCounted{};  // the classes with days on roll in each month
  for (const QString& cls : classes) {
    const QString standard = cls.left(1);
    int monthsCounted = 0, totPresent = 0, totStudent = 0;
    Currency pctSum;
    m.Append();
    m.FieldByName(QStringLiteral("CLASS")).SetValue(cls);
    m.FieldByName(QStringLiteral("Year")).SetValue(c.Year);
    for (int month = 1; month <= 12; ++month) {
      const TMonthSpan span = MonthSpan(month, c.Year);
      const int schday = calendar.CountSchoolDays(standard, span.Start, span.End, work);
      TAttTally t = book.Month(cls, span.Start, span.End, work);
      if (schday <= 0) t.Expected = 0;
      Currency pct;
      // A month failing any of these tests shows 0 and enters neither the class's year figure nor
      // the total line. The last test also guards the division.
      if (schday > 0 && today >= span.Start && t.Expected > 0) {
        // Multiplying before dividing keeps the precision of the four decimals: 2 of 3 gives 200 /
        // 3 = 66.6667, whereas dividing first would give 0.6667 and then 66.67.
        pct = Currency::FromInt(t.Present) * 100 / Currency::FromInt(t.Expected);
        pctSum += pct;
        ++monthsCounted;
        colSum[size_t(month)] += pct;
        ++classesCounted[size_t(month)];
        totPresent += t.Present;
        totStudent += t.Expected;
      }
      m.FieldByName(PctField(month)).SetValue(pct.ToDouble());
    }
    // A plain mean of the counted months, not weighted by student-days: months of 90 and 100 give
    // 95 whatever their size, so it can differ from TotPresent / TotStudent.
    m.FieldByName(PctField(13)).SetValue(
        monthsCounted > 0 ? (pctSum / Currency::FromInt(monthsCounted)).ToDouble() : 0.0);
    m.FieldByName(QStringLiteral("TotPresent")).SetValue(totPresent);
    m.FieldByName(QStringLiteral("TotStudent")).SetValue(totStudent);
    m.Post();
  }
  // An empty range result leaves the table empty, without a total line. TotPresent and TotStudent
  // are not set on the total line.
  if (!classes.isEmpty()) {
    Currency sum;
    int months = 0;
    m.Append();
    m.FieldByName(QStringLiteral("CLASS")).SetValue(QStringLiteral("Tt"));
    m.FieldByName(QStringLiteral("Year")).SetValue(c.Year);
    // Each month averages the classes that had pupils on roll on its school days: a class
    // without any (emptied, or not begun) has no percentage to bring down the school's.
    for (int month = 1; month <= 12; ++month) {
      const int counted = classesCounted[size_t(month)];
      const Currency avg = counted > 0 ? colSum[size_t(month)] / Currency::FromInt(counted) : Currency();
      m.FieldByName(PctField(month)).SetValue(avg.ToDouble());
      // A month no class counted adds 0 here and is left out of the divisor too, so it does not
      // lower the year's figure.
      sum += avg;
      if (counted > 0) ++months;
    }
    // The year's figure averages the months in which any class counted.
    m.FieldByName(PctField(13)).SetValue(months > 0 ? (sum / Currency::FromInt(months)).ToDouble() : 0.0);
    m.Post();
  }
  m.First();
}
