#include "AttSheetData.h"

#include <QSqlQuery>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QSqlRecord>
#include <algorithm>
#include <array>
#include <optional>

#include "framework/General.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "platform/db/KeptQuery.h"

namespace {

QDate DateOf(const QVariant& v) {
  if (v.isNull()) return {};
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
  return v.toDate();
}

// Where a query's rows hold what a student's place on the roll needs: found once, before its
// rows are read.
struct TRollColumns {
  int Code, OldCode, RegDate, QuitDate, TransferDate;
  explicit TRollColumns(const QSqlRecord& r)
      : Code(r.indexOf(QStringLiteral("Code"))),
        OldCode(r.indexOf(QStringLiteral("OldCode"))),
        RegDate(r.indexOf(QStringLiteral("RegDate"))),
        QuitDate(r.indexOf(QStringLiteral("QDate"))),
        TransferDate(r.indexOf(QStringLiteral("TDate"))) {}
};

TAttRollStudent RollStudent(const DbQuery& q, const TRollColumns& c) {
  TAttRollStudent s;
  s.Code = q.value(c.Code).toString();
  s.OldCode = q.value(c.OldCode).toString();
  s.RegDate = DateOf(q.value(c.RegDate));
  s.QuitDate = DateOf(q.value(c.QuitDate));
  s.TransferDate = DateOf(q.value(c.TransferDate));
  return s;
}

QString DayField(int day) { return QStringLiteral("D") + QString::number(day); }

// Counted absences in one class of each student, by his ID: those from `from` to the day before
// `start`, and those from `start` to `end`.
// Only the lines of school days count: a day the school days leave out holds no absence.
QHash<QString, std::pair<int, int>> CountClassAbsences(DbConnection& db, const TSchoolYear& year, const QString& cls,
                                                       const QDate& from, const QDate& start, const QDate& end) {
  QHash<QString, std::pair<int, int>> counts;
  QVariantList params{start, start, cls, from, end};
  const QString schoolDays = year.SchoolDaySql(QStringLiteral("a.AbsDate"), QStringLiteral("a.Class"), params);
  DbQuery q = Query(db, QStringLiteral("SELECT a.StuID, SUM(CASE WHEN a.AbsDate < ? THEN 1 ELSE 0 END), "
                                          "SUM(CASE WHEN a.AbsDate >= ? THEN 1 ELSE 0 END) FROM AbsentD a WHERE a.Class = ? "
                                          "AND a.AbsType NOT IN ('L','W','K') AND a.AbsDate BETWEEN ? AND ?") +
                           schoolDays + QStringLiteral(" GROUP BY a.StuID"),
                           params);
  while (q.next()) counts.insert(q.value(0).toString(), {q.value(1).toInt(), q.value(2).toInt()});
  return counts;
}
}  // namespace

namespace {
const char* const kSpanAbsencesSql = "SELECT StuID, AbsDate, AbsType FROM AbsentD WHERE AbsDate >= ? AND AbsDate <= ?";

// The order in which the database compares two texts of a UTF8 column: by code point (the
// bytes of UTF-8), the shorter filled with spaces.
bool EngineTextLess(const QString& a, const QString& b) {
  const QByteArray x = a.toUtf8(), y = b.toUtf8();
  for (qsizetype i = 0, n = std::max(x.size(), y.size()); i < n; ++i) {
    const uchar p = i < x.size() ? uchar(x[i]) : uchar(' '), q = i < y.size() ? uchar(y[i]) : uchar(' ');
    if (p != q) return p < q;
  }
  return false;
}
}  // namespace

TAbsenceBook TAbsenceBook::Read(DbConnection& db, const QDate& from, const QDate& to) {
  TAbsenceBook book;
  book.Take(db, QLatin1String(kSpanAbsencesSql), {from, to});
  return book;
}

TAbsenceBook TAbsenceBook::Read(DbConnection& db, const QDate& from, const QDate& to,
                                const std::vector<TAttRollStudent>& roll) {
  TAbsenceBook book;
  QSet<QString> ids;
  for (const TAttRollStudent& s : roll) ids.insert(s.Id());
  // The span's rows of the roll's IDs, matched by the engine against a list of bound IDs: the
  // rows the date index gives are read once and no student is looked up for any of them. The
  // list's lowest and highest ID come first: a row outside them (most rows of the other classes)
  // is passed over with two comparisons instead of one per ID. The list is filled up to a
  // multiple of kIdsPerList with its last ID, so that rolls of like size share one kept
  // statement; a long roll is read in several lists.
  constexpr int kIdsPerList = 32, kMaxList = 8 * kIdsPerList;
  std::vector<QString> all(ids.cbegin(), ids.cend());
  std::sort(all.begin(), all.end(), [](const QString& a, const QString& b) { return EngineTextLess(a, b); });
  for (size_t first = 0; first < all.size(); first += kMaxList) {
    const size_t size = std::min(all.size() - first, size_t(kMaxList));
    const size_t listed = (size + kIdsPerList - 1) / kIdsPerList * kIdsPerList;
    QVariantList params{from, to, all[first], all[first + size - 1]};
    for (size_t i = 0; i < listed; ++i) params << all[first + std::min(i, size - 1)];
    QString marks = QStringLiteral("?");
    marks += QStringLiteral(", ?").repeated(qsizetype(listed) - 1);
    book.Take(db, QLatin1String(kSpanAbsencesSql) + QStringLiteral(" AND StuID BETWEEN ? AND ? AND StuID IN (%1)").arg(marks),
              params);
  }
  return book;
}

void TAbsenceBook::Take(DbConnection& db, const QString& sql, const QVariantList& params) {
  DbQuery a = Query(db, sql, params);
  while (a.next()) {
    QHash<QDate, QString>& days = marks_[a.value(0).toString()];
    const QDate d = DateOf(a.value(1));
    if (!days.contains(d)) days.insert(d, a.value(2).toString());
  }
}

QString TAbsenceBook::Mark(const QString& id, const QDate& day) const {
  const auto student = marks_.constFind(id);
  return student == marks_.cend() ? QString() : student->value(day);
}

bool IsAbsentMark(const QString& mark) {
  static const QStringList notAbsent{QStringLiteral("1"), QStringLiteral("L"), QStringLiteral("W"), QStringLiteral("K")};
  return !mark.isEmpty() && !notAbsent.contains(mark);
}

std::vector<TAttRollStudent> AttendanceRoll(DbConnection& db, const QString& cls, const QDate& quitAfter,
                                            bool quitStrictlyAfter, const QDate& last) {
  const QString quit = quitStrictlyAfter ? QStringLiteral("QDate > ?") : QStringLiteral("QDate >= ?");
  DbQuery q = Query(db, QStringLiteral("SELECT Code, Class, RegDate, QDate, OldCode, TDate FROM Student "
                                          "WHERE Class = ? AND RegDate <= ? AND (QDate IS NULL OR %1) "
                                          "AND (TDate IS NULL OR TDate <= ?) ORDER BY SeqNo")
                               .arg(quit),
                           {cls, last, quitAfter, last});
  std::vector<TAttRollStudent> roll;
  const TRollColumns columns(q.record());
  while (q.next()) roll.push_back(RollStudent(q, columns));
  return roll;
}

TAttTally WalkAttendanceDays(DbConnection& db, const QString& cls, const QDate& from, const QDate& to,
                             const std::vector<TAttRollStudent>& roll, const QDate& workDate, const TAttMarkVisitor& visit) {
  if (!from.isValid() || !to.isValid() || from > to || roll.empty()) return {};
  return WalkAttendanceDays(db, TSchoolCalendar::Load(db), cls, from, to, roll, workDate, visit);
}

TAttTally WalkAttendanceDays(DbConnection& db, const TSchoolCalendar& calendar, const QString& cls, const QDate& from,
                             const QDate& to, const std::vector<TAttRollStudent>& roll, const QDate& workDate,
                             const TAttMarkVisitor& visit) {
  if (!from.isValid() || !to.isValid() || from > to || roll.empty()) return {};
  return WalkAttendanceDays(db, calendar, cls, from, to, roll, workDate, TAbsenceBook::Read(db, from, to, roll), visit);
}

namespace {
// The walk itself, from what was read: the class's registers of the days walked among them.
TAttTally WalkDays(const TSchoolCalendar& calendar, const QString& cls, const QDate& from, const QDate& to,
                   const std::vector<TAttRollStudent>& roll, const QDate& workDate, const TAbsenceBook& absences,
                   const QSet<QDate>& registers, const TAttMarkVisitor& visit) {
  TAttTally t;
  if (!from.isValid() || !to.isValid() || from > to || roll.empty()) return t;
  const QString standard = cls.left(1);
  const int absInit = calendar.Year().AbsInit;

  // Days after the work date have not happened yet: they are neither walked nor shown.
  const QDate last = workDate.isValid() ? std::min(to, workDate) : to;
  for (QDate d = from; d <= last; d = d.addDays(1)) {
    if (!calendar.IsSchoolDay(standard, d)) continue;
    for (int i = 0; i < int(roll.size()); ++i) {
      const TAttRollStudent& s = roll[size_t(i)];
      if (!s.OnRoll(d)) continue;
      const QString mark = AttendanceMark(absences.Mark(s.Id(), d), registers.contains(d), absInit, d, workDate);
      if (visit) visit(i, d, mark);
      // A day without a mark (without the register it needs) has not been attended: it counts
      // nowhere.
      if (mark.isEmpty()) continue;
      ++t.Expected;
      if (IsAbsentMark(mark))
        ++t.Absent;
      else
        ++t.Present;
    }
  }
  return t;
}

QSet<QDate> ClassRegisters(DbConnection& db, const QString& cls, const QDate& from, const QDate& to) {
  QSet<QDate> registers;
  DbQuery r = Query(db, QStringLiteral("SELECT AbsDate FROM Absent WHERE Class = ? AND AbsDate >= ? AND AbsDate <= ?"),
                    {cls, from, to});
  while (r.next()) registers.insert(DateOf(r.value(0)));
  return registers;
}
}  // namespace

TAttTally WalkAttendanceDays(DbConnection& db, const TSchoolCalendar& calendar, const QString& cls, const QDate& from,
                             const QDate& to, const std::vector<TAttRollStudent>& roll, const QDate& workDate,
                             const TAbsenceBook& absences, const TAttMarkVisitor& visit) {
  if (!from.isValid() || !to.isValid() || from > to || roll.empty()) return {};
  // What GetAttendanceMark reads per student and day, read once: the class's registers, and the
  // absences with the book; the holidays and SYSCONFIG.ABSINIT come with the calendar.
  return WalkDays(calendar, cls, from, to, roll, workDate, absences, ClassRegisters(db, cls, from, to), visit);
}

TAttTally MonthAttendanceTally(DbConnection& db, const QString& cls, const QDate& start, const QDate& end,
                               const QDate& workDate) {
  return MonthAttendanceTally(db, TSchoolCalendar::Load(db), cls, start, end, workDate);
}

TAttTally MonthAttendanceTally(DbConnection& db, const TSchoolCalendar& calendar, const QString& cls, const QDate& start,
                               const QDate& end, const QDate& workDate) {
  TAttTallyBook book(db, calendar, cls, cls, start, end);
  return book.Month(cls, start, end, workDate);
}

// ----- the tallies of many classes and months ---------------------------------------------------

TAttTallyBook::TAttTallyBook(DbConnection& db, const TSchoolCalendar& calendar, const QString& fromClass,
                             const QString& toClass, const QDate& from, const QDate& to)
    : db_(db), calendar_(calendar), from_(from), to_(to), oneClass_(fromClass == toClass) {
  {
    DbQuery q = Query(db, QStringLiteral("SELECT Code, Class, RegDate, QDate, OldCode, TDate FROM Student "
                                         "WHERE Class >= ? AND Class <= ? ORDER BY Class, SeqNo"),
                      {fromClass, toClass});
    const TRollColumns columns(q.record());
    const int classColumn = q.record().indexOf(QStringLiteral("Class"));
    while (q.next()) students_[q.value(classColumn).toString()].push_back(RollStudent(q, columns));
  }
  // The counted absences of each class and day, of pupils the school knows, on school days only.
  QVariantList params{fromClass, toClass, from, to};
  const QString schoolDays = calendar.Year().SchoolDaySql(QStringLiteral("a.AbsDate"), QStringLiteral("a.Class"), params);
  DbQuery a = Query(db, QStringLiteral("SELECT a.Class, a.AbsDate, COUNT(*) FROM AbsentD a JOIN Student s ON a.StuID = s.Code "
                                       "WHERE a.Class >= ? AND a.Class <= ? AND a.AbsDate >= ? AND a.AbsDate <= ? "
                                       "AND a.AbsType NOT IN ('L','W','K')") +
                        schoolDays + QStringLiteral(" GROUP BY a.Class, a.AbsDate"),
                    params);
  while (a.next()) absences_[a.value(0).toString()].insert(DateOf(a.value(1)), a.value(2).toInt());
}

TAttTallyBook::~TAttTallyBook() = default;

TAttTally TAttTallyBook::Month(const QString& cls, const QDate& start, const QDate& end, const QDate& workDate) {
  const QString standard = cls.left(1);
  const int schoolDays = std::max(0, calendar_.CountSchoolDays(standard, start, end, workDate));
  const std::vector<TAttRollStudent>& pupils = students_[cls];
  // As SQL compares: a missing date satisfies no comparison.
  auto within = [](const QDate& d, const QDate& from, const QDate& to) { return d.isValid() && d >= from && d <= to; };
  int movements = 0;
  for (const TAttRollStudent& p : pupils)
    if (within(p.RegDate, start, end) || within(p.TransferDate, start, end) ||
        (p.QuitDate.isValid() && p.QuitDate > start && p.QuitDate <= end))
      ++movements;
  auto onMonthRoll = [&](const TAttRollStudent& p) {
    return p.RegDate.isValid() && p.RegDate <= end && (!p.QuitDate.isValid() || p.QuitDate > start) &&
           (!p.TransferDate.isValid() || p.TransferDate <= end);
  };
  // The count holds for a month wholly attended: not reaching past the work date, and with every
  // school day a register day unless registers are needed; otherwise the days are walked.
  if (movements < 1 && end <= workDate && calendar_.Year().AbsInit != 1) {
    TAttTally t;
    const int roll = int(std::count_if(pupils.begin(), pupils.end(), onMonthRoll));
    t.Expected = roll * schoolDays;
    const QHash<QDate, int>& days = absences_[cls];
    for (auto it = days.cbegin(); it != days.cend(); ++it)
      if (it.key() >= start && it.key() <= end) t.Absent += it.value();
    t.Present = t.Expected - t.Absent;
    return t;
  }
  // Day by day over the days the school year holds, as the count's school days do.
  const TSchoolYear& year = calendar_.Year();
  const QDate from = year.StDate1.isValid() ? std::max(year.StDate1, start) : start;
  const QDate to = year.EnDate2.isValid() ? std::min(year.EnDate2, end) : end;
  std::vector<TAttRollStudent> roll;
  std::copy_if(pupils.begin(), pupils.end(), std::back_inserter(roll), onMonthRoll);
  if (!from.isValid() || !to.isValid() || from > to || roll.empty()) return {};
  QSet<QDate> registers;
  if (year.AbsInit == 1) {
    // Every class's registers of the span at once, the first time a month needs them.
    if (!registers_) {
      registers_.emplace();
      DbQuery r = Query(db_, QStringLiteral("SELECT Class, AbsDate FROM Absent WHERE AbsDate >= ? AND AbsDate <= ?"),
                        {from_, to_});
      while (r.next()) (*registers_)[r.value(0).toString()].insert(DateOf(r.value(1)));
    }
    registers = registers_->value(cls);
  }
  if (oneClass_) return WalkDays(calendar_, cls, from, to, roll, workDate, TAbsenceBook::Read(db_, from, to, roll), registers, {});
  // Several classes: every pupil's absences of the span read once, the first time a month is walked.
  if (!marks_) marks_.emplace(TAbsenceBook::Read(db_, from_, to_));
  return WalkDays(calendar_, cls, from, to, roll, workDate, *marks_, registers, {});
}

int MonthIndex(int month, int year, const QDate& stDate1) {
  if (!stDate1.isValid()) return 1;
  return month + 12 * year - stDate1.month() - 12 * stDate1.year() + 1;
}

QString AttSheetTitle(int month, int year) {
  return QStringLiteral("Jadual Kedatangan Murid Bagi Bulan ") + MalayMonthName(month) + QStringLiteral(", Tahun ") +
         QString::number(year);
}

// ----- the summary block ----------------------------------------------------------------------

TAttSummary TAttSummary::FromTally(const TAttTally& month, int schDays, int schDaysB) {
  TAttSummary s;
  if (schDays > 0) {
    s.AvrAttd = double(month.Present) / schDays;
    s.AvrStud = double(month.Expected) / schDays;
  }
  if (month.Expected > 0) s.PctAttd = double(month.Present) / month.Expected * 100.0;
  s.SchDays = schDays;
  s.SchDaysB = schDaysB;
  s.TotSchDays = schDays + schDaysB;
  return s;
}

void TAttSummary::CountStudents(DbConnection& db, const QString& cls, const QDate& start, const QDate& end) {
  // The six head counts in one pass over the class: each is a CASE over the condition it counts.
  // A pupil moved in from another class came in on the transfer's date, not on the day she
  // joined the school (in her first class).
  const QString current = QStringLiteral(
      "RegDate <= :End AND (QDate IS NULL OR QDate > :End) AND (TDate IS NULL OR TDate <= :End)");
  QString sql = QStringLiteral(
      "SELECT SUM(CASE WHEN RegDate < :Start AND (TDate IS NULL OR TDate < :Start) AND (QDate IS NULL OR QDate >= :Start) "
      "THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN ((TDate IS NULL AND RegDate >= :Start AND RegDate <= :End) OR (TDate >= :Start AND TDate <= :End)) "
      "AND (QDate IS NULL OR QDate > :End) THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN QDate >= :Start AND QDate <= :End THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN %1 AND Sex = 'M' THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN %1 AND Sex = 'F' THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN %1 THEN 1 ELSE 0 END) FROM Student WHERE Class = :Class")
                    .arg(current);
  // Positional parameters in the order the names appear.
  QVariantList params;
  static const QRegularExpression name(QStringLiteral(":(Start|End|Class)\\b"));
  for (auto it = name.globalMatch(sql); it.hasNext();) {
    const QString n = it.next().captured(1);
    params << (n == u"Start" ? QVariant(start) : n == u"End" ? QVariant(end) : QVariant(cls));
  }
  sql.replace(name, QStringLiteral("?"));
  DbQuery q = Query(db, sql, params);
  if (!q.next()) return;
  const auto count = [&q](int i) { return q.value(i).isNull() ? 0 : q.value(i).toInt(); };
  PrevTotStu = count(0);
  TotInStu = count(1);
  TotOutStu = count(2);
  CurrTotStuL = count(3);
  CurrTotStuP = count(4);
  CurrTotStu = count(5);
}

void DefineAttSummaryFields(MemDataset& t) {
  for (const char* n : {"AvrAttd", "PctAttd", "AvrStud", "PrevTotStu"}) t.AddField(QLatin1String(n), FieldType::Float);
  for (const char* n : {"TotInStu", "TotOutStu", "CurrTotStuL", "CurrTotStuP", "CurrTotStu", "SchDays", "SchDaysB", "TotSchDays"})
    t.AddField(QLatin1String(n), FieldType::Integer);
}

void AppendAttSummary(MemDataset& t, const TAttSummary& s, const QString& keyField, const QVariant& key) {
  t.Append();
  auto set = [&t](const char* name, const QVariant& v) { t.FieldByName(QLatin1String(name)).SetValue(v); };
  t.FieldByName(keyField).SetValue(key);
  set("AvrAttd", s.AvrAttd);
  set("PctAttd", s.PctAttd);
  set("AvrStud", s.AvrStud);
  set("PrevTotStu", s.PrevTotStu);
  set("TotInStu", s.TotInStu);
  set("TotOutStu", s.TotOutStu);
  set("CurrTotStuL", s.CurrTotStuL);
  set("CurrTotStuP", s.CurrTotStuP);
  set("CurrTotStu", s.CurrTotStu);
  set("SchDays", s.SchDays);
  set("SchDaysB", s.SchDaysB);
  set("TotSchDays", s.TotSchDays);
  t.Post();
}

// ----- the sheet --------------------------------------------------------------------------------

TAttSheetData::TAttSheetData(TdmMain& main)
    : main_(main),
      master_(std::make_unique<MemDataset>()),
      footer_(std::make_unique<MemDataset>()),
      summary_(std::make_unique<MemDataset>()) {
  MemDataset& m = *master_;
  m.Name = QStringLiteral("tblMaster");
  m.AddField(QStringLiteral("CLASS"), FieldType::String, 2);
  m.AddField(QStringLiteral("STUID"), FieldType::String, 20);
  m.AddField(QStringLiteral("NAME"), FieldType::String, 70);
  m.AddField(QStringLiteral("CNAME"), FieldType::String, 20);
  m.AddField(QStringLiteral("SEX"), FieldType::String, 1);
  for (int d = 1; d <= 31; ++d) m.AddField(DayField(d), FieldType::String, 1);
  for (const char* n : {"CurrMthAbs", "PrevMthAbs", "TotalAbs", "SeqNo"}) m.AddField(QLatin1String(n), FieldType::Integer);
  m.AddField(QStringLiteral("IcNo"), FieldType::String, 25);
  m.AddField(QStringLiteral("BCert"), FieldType::String, 25);
  m.AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  m.AddField(QStringLiteral("TchName"), FieldType::String, 70);
  m.AddField(QStringLiteral("TchCName"), FieldType::String, 12);
  m.AddField(QStringLiteral("RegNo"), FieldType::String, 10);
  m.CreateDataSet();

  // The footer lines and the summary print after the sheet's last line: SeqNo names that line.
  MemDataset& f = *footer_;
  f.Name = QStringLiteral("tblFooter");
  f.AddField(QStringLiteral("SeqNo"), FieldType::Integer);
  f.AddField(QStringLiteral("Remark"), FieldType::String, 70);
  for (int d = 1; d <= 31; ++d) f.AddField(DayField(d), FieldType::Smallint);
  for (const char* n : {"CurrMth", "PrevMth", "UpToDate"}) f.AddField(QLatin1String(n), FieldType::Integer);
  f.CreateDataSet();

  MemDataset& s = *summary_;
  s.Name = QStringLiteral("tblSummary");
  s.AddField(QStringLiteral("SeqNo"), FieldType::Integer);
  DefineAttSummaryFields(s);
  s.CreateDataSet();
}

TAttSheetData::~TAttSheetData() = default;

void TAttSheetData::Build(const TAttSheetCriteria& c) {
  MemDataset& m = *master_;
  for (MemDataset* t : {master_.get(), footer_.get(), summary_.get()}) t->EmptyDataSet();
  m.SetIndexFieldNames(QStringLiteral("STUID"));
  month_ = {};
  prev_ = {};
  if (!main_.db) return;
  DbConnection& db = *main_.db;
  // One consistent state of the registers, read with kept statements.
  ReadTransaction reading(db);

  const TSchoolCalendar calendar = TSchoolCalendar::Load(db);
  const TSchoolYear& year = calendar.Year();
  const QDate first(c.Year, c.Month, 1);
  const bool firstMonth = year.StDate1.isValid() && year.StDate1.year() == c.Year && year.StDate1.month() == c.Month;
  const QDate start = firstMonth ? year.StDate1 : first;
  const QDate end = LastDayOfMonth(start);
  const QDate yearStart(c.Year, 1, 1);
  const QDate dayBefore = start.addDays(-1);
  const int monthIndex = MonthIndex(c.Month, c.Year, year.StDate1);
  const QString& cls = c.Class;
  const QString standard = cls.left(1);
  const QDate workDate = main_.Session.Today();

  DbQuery q = Query(db, QStringLiteral("SELECT Code, Name, CName, Class, SeqNo, Sex, RegDate, QDate, OldCode, TDate, "
                                          "IcNo, BCert, RegNo FROM Student WHERE RegDate <= ? AND Class = ? "
                                          "AND (QDate IS NULL OR QDate >= ?) AND (TDate IS NULL OR TDate <= ?) "
                                          "ORDER BY Class, SeqNo"),
                           {end, cls, start, end});
  std::vector<TAttRollStudent> roll;
  std::vector<QSqlRecord> rows;
  const TRollColumns columns(q.record());
  while (q.next()) {
    roll.push_back(RollStudent(q, columns));
    rows.push_back(q.record());
  }
  if (roll.empty()) return;

  QString cdesc, tchName, tchCName;
  if (DbQuery k = Query(db, QStringLiteral("SELECT CDesc, FormTch FROM Class WHERE Code = ?"), {cls}); k.next()) {
    cdesc = k.value(0).toString();
    const QString formTch = k.value(1).toString();
    if (!formTch.isEmpty()) {
      DbQuery t = Query(db, QStringLiteral("SELECT Name, CName FROM Teacher WHERE Code = ? AND QDate IS NULL"), {formTch});
      if (t.next()) {
        tchName = t.value(0).toString();
        tchCName = t.value(1).toString();
      }
    }
  }
  auto set = [&m](const QString& name, const QVariant& v) { m.FieldByName(name).SetValue(v); };

  // One line per student, found by the ID he is listed under.
  const QHash<QString, std::pair<int, int>> counted = CountClassAbsences(db, year, cls, yearStart, start, end);
  for (size_t i = 0; i < roll.size(); ++i) {
    const QSqlRecord& r = rows[i];
    const QString id = roll[i].Id();
    const auto [prevAbs, currAbs] = counted.value(id);
    if (m.Locate(QStringLiteral("STUID"), id)) {
      m.Edit();
    } else {
      m.Append();
      set(QStringLiteral("SeqNo"), r.value(QStringLiteral("SeqNo")).toInt());
      set(QStringLiteral("CLASS"), cls);
      set(QStringLiteral("CDesc"), cdesc);
      set(QStringLiteral("TchName"), tchName);
      set(QStringLiteral("TchCName"), tchCName);
      set(QStringLiteral("STUID"), id);
      set(QStringLiteral("IcNo"), r.value(QStringLiteral("IcNo")).toString());
      set(QStringLiteral("BCert"), r.value(QStringLiteral("BCert")).toString());
      set(QStringLiteral("RegNo"), r.value(QStringLiteral("RegNo")).toString());
      set(QStringLiteral("NAME"), r.value(QStringLiteral("Name")).toString());
      set(QStringLiteral("CNAME"), r.value(QStringLiteral("CName")).toString());
      set(QStringLiteral("SEX"), r.value(QStringLiteral("Sex")).toString() == QLatin1String("M") ? QStringLiteral("L")
                                                                                               : QStringLiteral("P"));
    }
    set(QStringLiteral("CurrMthAbs"), currAbs);
    set(QStringLiteral("PrevMthAbs"), prevAbs);
    set(QStringLiteral("TotalAbs"), currAbs + prevAbs);
    m.Post();
  }

  // The earlier months of the school year.
  if (monthIndex > 1) {
    const QDate yearFirst(year.StDate1.year(), year.StDate1.month(), 1);
    TAttTallyBook book(db, calendar, cls, cls, yearFirst, yearFirst.addMonths(monthIndex - 1).addDays(-1));
    for (int k = 1; k <= monthIndex - 1; ++k) {
      const QDate from = yearFirst.addMonths(k - 1);
      prev_ += book.Month(cls, from, from.addMonths(1).addDays(-1), workDate);
    }
  }
  const int schDays = std::max(0, calendar.CountSchoolDays(standard, start, end, workDate));

  // The printed month day by day: every mark into the student's day column.
  std::array<int, 32> absentByDay{}, presentByDay{}, expectedByDay{};
  // Each student's marks gathered, then written to his line at once: the days walked for him.
  std::vector<std::array<std::optional<QString>, 32>> marks(roll.size());
  month_ = WalkAttendanceDays(db, calendar, cls, start, end, roll, workDate, [&](int student, const QDate& day, const QString& mark) {
    const int d = day.day();
    if (!mark.isEmpty()) {
      ++expectedByDay[size_t(d)];
      ++(IsAbsentMark(mark) ? absentByDay : presentByDay)[size_t(d)];
    }
    marks[size_t(student)][size_t(d)] = mark;
  });
  for (size_t i = 0; i < roll.size(); ++i) {
    if (!m.Locate(QStringLiteral("STUID"), roll[i].Id())) continue;
    m.Edit();
    for (int d = 1; d <= 31; ++d)
      if (marks[i][size_t(d)]) set(DayField(d), *marks[i][size_t(d)]);
    m.Post();
  }

  // Blank lines numbered on up to the line count.
  m.SetIndexFieldNames(QStringLiteral("SeqNo"));
  m.Last();
  int lastSeq = m.FieldByName(QStringLiteral("SeqNo")).AsInteger();
  while (m.RecordCount() < c.TotalLines) {
    m.Append();
    set(QStringLiteral("SeqNo"), ++lastSeq);
    set(QStringLiteral("CLASS"), cls);
    set(QStringLiteral("CDesc"), cdesc);
    set(QStringLiteral("TchName"), tchName);
    set(QStringLiteral("TchCName"), tchCName);
    m.Post();
  }
  m.Last();
  lastSeq = m.FieldByName(QStringLiteral("SeqNo")).AsInteger();

  // Holidays: the description down the day's column, one character a line.
  DbQuery h = Query(db, QStringLiteral("SELECT HDate, DateDesc FROM Holiday WHERE Standard = ? AND HDate >= ? AND HDate <= ? "
                                          "ORDER BY HDate"),
                           {standard, first, end});
  while (h.next()) {
    const QString field = DayField(DateOf(h.value(0)).day());
    const QString desc = h.value(1).toString();
    m.First();
    for (int i = 0; i < desc.size() && !m.Eof(); ++i, m.Next()) {
      m.Edit();
      set(field, QString(desc.at(i)));
      m.Post();
    }
  }
  m.First();

  MemDataset& f = *footer_;
  auto footerLine = [&](const char* remark, const std::array<int, 32>& byDay, int curr, int prev) {
    f.Append();
    f.FieldByName(QStringLiteral("SeqNo")).SetValue(lastSeq);
    f.FieldByName(QStringLiteral("Remark")).SetValue(QLatin1String(remark));
    // A day nobody attended (a holiday, a day after the work date) shows no figure.
    for (int d = 1; d <= 31; ++d)
      if (expectedByDay[size_t(d)] > 0) f.FieldByName(DayField(d)).SetValue(byDay[size_t(d)]);
    f.FieldByName(QStringLiteral("CurrMth")).SetValue(curr);
    f.FieldByName(QStringLiteral("PrevMth")).SetValue(prev);
    f.FieldByName(QStringLiteral("UpToDate")).SetValue(curr + prev);
    f.Post();
  };
  footerLine("Jumlah yang tidak hadir", absentByDay, month_.Absent, prev_.Absent);
  footerLine("Jumlah kedatangan", presentByDay, month_.Present, prev_.Present);
  footerLine("Jumlah kedatangan yang sepatutnya", expectedByDay, month_.Expected, prev_.Expected);
  f.First();

  const int schDaysB = monthIndex > 1 ? calendar.CountSchoolDays(standard, year.StDate1, dayBefore, workDate) : 0;
  TAttSummary s = TAttSummary::FromTally(month_, schDays, schDaysB);
  s.CountStudents(db, cls, start, end);
  AppendAttSummary(*summary_, s, QStringLiteral("SeqNo"), lastSeq);
  summary_->First();
}
