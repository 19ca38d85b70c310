#include "StuAbsAnData.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <array>

#include "attendance/AttRepFuc.h"
#include "framework/General.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "platform/db/KeptQuery.h"

namespace {
// The columns a register line is counted in.
constexpr std::array<const char*, 7> kColumns{"Sakit", "TkHd", "WkSk", "Benar", "Lewat", "Rehat", "Ponte"};
int ColumnIndex(const QString& column) {
  for (size_t i = 0; i < kColumns.size(); ++i)
    if (column == QLatin1String(kColumns[i])) return int(i);
  return -1;
}
}  // namespace

TStuAbsAnData::TStuAbsAnData(TdmMain& main) : main_(main), master_(std::make_unique<MemDataset>()) {
  MemDataset& m = *master_;
  m.Name = QStringLiteral("tblMaster");
  m.AddField(QStringLiteral("Class"), FieldType::String, 2);
  m.AddField(QStringLiteral("StuID"), FieldType::String, 10);
  m.AddField(QStringLiteral("StuName"), FieldType::String, 70);
  m.AddField(QStringLiteral("StuCName"), FieldType::String, 20);
  m.AddField(QStringLiteral("DateRange"), FieldType::String, 25);
  for (const char* f : {"Hadir", "Sakit", "TkHd", "WkSk", "Benar", "Lewat", "Rehat", "Ponte", "SeqNo"})
    m.AddField(QLatin1String(f), FieldType::Smallint);
  m.CreateDataSet();
}

TStuAbsAnData::~TStuAbsAnData() = default;

QString TStuAbsAnData::MarkColumn(const QString& mark) {
  static const QHash<QString, QString> columns{
      {QStringLiteral("L"), QStringLiteral("Lewat")}, {QStringLiteral("S"), QStringLiteral("Sakit")},
      {QStringLiteral("C"), QStringLiteral("Rehat")}, {QStringLiteral("W"), QStringLiteral("WkSk")},
      {QStringLiteral("K"), QStringLiteral("Benar")}, {QStringLiteral("B"), QStringLiteral("TkHd")},
      {QStringLiteral("0"), QStringLiteral("TkHd")},  {QStringLiteral("P"), QStringLiteral("Ponte")}};
  return columns.value(mark.trimmed());
}

void TStuAbsAnData::Build(const TStuAbsAnCriteria& c) {
  MemDataset& m = *master_;
  m.EmptyDataSet();
  m.SetIndexFieldNames(QString());
  if (const QString fault = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class ID")); !fault.isEmpty())
    throw EQuorvelError(fault);
  if (!c.FromDate.isValid() || !c.ToDate.isValid()) throw EQuorvelError(QStringLiteral("Invalid Date !"));
  DbConnection& db = *main_.db;
  const QString range = DateToStr(c.FromDate) + QStringLiteral(" - ") + DateToStr(c.ToDate);

  const ReadTransaction reading(db);
  // The school calendar and every register line of the span are read once: a student's school
  // days and counted absences come from them, not from statements of his own.
  const TSchoolCalendar calendar = TSchoolCalendar::Load(db);
  // A line's mark as it counts: whether it is an absence, and its column (-1: none).
  struct TMark {
    bool absent = false;
    int column = -1;
  };
  static const QSet<QString> notAbsent{QStringLiteral("L"), QStringLiteral("P"), QStringLiteral("W"), QStringLiteral("K")};
  QHash<QString, TMark> kinds;  // by the stored type, worked out once each
  QHash<QString, QList<std::pair<QDate, TMark>>> lines;  // per student
  {
    // Every register line of the span, also those before a student's registration and those of
    // a class he was in before; the lines of students not listed are passed over below.
    QSqlQuery a = db.Execute(QStringLiteral("SELECT StuID, AbsDate, AbsType FROM AbsentD WHERE AbsDate >= ? AND AbsDate <= ?"),
                             {QDateTime(c.FromDate, QTime(0, 0)), QDateTime(c.ToDate, QTime(23, 59, 59))});
    a.setForwardOnly(true);
    while (a.next()) {
      const QString stored = a.value(2).toString();
      auto kind = kinds.constFind(stored);
      if (kind == kinds.cend()) {
        const QString type = stored.trimmed();
        kind = kinds.insert(stored, {!type.isEmpty() && !notAbsent.contains(type), ColumnIndex(MarkColumn(stored))});
      }
      lines[a.value(0).toString()].append({DateValue(a.value(1)), *kind});
    }
  }

  Field &stuId = m.FieldByName(QStringLiteral("StuID")), &stuName = m.FieldByName(QStringLiteral("StuName")),
        &stuCName = m.FieldByName(QStringLiteral("StuCName")), &clsField = m.FieldByName(QStringLiteral("Class")),
        &seqNo = m.FieldByName(QStringLiteral("SeqNo")), &dateRange = m.FieldByName(QStringLiteral("DateRange")),
        &hadir = m.FieldByName(QStringLiteral("Hadir"));
  std::array<Field*, kColumns.size()> columns{};
  for (size_t i = 0; i < kColumns.size(); ++i) columns[i] = &m.FieldByName(QLatin1String(kColumns[i]));
  QSqlQuery s = db.Execute(QStringLiteral("SELECT Code, Name, CName, Class, SeqNo, RegDate, QDate FROM Student "
                                          "WHERE Class >= ? AND Class <= ? AND (QDate IS NULL OR QDate > ?) AND (RegDate <= ?) "
                                          "ORDER BY Class, SeqNo"),
                           {c.FromClass, c.ToClass, c.FromDate, c.ToDate});
  while (s.next()) {
    const QString code = s.value(0).toString(), cls = s.value(3).toString();
    const QDate reg = DateValue(s.value(5)), quit = DateValue(s.value(6));
    const QDate from = reg.isValid() ? std::max(c.FromDate, reg) : c.FromDate;
    const QDate to = quit.isValid() ? std::min(c.ToDate, quit) : c.ToDate;
    std::array<int, 7> counts{};
    int absences = 0;
    const QString standard = ClassStandard(cls);
    const auto found = lines.constFind(code);
    if (found != lines.cend())
      for (const auto& [day, mark] : *found) {
        // A line of a day his school days leave out (a holiday, the semester break, a day outside
        // the school year) counts nowhere.
        if (!calendar.IsSchoolDay(standard, day)) continue;
        // Absences within his own span; the columns count every line of the whole span.
        if (day >= from && day <= to && mark.absent) ++absences;
        if (mark.column >= 0) ++counts[size_t(mark.column)];
      }
    const int schoolDays = std::max(0, calendar.CountSchoolDays(standard, from, to));
    m.Append();
    stuId.SetValue(code);
    stuName.SetValue(s.value(1));
    stuCName.SetValue(s.value(2));
    clsField.SetValue(cls);
    seqNo.SetValue(s.value(4));
    dateRange.SetValue(range);
    hadir.SetValue(schoolDays - absences);
    for (size_t i = 0; i < kColumns.size(); ++i) columns[i]->SetValue(counts[i]);
    m.Post();
  }
  m.SetIndexFieldNames(QStringLiteral("Class;SeqNo"));
  m.First();
}
