/*
 * Builds the attendance check list, for one day or as a month's grid, and the daily analysis by
 * sex, race and movement, each with a line for every open class. Build empties the tables, checks
 * the date and works inside one read-only transaction. The single-day list asks the database per
 * class, while the monthly grid and the daily analysis read whole sets of rows first and count
 * them in memory. Days of the semester break are kept out of the attendance figures in all of
 * them.
 */
#include "AttChkData.h"

#include <QHash>
#include <algorithm>
#include <vector>
#include <QSet>
#include <QSqlQuery>

#include "attendance/AttRepFuc.h"
#include "framework/General.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "platform/db/KeptQuery.h"

namespace {
// The standard comes from the class's own ClassStd column, not from the first character of its
// code.
struct TOpenClass {
  QString Code, CDesc, Standard;
};

// A null Closed is taken as open. The order of this list is the order of the lines in the reports.
std::vector<TOpenClass> OpenClasses(DbConnection& db) {
  std::vector<TOpenClass> out;
  DbQuery q = Query(db, QStringLiteral("SELECT Code, CDesc, ClassStd FROM Class WHERE COALESCE(Closed, 0) = 0 ORDER BY ClassStd, ClassPos"));
  while (q.next()) out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
  return out;
}

void Set(MemDataset& m, const char* field, const QVariant& v) { m.FieldByName(QLatin1String(field)).SetValue(v); }
}  // namespace

// ----- Attendance Check List ------------------------------------------------------------------

TAttChkData::TAttChkData(TdmMain& main)
    : main_(main), master_(std::make_unique<MemDataset>()), monthly_(std::make_unique<MemDataset>()) {
  MemDataset& m = *master_;
  m.Name = QStringLiteral("tblMaster");
  m.AddField(QStringLiteral("RepDate"), FieldType::Date);
  m.AddField(QStringLiteral("Standard"), FieldType::String, 1);
  m.AddField(QStringLiteral("CLASS"), FieldType::String, 2);
  for (const char* f : {"Present", "Absent", "Late", "TotStu"}) m.AddField(QLatin1String(f), FieldType::Smallint);
  m.AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  m.CreateDataSet();
  MemDataset& t = *monthly_;
  t.Name = QStringLiteral("tblMthly");
  t.AddField(QStringLiteral("CLASS"), FieldType::String, 2);
  // Text columns, because a cell holds either a number or "H"; there are 31 whatever the month's
  // length.
  for (int d = 1; d <= 31; ++d) t.AddField(QStringLiteral("D") + QString::number(d), FieldType::String, 7);
  t.AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  t.AddField(QStringLiteral("Standard"), FieldType::String, 1);
  t.AddField(QStringLiteral("RepDate"), FieldType::Date);
  t.CreateDataSet();
}

TAttChkData::~TAttChkData() = default;

void TAttChkData::Build(const TAttChkCriteria& c) {
  // Both tables are emptied whichever mode is asked for, so lines of the other mode do not linger
  // from an earlier build.
  master_->EmptyDataSet();
  monthly_->EmptyDataSet();
  if (!c.Date.isValid()) throw EQuorvelError(QStringLiteral("Invalid Date !"));
  DbConnection& db = *main_.db;
  const QDate start = c.Monthly ? QDate(c.Date.year(), c.Date.month(), 1) : c.Date;
  // The last day is found as the day before the next month's start: any date in February 2024
  // gives 1 to 29 February.
  const QDate end = AddMonthsToDate(start, 1, false).addDays(-1);
  // One read-only transaction: the statements asked for each class are prepared once.
  const ReadTransaction reading(db);
  // A student counts from his RegDate on and no longer on his QDate itself.
  auto onRoll = [&](const QString& cls, const QDate& d) {
    return CountOf(db,
                   QStringLiteral("SELECT COUNT(*) Cnt FROM Student WHERE RegDate <= ? AND (QDate IS NULL OR QDate > ?) "
                                  "AND GYear = 0 AND Class = ?"),
                   {d, d, cls});
  };
  // A row in Absent marks the register as taken even when AbsentD has no line for the class.
  // Without it, full attendance could not be told from a register nobody filled in.
  auto taken = [&](const QString& cls, const QDate& d) {
    return CountOf(db, QStringLiteral("SELECT COUNT(*) Cnt FROM Absent WHERE AbsDate = ? AND Class = ?"), {d, cls}) > 0;
  };
  // Counts lines, truancy included. Late students are not among them, so they remain part of those
  // present.
  auto absent = [&](const QString& cls, const QDate& d) {
    return CountOf(db,
                   QStringLiteral("SELECT COUNT(*) Cnt FROM AbsentD WHERE AbsDate = ? AND AbsType NOT IN ('L','W','K') "
                                  "AND Class = ?"),
                   {d, cls});
  };
  auto late = [&](const QString& cls, const QDate& d) {
    return CountOf(db, QStringLiteral("SELECT COUNT(*) Cnt FROM AbsentD WHERE AbsDate = ? AND AbsType = ? AND Class = ?"),
                   {d, QStringLiteral("L"), cls});
  };
  if (c.Monthly) {
    // The month of every class from four reads: the calendar, the registers taken, the absences
    // counted per class and day, and the students on the classes' rolls.
    const TSchoolCalendar calendar = TSchoolCalendar::Load(db);
    // The range runs to the last second of the month, so rows of the last day stored with a time
    // are read as well.
    const QDateTime first(start, QTime(0, 0)), last(end, QTime(23, 59, 59));
    QSet<std::pair<QString, QDate>> registers;
    {
      QSqlQuery q = db.Execute(QStringLiteral("SELECT Class, AbsDate FROM Absent WHERE AbsDate >= ? AND AbsDate <= ?"), {first, last});
      while (q.next()) registers.insert({q.value(0).toString(), DateValue(q.value(1))});
    }
    QHash<std::pair<QString, QDate>, int> absences;
    {
      QSqlQuery q = db.Execute(QStringLiteral("SELECT Class, AbsDate FROM AbsentD WHERE AbsDate >= ? AND AbsDate <= ? "
                                              "AND AbsType NOT IN ('L','W','K')"),
                               {first, last});
      while (q.next()) ++absences[{q.value(0).toString(), DateValue(q.value(1))}];
    }
    QHash<QString, std::vector<std::pair<QDate, QDate>>> rolls;  // per class: each student's registration and quit
    {
      // Reads whoever can be on a roll on at least one day of the month; the exact days are tested
      // in the loop below. A student registered on 20 March is read for March and counted from the
      // 20th.
      QSqlQuery q = db.Execute(QStringLiteral("SELECT Class, RegDate, QDate FROM Student WHERE GYear = 0 AND RegDate <= ? "
                                              "AND (QDate IS NULL OR QDate > ?)"),
                               {end, start});
      while (q.next()) rolls[q.value(0).toString()].push_back({DateValue(q.value(1)), DateValue(q.value(2))});
    }
    MemDataset& t = *monthly_;
    for (const TOpenClass& cls : OpenClasses(db)) {
      t.Append();
      Set(t, "RepDate", start);
      Set(t, "Standard", cls.Standard);
      Set(t, "CDesc", cls.CDesc);
      Set(t, "CLASS", cls.Code);
      // A class without students gets an empty roll here. The reference holds through the day loop
      // because nothing is added to the hash there.
      const std::vector<std::pair<QDate, QDate>>& roll = rolls[cls.Code];
      // Columns past the month's end, such as D30 and D31 in February, are left unset.
      for (QDate d = start; d <= end; d = d.addDays(1)) {
        QString text;
        // A holiday of the standard, or a day of the semester break: no class's session.
        if (calendar.IsHoliday(cls.Standard, d) || calendar.Year().InBreak(d)) {
          // Tested before the register, so a holiday shows "H" even if a register was stored for
          // it.
          text = QStringLiteral("H");
        } else if (registers.contains({cls.Code, d})) {
          const auto onRollThatDay = std::count_if(roll.begin(), roll.end(), [&](const std::pair<QDate, QDate>& s) {
            return s.first.isValid() && s.first <= d && (!s.second.isValid() || s.second > d);
          });
          // With 35 on the roll and 2 absence lines the cell is "33"; a class and day without
          // absences subtract 0.
          text = QString::number(int(onRollThatDay) - absences.value({cls.Code, d}));
        } else {
          // "0" stands for a day without a register, which is why registers has to be looked up
          // apart from absences.
          text = QStringLiteral("0");
        }
        t.FieldByName(QStringLiteral("D") + QString::number(d.day())).SetValue(text);
      }
      t.Post();
    }
  } else {
    // Only the semester breaks matter to the single-day list; unlike the monthly grid it does not
    // look at holidays.
    const TSchoolYear year = TSchoolYear::Load(db);
    for (const TOpenClass& cls : OpenClasses(db)) {
      MemDataset& m = *master_;
      const int roll = onRoll(cls.Code, c.Date);
      m.Append();
      Set(m, "RepDate", c.Date);
      Set(m, "Standard", cls.Standard);
      Set(m, "CDesc", cls.CDesc);
      Set(m, "CLASS", cls.Code);
      Set(m, "TotStu", roll);
      // These zeros stay when no register was taken, so the class shows its roll in TotStu but
      // nobody present. Once taken, 30 on the roll with 3 absent and 2 late give 27 present, the
      // late ones among them.
      int abs = 0, lat = 0, present = 0;
      // Lines stored on a day of the semester break count nowhere: nobody was due that day.
      if (taken(cls.Code, c.Date) && !year.InBreak(c.Date)) {
        abs = absent(cls.Code, c.Date);
        lat = late(cls.Code, c.Date);
        present = roll - abs;
      }
      Set(m, "Absent", abs);
      Set(m, "Late", lat);
      Set(m, "Present", present);
      m.Post();
    }
  }
  master_->First();
  monthly_->First();
}

// ----- Daily Attendance Analysis --------------------------------------------------------------

namespace {
// Build makes all but the last of these names from "L" or "P" and an ending such as "Reg" or
// "Abs", so a change of name has to be made in both places.
const char* const kDailyCounts[] = {"LM",  "PM",   "LC",   "PC",   "LI",  "PI",   "LO",    "PO",    "LWNA",   "PWNA",
                                    "LReg", "PReg", "LIn", "PIn", "LOut", "POut", "LAbs", "PAbs", "LLate", "PLate",
                                    "LTotal", "PTotal", "LPTotal"};
}

TAttDailyData::TAttDailyData(TdmMain& main) : main_(main), master_(std::make_unique<MemDataset>()) {
  MemDataset& m = *master_;
  m.Name = QStringLiteral("tblMaster");
  m.AddField(QStringLiteral("RepDate"), FieldType::Date);
  m.AddField(QStringLiteral("RepDay"), FieldType::String, 20);
  m.AddField(QStringLiteral("Standard"), FieldType::String, 1);
  m.AddField(QStringLiteral("CLASS"), FieldType::String, 2);
  m.AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  for (const char* f : kDailyCounts) m.AddField(QLatin1String(f), FieldType::Integer);
  m.CreateDataSet();
}

TAttDailyData::~TAttDailyData() = default;

void TAttDailyData::Build(const QDate& d) {
  MemDataset& m = *master_;
  m.EmptyDataSet();
  if (!d.isValid()) throw EQuorvelError(QStringLiteral("Invalid Date !"));
  DbConnection& db = *main_.db;
  // One read-only transaction: one state of the registers, statements prepared once.
  const ReadTransaction reading(db);
  // The students read once, by class; a missing date, sex, race or nation meets no condition that
  // compares it, as in a count over the table.
  struct TPupil {
    QString sex, race, nation;
    QDate reg, quit, transfer;
    // Mark a value that was not null, since an empty race or nation is still counted while a null
    // one is not.
    bool raceKnown = false, nationKnown = false;
  };
  QHash<QString, std::vector<TPupil>> byClass;
  // Covers the whole Student table and not one class, because a register line may name a student
  // who has since moved to another class.
  QHash<QString, QString> sexOf;  // every student's sex by his code
  {
    DbQuery q = Query(db, QStringLiteral("SELECT Code, Class, Sex, Race, Nation, RegDate, QDate, TDate FROM Student"));
    while (q.next()) {
      const QString sex = q.value(2).toString();
      sexOf.insert(q.value(0).toString(), sex);
      byClass[q.value(1).toString()].push_back({sex, q.value(3).toString(), q.value(4).toString(), DateValue(q.value(5)),
                                                DateValue(q.value(6)), DateValue(q.value(7)), !q.value(3).isNull(),
                                                !q.value(4).isNull()});
    }
  }
  // The day's register lines: per class, the students with a counted absence and those late.
  // Lines stored on a day of the semester break count nowhere: nobody was due that day.
  QHash<QString, QSet<QString>> absentIn, lateIn;
  // On a break day both sets stay empty, so nobody is absent or late and the totals equal the
  // roll.
  if (!TSchoolYear::Load(db).InBreak(d)) {
    DbQuery q = Query(db, QStringLiteral("SELECT Class, StuID, AbsType FROM AbsentD WHERE AbsDate = ?"), {d});
    while (q.next()) {
      if (q.value(2).isNull()) continue;
      const QString type = q.value(2).toString().trimmed();
      // Sets keep a student with several lines from counting twice. Marks other than "L", "W" and
      // "K" are absences, truancy included.
      if (type == u"L") lateIn[q.value(0).toString()].insert(q.value(1).toString());
      else if (type != u"W" && type != u"K") absentIn[q.value(0).toString()].insert(q.value(1).toString());
    }
  }
  auto countSex = [&](const QSet<QString>& ids, const QString& sex) {
    return int(std::count_if(ids.begin(), ids.end(), [&](const QString& id) {
      // A code no longer found in Student has no sex and counts on neither side.
      const auto it = sexOf.constFind(id);
      return it != sexOf.cend() && *it == sex;
    }));
  };
  for (const TOpenClass& cls : OpenClasses(db)) {
    m.Append();
    Set(m, "RepDate", d);
    Set(m, "RepDay", EnglishDayName(d));
    Set(m, "Standard", cls.Standard);
    Set(m, "CDesc", cls.CDesc);
    Set(m, "CLASS", cls.Code);
    const std::vector<TPupil>& pupils = byClass[cls.Code];
    int reg[2] = {0, 0}, abs[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
      const QString sex = s == 0 ? QStringLiteral("M") : QStringLiteral("F");
      // Sex "M" fills the fields beginning with "L" and "F" those beginning with "P"; a student
      // with any other sex is in no column.
      const QString p = s == 0 ? QStringLiteral("L") : QStringLiteral("P");
      QHash<QString, int> races;  // "M", "C", "I", "O" among the citizens
      int foreign = 0, came = 0, left = 0;
      for (const TPupil& u : pupils) {
        if (u.sex != sex) continue;
        if (u.quit.isValid() && u.quit == d) ++left;
        // The day of quitting is already off the roll: such a student counts as gone out, and not
        // as come in even if he registered that same day.
        const bool stays = !u.quit.isValid() || u.quit > d;
        // A transfer date takes the place of the registration date: registered on 3 January with a
        // transfer on 10 May, he comes in on 10 May only.
        if (stays && ((u.reg.isValid() && u.reg == d && !u.transfer.isValid()) || (u.transfer.isValid() && u.transfer == d)))
          ++came;
        const bool onRoll = u.reg.isValid() && u.reg <= d && stays && (!u.transfer.isValid() || u.transfer <= d);
        if (!onRoll) continue;
        // Counted before nation and race are looked at, so a student lacking either is still on
        // the roll, and the race and foreign columns together may come to less than it.
        ++reg[s];
        if (!u.nationKnown) continue;
        // Tests the beginning only, so "MALAYSIAN" passes too. An empty nation that is not null
        // counts as foreign, and foreigners are left out of the race columns.
        if (!u.nation.startsWith(QLatin1String("MALAYSIA"))) {
          ++foreign;
          continue;
        }
        if (!u.raceKnown) continue;
        ++races[u.race == u"M" || u.race == u"C" || u.race == u"I" ? u.race : QStringLiteral("O")];
      }
      for (const char* r : {"M", "C", "I", "O"}) m.FieldByName(p + QLatin1String(r)).SetValue(races.value(QLatin1String(r)));
      m.FieldByName(p + QStringLiteral("WNA")).SetValue(foreign);
      m.FieldByName(p + QStringLiteral("Reg")).SetValue(reg[s]);
      m.FieldByName(p + QStringLiteral("In")).SetValue(came);
      m.FieldByName(p + QStringLiteral("Out")).SetValue(left);
      // Taken from the lines stored under this class, whether or not the student is on its roll
      // now.
      abs[s] = countSex(absentIn.value(cls.Code), sex);
      m.FieldByName(p + QStringLiteral("Abs")).SetValue(abs[s]);
      m.FieldByName(p + QStringLiteral("Late")).SetValue(countSex(lateIn.value(cls.Code), sex));
      // Being late takes nothing off: 18 boys on the roll, 2 absent and 1 late give an LTotal of
      // 16.
      m.FieldByName(p + QStringLiteral("Total")).SetValue(reg[s] - abs[s]);
    }
    // Needs both passes of the loop done, since it joins the figures of the two sexes.
    Set(m, "LPTotal", reg[0] + reg[1] - abs[0] - abs[1]);
    m.Post();
  }
  m.First();
}
