#include "StuAbsAnData.h"

#include <QDateTime>
#include <QSqlQuery>

#include "attendance/AttRepFuc.h"
#include "framework/General.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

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
  m.SetIndexFieldNames(QStringLiteral("StuID"));
  if (const QString fault = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class ID")); !fault.isEmpty())
    throw EQuorvelError(fault);
  if (!c.FromDate.isValid() || !c.ToDate.isValid()) throw EQuorvelError(QStringLiteral("Invalid Date !"));
  DbConnection& db = *main_.db;
  const QString range = DateToStr(c.FromDate) + QStringLiteral(" - ") + DateToStr(c.ToDate);

  QSqlQuery s = db.Execute(QStringLiteral("SELECT Code, Name, CName, Class, SeqNo, RegDate, QDate FROM Student "
                                          "WHERE Class >= ? AND Class <= ? AND (QDate IS NULL OR QDate > ?) AND (RegDate <= ?) "
                                          "ORDER BY Class, SeqNo"),
                           {c.FromClass, c.ToClass, c.FromDate, c.ToDate});
  while (s.next()) {
    const QString code = s.value(0).toString(), cls = s.value(3).toString();
    const QDate reg = DateValue(s.value(5)), quit = DateValue(s.value(6));
    const QDate from = reg.isValid() ? std::max(c.FromDate, reg) : c.FromDate;
    const QDate to = quit.isValid() ? std::min(c.ToDate, quit) : c.ToDate;
    const int absences = CountOf(db,
                                 QStringLiteral("SELECT COUNT(*) FROM AbsentD WHERE StuID = ? AND AbsType NOT IN ('L','P','W','K') "
                                                "AND AbsDate >= ? AND AbsDate <= ?"),
                                 {code, from, to});
    const int schoolDays = std::max(0, CountSchoolDays(db, cls.left(1), from, to));
    m.Append();
    m.FieldByName(QStringLiteral("StuID")).SetValue(code);
    m.FieldByName(QStringLiteral("StuName")).SetValue(s.value(1));
    m.FieldByName(QStringLiteral("StuCName")).SetValue(s.value(2));
    m.FieldByName(QStringLiteral("Class")).SetValue(cls);
    m.FieldByName(QStringLiteral("SeqNo")).SetValue(s.value(4));
    m.FieldByName(QStringLiteral("DateRange")).SetValue(range);
    m.FieldByName(QStringLiteral("Hadir")).SetValue(schoolDays - absences);
    for (const char* f : {"Sakit", "TkHd", "WkSk", "Benar", "Lewat", "Rehat", "Ponte"}) m.FieldByName(QLatin1String(f)).SetValue(0);
    m.Post();
  }
  if (!m.IsEmpty()) {
    // Every register line of the span, also those before a student's registration.
    QSqlQuery a = db.Execute(QStringLiteral("SELECT s.Code, a.AbsType FROM Student s JOIN AbsentD a ON s.Code = a.StuID "
                                            "WHERE s.Class >= ? AND s.Class <= ? AND a.AbsDate >= ? AND a.AbsDate <= ? "
                                            "ORDER BY a.StuID, a.AbsDate"),
                             {c.FromClass, c.ToClass, QDateTime(c.FromDate, QTime(0, 0)), QDateTime(c.ToDate, QTime(23, 59, 59))});
    while (a.next()) {
      const QString column = MarkColumn(a.value(1).toString());
      if (column.isEmpty() || !m.FindKey({a.value(0)})) continue;
      m.Edit();
      Field& f = m.FieldByName(column);
      f.SetValue(f.AsInteger() + 1);
      m.Post();
    }
  }
  m.SetIndexFieldNames(QStringLiteral("Class;SeqNo"));
  m.First();
}
