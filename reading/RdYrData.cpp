/*
 * Fills a table with one row for each current student of a class, holding the books of six
 * calendar years side by side. Build works out from the standard which calendar year belongs to
 * each school year, adds up weekly readings, loans and kept totals for it, and carries the year
 * into the student's totals. The award is then read from the six-year sum.
 */
#include "RdYrData.h"

#include <QSqlQuery>

#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "reading/ReadRepFuc.h"

TRdYrData::TRdYrData(QObject* owner) : tblMaster(new MemDataset(owner)) {
  MemDataset& t = *tblMaster;
  t.Name = QStringLiteral("tblMaster");
  t.AddField(QStringLiteral("Standard"), FieldType::String, 1);
  t.AddField(QStringLiteral("Class"), FieldType::String, 2);
  t.AddField(QStringLiteral("ItemNo"), FieldType::Smallint);
  t.AddField(QStringLiteral("StuName"), FieldType::String, 70);
  t.AddField(QStringLiteral("StuCName"), FieldType::String, 20);
  t.AddField(QStringLiteral("Sex"), FieldType::String, 1);
  t.AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  // Each year gives a block of columns: label and number for fiction, the same with n for
  // non-fiction, then Year and number for the sum and Column and number for the calendar year.
  // Build forms the names the same way.
  for (int i = 1; i <= 6; ++i) {
    for (const TReadLanguage& l : ReadLanguages()) t.AddField(l.Label + QString::number(i), FieldType::Integer);
    for (const TReadLanguage& l : ReadLanguages()) t.AddField(l.Label + QString::number(i) + u'n', FieldType::Integer);
    t.AddField(QStringLiteral("Year%1").arg(i), FieldType::Integer);
    t.AddField(QStringLiteral("Column%1").arg(i), FieldType::Smallint);
  }
  for (const TReadLanguage& l : ReadLanguages()) t.AddField(QStringLiteral("Tot") + l.Label, FieldType::Integer);
  for (const TReadLanguage& l : ReadLanguages()) t.AddField(QStringLiteral("Totn") + l.Label, FieldType::Integer);
  t.AddField(QStringLiteral("Total"), FieldType::Integer);
  t.AddField(QStringLiteral("Reward"), FieldType::String, 20);
  t.CreateDataSet();
}

bool TRdYrData::Build(DbConnection& db, const TRdYrCriteria& c) {
  MemDataset& t = *tblMaster;
  t.SetIndexFieldNames(QString());
  t.EmptyDataSet();
  const auto& langs = ReadLanguages();
  QSqlQuery stu = db.Execute(QStringLiteral("SELECT Code, Name, CName, Class, Sex, SeqNo FROM Student WHERE Class=? "
                                            "AND QDate is null AND GYear=0 ORDER BY Class, SeqNo"),
                             {c.Class});
  if (!stu.next()) return false;
  const QString cls = stu.value(3).toString().trimmed();
  // The standard is the first character of the class code, so 4B gives 4; the years below are
  // counted from it.
  const QString std = cls.left(1);
  const int standard = std.toInt();
  const QString cdesc = db.Scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code=?"), {cls}).toString();
  const TNilamDefs defs(db);
  const std::optional<TStdReading> s = defs.Find(std);
  // Students exist but their standard has no settings: the table stays empty and the result is
  // still true.
  if (!s) return true;
  const TRewardBands bands(db, TRewardScheme::Jauhari);
  do {
    const QString code = stu.value(0).toString().trimmed();
    t.Append();
    t.FieldByName(QStringLiteral("Standard")).SetValue(std);
    t.FieldByName(QStringLiteral("Class")).SetValue(stu.value(3).toString().trimmed());
    t.FieldByName(QStringLiteral("CDesc")).SetValue(cdesc);
    t.FieldByName(QStringLiteral("ItemNo")).SetValue(stu.value(5).toInt());
    t.FieldByName(QStringLiteral("StuName")).SetValue(stu.value(1).toString());
    t.FieldByName(QStringLiteral("StuCName")).SetValue(stu.value(2).toString());
    t.FieldByName(QStringLiteral("Sex")).SetValue(SexLabel(stu.value(4).toString()));
    TReadCounts all;
    int total = 0;
    for (int i = 1; i <= 6; ++i) {
      // For Year 2024 and standard 4, i = 1 gives 2021, i = 4 gives 2024 and i = 6 gives 2026.
      // Years still ahead are queried like the others.
      const int y = c.Year + i - standard;
      const TPeriodBounds run = MonthRun(y, 1, y, 12);
      TReadCounts year =
          SumReadings(db, QStringLiteral("ReadBk"), QStringLiteral("YyMmW >= ? AND YyMmW <= ? AND StuID=?"), {run.Lower, run.Upper, code})
              .Books(*s);
      // Loans are asked by student and year; a group in a language without a column is dropped, so
      // it reaches neither the columns nor the year's sum.
      if (s->CountsLoans())
        for (const TLoanKind kind : {TLoanKind::Fiction, TLoanKind::NonFiction})
          for (const TLoanCount& l : LoanCounts(db, TLoanScope::Student, code, MonthRunDates(y, 1, y, 12), kind, false))
            if (const int k = LoanLanguageIndex(l.Language); k >= 0)
              (kind == TLoanKind::Fiction ? year.Fiction : year.NonFiction)[std::size_t(k)] += LoanBooks(l.Loans, l.Pages, s->Settings);
      // Added as stored, after Books(*s) has turned the weekly readings into books.
      year += SumReadings(db, QStringLiteral("ReadBkH"), QStringLiteral("RdYear=? AND StuID=?"), {y, code});
      for (std::size_t k = 0; k < 4; ++k) {
        const QString col = langs[k].Label + QString::number(i);
        t.FieldByName(col).SetValue(year.Fiction[k]);
        t.FieldByName(col + u'n').SetValue(year.NonFiction[k]);
      }
      t.FieldByName(QStringLiteral("Year%1").arg(i)).SetValue(year.Total());
      t.FieldByName(QStringLiteral("Column%1").arg(i)).SetValue(y);
      all += year;
      total += year.Total();
    }
    for (std::size_t k = 0; k < 4; ++k) {
      t.FieldByName(QStringLiteral("Tot") + langs[k].Label).SetValue(all.Fiction[k]);
      t.FieldByName(QStringLiteral("Totn") + langs[k].Label).SetValue(all.NonFiction[k]);
    }
    t.FieldByName(QStringLiteral("Total")).SetValue(total);
    // The level is looked up for the present standard, though the total covers six years.
    t.FieldByName(QStringLiteral("Reward")).SetValue(bands.Label(bands.Level(std, total), QString()));
    t.Post();
  } while (stu.next());
  t.SetIndexFieldNames(QStringLiteral("Class;ItemNo"));
  t.First();
  return true;
}
