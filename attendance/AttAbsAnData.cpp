#include "AttAbsAnData.h"

#include "attendance/AttRepFuc.h"
#include "framework/General.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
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

TAttAbsAnData::~TAttAbsAnData() = default;

QString TAttAbsAnData::Title(int month, int year) {
  return QStringLiteral("Penyata Ketidakhadiran Dan Ponteng Bagi Bulan ") + MalayMonthName(month) + QStringLiteral(", Tahun ") +
         QString::number(year);
}

void TAttAbsAnData::Build(const TAttAbsAnCriteria& c) {
  MemDataset& m = *master_;
  m.EmptyDataSet();
  if (c.Month < 1 || c.Month > 12) throw EQuorvelError(QStringLiteral("Invalid Month !"));
  DbConnection& db = *main_.db;
  const TMonthSpan span = MonthSpan(c.Month, c.Year);
  const QString absent = QStringLiteral("AbsType NOT IN ('L','P','W','K')");
  const QString truant = QStringLiteral("AbsType = 'P'");
  // Only the lines of school days count, as the school days do.
  const TSchoolYear year = TSchoolYear::Load(db);
  for (int n = 1; n <= 6; ++n) {
    const QString pattern = QString::number(n) + u'%';
    const int schday = std::max(0, CountSchoolDays(db, QString::number(n), span.Start, span.End));
    const int total = CountOf(db,
                              QStringLiteral("SELECT COUNT(*) Cnt FROM Student WHERE RegDate <= ? AND Class LIKE ? "
                                             "AND (QDate IS NULL OR QDate > ?) AND (TDate IS NULL OR TDate <= ?)"),
                              {span.End, pattern, span.End, span.End});
    auto count = [&](const QString& what, const QString& type) {
      QVariantList params{span.Start, span.End, pattern};
      const QString schoolDays = year.SchoolDaySql(QStringLiteral("ad.AbsDate"), QStringLiteral("ad.Class"), params);
      return CountOf(db,
                     QStringLiteral("SELECT ") + what + QStringLiteral(" Cnt FROM AbsentD ad WHERE ") + type +
                         QStringLiteral(" AND ad.AbsDate >= ? AND ad.AbsDate <= ? AND ad.Class LIKE ?") + schoolDays,
                     params);
    };
    const QString students = QStringLiteral("COUNT(DISTINCT StuID)"), days = QStringLiteral("COUNT(*)");
    const int abs = count(students, absent), skip = count(students, truant);
    const int dayAbs = count(days, absent), daySkip = count(days, truant);
    m.Append();
    m.FieldByName(QStringLiteral("MonthTitle")).SetValue(MalayMonthName(c.Month) + QStringLiteral(", ") + QString::number(c.Year));
    m.FieldByName(QStringLiteral("Standard")).SetValue(QString::number(n));
    m.FieldByName(QStringLiteral("TotalStu")).SetValue(total);
    m.FieldByName(QStringLiteral("Schday")).SetValue(schday);
    m.FieldByName(QStringLiteral("Absent")).SetValue(abs);
    m.FieldByName(QStringLiteral("Skip")).SetValue(skip);
    m.FieldByName(QStringLiteral("DayAbs")).SetValue(dayAbs);
    m.FieldByName(QStringLiteral("DaySkip")).SetValue(daySkip);
    m.FieldByName(QStringLiteral("AbsPcnt")).SetValue(Percent(abs, total));
    m.FieldByName(QStringLiteral("SkipPcnt")).SetValue(Percent(skip, total));
    m.FieldByName(QStringLiteral("DayAbsPcnt")).SetValue(Percent(dayAbs, total * schday));
    m.FieldByName(QStringLiteral("DaySkipPcnt")).SetValue(Percent(daySkip, total * schday));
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
  const TSchoolYear year = TSchoolYear::Load(db);
  const QString races[][2] = {{QStringLiteral("M"), QStringLiteral("Race = 'M'")},
                              {QStringLiteral("C"), QStringLiteral("Race = 'C'")},
                              {QStringLiteral("I"), QStringLiteral("Race = 'I'")},
                              {QStringLiteral("O"), QStringLiteral("Race <> 'M' AND Race <> 'C' AND Race <> 'I'")}};
  for (int month = 1; month <= 12; ++month) {
    const TMonthSpan span = MonthSpan(month, c.Year);
    m.Append();
    m.FieldByName(QStringLiteral("MonthTitle")).SetValue(MalayMonthName(month));
    m.FieldByName(QStringLiteral("CLASS")).SetValue(c.Class);
    m.FieldByName(QStringLiteral("Year")).SetValue(c.Year);
    int sum[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
      const QString sex = s == 0 ? QStringLiteral("M") : QStringLiteral("F");
      for (const auto& r : races) {
        QString sql = QStringLiteral("SELECT COUNT(*) Cnt FROM Student WHERE RegDate <= ? AND Class = ? "
                                     "AND (QDate IS NULL OR QDate > ?) AND (TDate IS NULL OR TDate <= ?) AND Sex = ? AND ") +
                      r[1];
        QVariantList params{span.End, c.Class, span.End, span.End, sex};
        if (c.CheckAttendance) {
          params << span.Start << span.End;
          // An absence of a day that is no school day (the semester break, a holiday) removes nobody.
          const QString schoolDays = year.SchoolDaySql(QStringLiteral("ad.AbsDate"), QStringLiteral("ad.Class"), params);
          sql += QStringLiteral(" AND Code NOT IN (SELECT ad.StuID FROM AbsentD ad WHERE ad.AbsType NOT IN ('L','W','K') "
                                "AND ad.AbsDate >= ? AND ad.AbsDate <= ?") +
                 schoolDays + u')';
        }
        const int n = CountOf(db, sql, params);
        m.FieldByName((s == 0 ? QStringLiteral("L") : QStringLiteral("P")) + r[0]).SetValue(n);
        sum[s] += n;
      }
    }
    m.FieldByName(QStringLiteral("JumL")).SetValue(sum[0]);
    m.FieldByName(QStringLiteral("JumP")).SetValue(sum[1]);
    m.FieldByName(QStringLiteral("JumLP")).SetValue(sum[0] + sum[1]);
    m.Post();
  }
  m.First();
}
