/*
 * Fills two in-memory tables for the monthly statistics: a month's absence and truancy by
 * standard, and a class's roll over twelve months by sex and race. Each constructor lays out the
 * fields once; Build then empties the table, checks the criteria, reads inside one read-only
 * transaction, appends the lines and returns to the first. Register lines are read in one pass and
 * sorted into sets and counters in memory, and the output lines are made from those.
 */
#include "AttAbsAnData.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <array>
#include <vector>

#include "attendance/AttRepFuc.h"
#include "framework/ClassLimit.h"
#include "framework/General.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "platform/db/KeptQuery.h"

namespace {
// Multiplies as double, so nothing is cut off: 25 of 200 gives 12.5. An empty roll or a month
// without school days gives 0.0 instead of a division by zero.
double Percent(int count, int of) { return of == 0 ? 0.0 : double(count) * 100.0 / of; }
}  // namespace

// ----- Monthly Absent Analysis ----------------------------------------------------------------

TAttAbsAnData::TAttAbsAnData(TdmMain& main) : main_(main), master_(std::make_unique<MemDataset>()) {
  MemDataset& m = *master_;
  m.Name = QStringLiteral("tblMaster");
  m.AddField(QStringLiteral("MonthTitle"), FieldType::String, 20);
  m.AddField(QStringLiteral("Standard"), FieldType::String, 2);
  for (const char* f : {"TotalStu", "Schday", "Absent", "Skip", "DayAbs", "DaySkip"}) m.AddField(QLatin1String(f), FieldType::Integer);
  for (const char* f : {"AbsPcnt", "SkipPcnt", "DayAbsPcnt", "DaySkipPcnt"}) m.AddField(QLatin1String(f), FieldType::Float);
  m.CreateDataSet();
}

// Defined here because the header only declares MemDataset, and the owning pointer needs the
// complete type to delete it.
TAttAbsAnData::~TAttAbsAnData() = default;

QString TAttAbsAnData::Title(int month, int year) {
  return QStringLiteral("Penyata Ketidakhadiran Dan Ponteng Bagi Bulan ") + MalayMonthName(month) + QStringLiteral(", Tahun ") +
         QString::number(year);
}

void TAttAbsAnData::Build(const TAttAbsAnCriteria& c) {
  MemDataset& m = *master_;
  // Emptied before the month is checked, so a refused month leaves no lines of an earlier build
  // behind.
  m.EmptyDataSet();
  if (c.Month < 1 || c.Month > 12) throw EQuorvelError(QStringLiteral("Invalid Month !"));
  DbConnection& db = *main_.db;
  const TMonthSpan span = MonthSpan(c.Month, c.Year);
  // One read-only transaction: one state of the registers, statements prepared once.
  const ReadTransaction reading(db);
  const TSchoolCalendar calendar = TSchoolCalendar::Load(db);
  // A user limited to his classes counts their pupils alone.
  const TClassLimit limit = TClassLimit::Of(main_);
  // The month's register lines read once and counted by the standard of their class (the first
  // character of the class code), only those of the standard's school days: absent (any mark but
  // "L", "P", "W", "K") and truant ("P"), as students and as lines.
  struct TStandardCounts {
    // The sets hold a student once however many lines he has: three absent days add 1 to absent
    // and 3 to dayAbs. A student both absent and truant in the month stands in both sets.
    QSet<QString> absent, truant;
    int dayAbs = 0, daySkip = 0;
  };
  // Seven slots let the standard 1 to 6 be the index itself; slot 0 stays unused.
  std::array<TStandardCounts, 7> counts;
  {
    DbQuery q = Query(db, QStringLiteral("SELECT StuID, AbsDate, Class, AbsType FROM AbsentD WHERE AbsDate >= ? "
                                            "AND AbsDate <= ?"),
                             {span.Start, span.End});
    static const QSet<QString> notAbsent{QStringLiteral("L"), QStringLiteral("P"), QStringLiteral("W"), QStringLiteral("K")};
    while (q.next()) {
      if (q.value(3).isNull() || !limit.Allows(q.value(2).toString())) continue;  // a line without a mark is neither
      const QString standard = q.value(2).toString().left(1);
      bool digit = false;
      const int n = standard.toInt(&digit);
      // The range test comes before the array is indexed: class "3B" gives 3, while a code
      // starting with a letter, 0 or 7 is dropped here.
      if (!digit || n < 1 || n > 6 || !calendar.IsSchoolDay(standard, DateValue(q.value(1)))) continue;
      const QString type = q.value(3).toString().trimmed();
      TStandardCounts& k = counts[size_t(n)];
      // Truancy is taken out first, so a "P" line never adds to the absences. "L", "W" and "K"
      // pass both branches uncounted; a mark that is empty but not null counts as an absence.
      if (type == u"P") {
        k.truant.insert(q.value(0).toString());
        ++k.daySkip;
      } else if (!notAbsent.contains(type)) {
        k.absent.insert(q.value(0).toString());
        ++k.dayAbs;
      }
    }
  }
  // Each standard gets its line, with zeros where it has no pupils or register lines.
  for (int n = 1; n <= 6; ++n) {
    const QString pattern = QString::number(n) + u'%';
    // A negative count is raised to 0, so the day percentages never get a negative divisor.
    const int schday = std::max(0, calendar.CountSchoolDays(QString::number(n), span.Start, span.End));
    // The values stand in the order of the question marks. The class limit's condition is joined
    // at the end of the statement, so these four must be in the list before it is asked for. A
    // student whose QDate is the month's last day is off the roll; one whose TDate is that day is
    // on it.
    QVariantList params{span.End, pattern, span.End, span.End};
    const QString mine = limit.And(QStringLiteral("Class"), params);
    const int total = CountOf(db,
                              QStringLiteral("SELECT COUNT(*) Cnt FROM Student WHERE RegDate <= ? AND Class LIKE ? "
                                             "AND (QDate IS NULL OR QDate > ?) AND (TDate IS NULL OR TDate <= ?)") + mine,
                              params);
    const TStandardCounts& k = counts[size_t(n)];
    const int abs = int(k.absent.size()), skip = int(k.truant.size());
    m.Append();
    m.FieldByName(QStringLiteral("MonthTitle")).SetValue(MalayMonthName(c.Month) + QStringLiteral(", ") + QString::number(c.Year));
    m.FieldByName(QStringLiteral("Standard")).SetValue(QString::number(n));
    m.FieldByName(QStringLiteral("TotalStu")).SetValue(total);
    m.FieldByName(QStringLiteral("Schday")).SetValue(schday);
    m.FieldByName(QStringLiteral("Absent")).SetValue(abs);
    m.FieldByName(QStringLiteral("Skip")).SetValue(skip);
    m.FieldByName(QStringLiteral("DayAbs")).SetValue(k.dayAbs);
    m.FieldByName(QStringLiteral("DaySkip")).SetValue(k.daySkip);
    m.FieldByName(QStringLiteral("AbsPcnt")).SetValue(Percent(abs, total));
    m.FieldByName(QStringLiteral("SkipPcnt")).SetValue(Percent(skip, total));
    // The divisor is the student-days possible: 30 students over 20 school days make 600, so 12
    // absence lines give 2 percent.
    m.FieldByName(QStringLiteral("DayAbsPcnt")).SetValue(Percent(k.dayAbs, total * schday));
    m.FieldByName(QStringLiteral("DaySkipPcnt")).SetValue(Percent(k.daySkip, total * schday));
    m.Post();
  }
  m.First();
}

// ----- Monthly Race Analysis ------------------------------------------------------------------

TAttRaceAnData::TAttRaceAnData(TdmMain& main) : main_(main), master_(std::make_unique<MemDataset>()) {
  MemDataset& m = *master_;
  m.Name = QStringLiteral("tblMaster");
  m.AddField(QStringLiteral("CLASS"), FieldType::String, 2);
  m.AddField(QStringLiteral("Year"), FieldType::Integer);
  m.AddField(QStringLiteral("MonthTitle"), FieldType::String, 20);
  // Build puts the first eight names together from "L" or "P" and a race letter, so they must keep
  // that pattern.
  for (const char* f : {"LM", "PM", "LC", "PC", "LI", "PI", "LO", "PO", "JumL", "JumP", "JumLP"})
    m.AddField(QLatin1String(f), FieldType::Integer);
  m.CreateDataSet();
}

TAttRaceAnData::~TAttRaceAnData() = default;

void TAttRaceAnData::Build(const TAttRaceAnCriteria& c) {
  MemDataset& m = *master_;
  m.EmptyDataSet();
  if (c.Class.trimmed().isEmpty()) throw EQuorvelError(QStringLiteral("Class Cannot Be Blank !"));
  DbConnection& db = *main_.db;
  const ReadTransaction reading(db);
  // The class's students read once; each month counts those on its roll at the month's end.
  struct TPupil {
    QString code, sex, race;
    QDate reg, quit, transfer;
    // Tells a null race from an empty one, which toString() turns into the same empty text.
    bool raceKnown = false;
  };
  std::vector<TPupil> pupils;
  {
    DbQuery q = Query(db, QStringLiteral("SELECT Code, Sex, Race, RegDate, QDate, TDate FROM Student WHERE Class = ?"),
                             {c.Class});
    while (q.next())
      pupils.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), DateValue(q.value(3)),
                        DateValue(q.value(4)), DateValue(q.value(5)), !q.value(2).isNull()});
  }
  // With the attendance checked: who had a counted absence (any mark but "L", "W", "K") on a
  // school day of his class's standard, by month, from the year's lines read once.
  std::array<QSet<QString>, 13> absent;
  // Without the check the sets stay empty, and the month loop then leaves nobody out for absence.
  if (c.CheckAttendance) {
    const TSchoolCalendar calendar = TSchoolCalendar::Load(db);
    // The lines are not narrowed to the chosen class: they are matched by student code later, and
    // the school day is judged by the class stored on the line. Truancy ("P") counts as an absence
    // here, and a null mark fails the NOT IN test and is not read.
    DbQuery q = Query(db, QStringLiteral("SELECT StuID, AbsDate, Class FROM AbsentD WHERE AbsType NOT IN ('L','W','K') "
                                            "AND AbsDate >= ? AND AbsDate <= ?"),
                             {MonthSpan(1, c.Year).Start, MonthSpan(12, c.Year).End});
    while (q.next()) {
      const QDate day = DateValue(q.value(1));
      if (calendar.IsSchoolDay(q.value(2).toString().left(1), day)) absent[size_t(day.month())].insert(q.value(0).toString());
    }
  }
  // The race columns: "M", "C", "I", and any other race given (a race left empty counts there; no
  // race at all in none, as the count's comparisons have it).
  auto raceColumn = [](const TPupil& p) -> QString {
    if (!p.raceKnown) return {};
    if (p.race == u"M" || p.race == u"C" || p.race == u"I") return p.race;
    return QStringLiteral("O");
  };
  for (int month = 1; month <= 12; ++month) {
    const TMonthSpan span = MonthSpan(month, c.Year);
    m.Append();
    m.FieldByName(QStringLiteral("MonthTitle")).SetValue(MalayMonthName(month));
    m.FieldByName(QStringLiteral("CLASS")).SetValue(c.Class);
    m.FieldByName(QStringLiteral("Year")).SetValue(c.Year);
    QHash<QString, int> cells;
    for (const TPupil& p : pupils) {
      // The same roll conditions as the absence analysis, tested in memory: a student who quits on
      // 31 March is counted in February but not in March, and one with a transfer date of 10 April
      // is counted from April on. Without a registration date he is on no month's roll.
      const bool onRoll = p.reg.isValid() && p.reg <= span.End && (!p.quit.isValid() || p.quit > span.End) &&
                          (!p.transfer.isValid() || p.transfer <= span.End);
      // One counted absence takes the student out of that month only.
      if (!onRoll || absent[size_t(month)].contains(p.code)) continue;
      const QString race = raceColumn(p);
      if (race.isEmpty()) continue;
      // Sex "M" goes to the "L" columns and "F" to the "P" columns, so a boy of race "C" adds to
      // "LC"; any other sex is counted nowhere.
      if (p.sex == u"M") ++cells[QStringLiteral("L") + race];
      else if (p.sex == u"F") ++cells[QStringLiteral("P") + race];
    }
    int sum[2] = {0, 0};
    for (const char* r : {"M", "C", "I", "O"}) {
      for (int s = 0; s < 2; ++s) {
        const QString field = (s == 0 ? QStringLiteral("L") : QStringLiteral("P")) + QLatin1String(r);
        // A cell nobody fell into reads as 0, so all eight fields are set.
        const int n = cells.value(field);
        m.FieldByName(field).SetValue(n);
        sum[s] += n;
      }
    }
    // The totals add up the cells, not the roll, so a student without a known race or sex is
    // missing from them too.
    m.FieldByName(QStringLiteral("JumL")).SetValue(sum[0]);
    m.FieldByName(QStringLiteral("JumP")).SetValue(sum[1]);
    m.FieldByName(QStringLiteral("JumLP")).SetValue(sum[0] + sum[1]);
    m.Post();
  }
  m.First();
}
