/*
 * Fills an in-memory table with one row per student of a class: reading counts for twelve months
 * by language, then the year's totals. The constructor lays out the columns from the language
 * list, and Build finds them again by composing the same names. For each student, Build sums
 * readings and loans month by month, adds the months up and posts the row. The dataset is created
 * once and refilled by each Build.
 */
#include "ReadStuData.h"

#include <QSqlQuery>

#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "reading/ReadRepFuc.h"

TReadStuData::TReadStuData(QObject* owner) : tblMaster(new MemDataset(owner)) {
  MemDataset& t = *tblMaster;
  t.Name = QStringLiteral("tblMaster");
  const auto& langs = ReadLanguages();
  t.AddField(QStringLiteral("Standard"), FieldType::String, 1);
  t.AddField(QStringLiteral("Class"), FieldType::String, 2);
  t.AddField(QStringLiteral("ItemNo"), FieldType::Smallint);
  t.AddField(QStringLiteral("StuName"), FieldType::String, 70);
  // A month column is the language label plus the month number, with a trailing n for non-fiction:
  // a label X gives X3 and X3n for March. Build composes these names again, so a change here has
  // to be made there too.
  for (int m = 1; m <= 12; ++m)
    for (const TReadLanguage& l : langs) t.AddField(l.Label + QString::number(m), FieldType::Integer);
  for (const TReadLanguage& l : langs) t.AddField(QStringLiteral("Tot") + l.Label, FieldType::Integer);
  t.AddField(QStringLiteral("Total"), FieldType::Integer);
  t.AddField(QStringLiteral("StuCName"), FieldType::String, 20);
  t.AddField(QStringLiteral("Sex"), FieldType::String, 1);
  for (const TReadLanguage& l : langs) t.AddField(QStringLiteral("TotBk") + l.Suffix, FieldType::Integer);
  t.AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  for (int m = 1; m <= 12; ++m)
    for (const TReadLanguage& l : langs) t.AddField(l.Label + QString::number(m) + u'n', FieldType::Integer);
  for (const TReadLanguage& l : langs) t.AddField(QStringLiteral("Totn") + l.Label, FieldType::Integer);
  t.AddField(QStringLiteral("Totn"), FieldType::Integer);
  for (const TReadLanguage& l : langs) t.AddField(QStringLiteral("TotnBk") + l.Suffix, FieldType::Integer);
  t.CreateDataSet();
}

bool TReadStuData::Build(DbConnection& db, const TReadStuCriteria& c) {
  MemDataset& t = *tblMaster;
  // Emptied before the first query, so that the early returns below leave no rows of an earlier
  // class behind.
  t.EmptyDataSet();
  const auto& langs = ReadLanguages();
  QSqlQuery stu = db.Execute(QStringLiteral("SELECT Code, Name, CName, Class, Sex, SeqNo FROM Student WHERE Class=? "
                                            "AND QDate is null AND GYear=0 ORDER BY Class, SeqNo"),
                             {c.Class});
  if (!stu.next()) return false;
  // The query fixes the class, so what is read from the first row serves for all rows: class 3A
  // gives standard 3.
  const QString cls = stu.value(3).toString().trimmed();
  const QString std = cls.left(1);
  const QString cdesc = db.Scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code=?"), {cls}).toString();
  const TNilamDefs defs(db);
  const std::optional<TStdReading> s = defs.Find(std);
  // A standard without settings gives true with an empty table, while a class without students
  // gives false.
  if (!s) return true;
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
    TReadCounts acc;
    for (int m = 1; m <= 12; ++m) {
      TReadCounts month =
          SumReadings(db, QStringLiteral("ReadBk"), QStringLiteral("YyMmW LIKE ? AND StuID=?"), {MonthPattern(c.Year, m), code});
      // Loans go into the month's counts before these are stored, so the month columns and the
      // year's totals both include them. A loan whose language has no index is left out.
      if (s->CountsLoans())
        for (const TLoanKind kind : {TLoanKind::Fiction, TLoanKind::NonFiction})
          for (const TLoanCount& l : LoanCounts(db, TLoanScope::Student, code, MonthDates(c.Year, m), kind, false))
            if (const int k = LoanLanguageIndex(l.Language); k >= 0)
              (kind == TLoanKind::Fiction ? month.Fiction : month.NonFiction)[std::size_t(k)] += s->LoanValue(l.Loans, l.Pages);
      for (std::size_t k = 0; k < 4; ++k) {
        const QString col = langs[k].Label + QString::number(m);
        t.FieldByName(col).SetValue(month.Fiction[k]);
        t.FieldByName(col + u'n').SetValue(month.NonFiction[k]);
      }
      acc += month;
    }
    // Only the year's sums are converted to books. The Tot and Totn columns of a language keep the
    // undivided sums, whereas Total and the plain Totn add up the converted ones.
    const TReadCounts books = acc.Books(*s);
    for (std::size_t k = 0; k < 4; ++k) {
      t.FieldByName(QStringLiteral("Tot") + langs[k].Label).SetValue(acc.Fiction[k]);
      t.FieldByName(QStringLiteral("Totn") + langs[k].Label).SetValue(acc.NonFiction[k]);
      t.FieldByName(QStringLiteral("TotBk") + langs[k].Suffix).SetValue(books.Fiction[k]);
      t.FieldByName(QStringLiteral("TotnBk") + langs[k].Suffix).SetValue(books.NonFiction[k]);
    }
    t.FieldByName(QStringLiteral("Total")).SetValue(books.FictionTotal());
    t.FieldByName(QStringLiteral("Totn")).SetValue(books.NonFictionTotal());
    t.Post();
  } while (stu.next());
  t.First();
  return true;
}
