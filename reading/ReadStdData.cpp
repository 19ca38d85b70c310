/*
 * Fills one row for each standard NilamStandards lists, over the six months of a half year. The
 * constructor lays out the columns; Build empties the rows, then for each standard sums readings
 * and loans month by month, stores them, and converts the half-year sums into books at the end.
 * Both methods compose the column names from the language labels and suffixes, so a change in one
 * must be made in the other. The school figures are set after the rows.
 */
#include "ReadStdData.h"

#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "reading/ReadRepFuc.h"

TReadStdData::TReadStdData(QObject* owner) : tblMaster(new MemDataset(owner)) {
  MemDataset& t = *tblMaster;
  t.Name = QStringLiteral("tblMaster");
  const auto& langs = ReadLanguages();
  t.AddField(QStringLiteral("Standard"), FieldType::String, 10);
  t.AddField(QStringLiteral("TotStu"), FieldType::Integer);
  for (int m = 1; m <= 6; ++m)
    for (const TReadLanguage& l : langs) t.AddField(l.Label + QString::number(m), FieldType::Integer);
  for (const TReadLanguage& l : langs) t.AddField(QStringLiteral("Tot") + l.Label, FieldType::Integer);
  t.AddField(QStringLiteral("Total"), FieldType::Integer);
  t.AddField(QStringLiteral("Averg"), FieldType::Float);
  for (const TReadLanguage& l : langs) t.AddField(QStringLiteral("TotBk") + l.Suffix, FieldType::Integer);
  for (int m = 1; m <= 6; ++m)
    for (const TReadLanguage& l : langs) t.AddField(l.Label + QString::number(m) + u'n', FieldType::Integer);
  for (const TReadLanguage& l : langs) t.AddField(QStringLiteral("Totn") + l.Label, FieldType::Integer);
  t.AddField(QStringLiteral("Totn"), FieldType::Integer);
  for (const TReadLanguage& l : langs) t.AddField(QStringLiteral("TotnBk") + l.Suffix, FieldType::Integer);
  t.AddField(QStringLiteral("Avegn"), FieldType::Float);
  t.CreateDataSet();
}

void TReadStdData::Build(DbConnection& db, const TReadStdCriteria& c) {
  MemDataset& t = *tblMaster;
  t.EmptyDataSet();
  const auto& langs = ReadLanguages();
  const QList<int> months = HalfYearMonths(c.Half);
  MonthNames = HalfYearMonthNames(c.Half);
  const TNilamDefs defs(db);
  for (const QString& std : NilamStandards(defs)) {
    const TStdReading s = *defs.Find(std);
    const QString pattern = std + u'%';
    t.Append();
    t.FieldByName(QStringLiteral("Standard")).SetValue(std);
    const int students = CurrentStudents(db, pattern, c.Limit);
    t.FieldByName(QStringLiteral("TotStu")).SetValue(students);
    TReadCounts acc;
    for (int i = 0; i < 6; ++i) {
      const int m = months[i];
      // The values follow the '?' order: period, class pattern, then whatever the limit adds,
      // which is why its text goes last in the condition.
      QVariantList params{MonthPattern(c.Year, m), pattern};
      const QString mine = c.Limit.And(QStringLiteral("Class"), params);
      TReadCounts month = SumReadings(
          db, QStringLiteral("ReadBk"),
          QStringLiteral("StuID IN (SELECT Code FROM Student WHERE QDate is null AND GYear=0) AND YyMmW LIKE ? AND Class LIKE ?") + mine,
          params);
      // Readings go by the class stored on their row, loans by the class on the student's record.
      // A loan in a language outside the four adds nothing, not even to the totals, which are
      // summed from these slots.
      if (s.CountsLoans()) {
        for (const TLoanKind kind : {TLoanKind::Fiction, TLoanKind::NonFiction})
          for (const TLoanCount& l : LoanCounts(db, TLoanScope::ClassPattern, pattern, MonthDates(c.Year, m), kind, false, c.Limit))
            if (const int k = LoanLanguageIndex(l.Language); k >= 0) {
              auto& slot = kind == TLoanKind::Fiction ? month.Fiction : month.NonFiction;
              // Three loans with 240 pages in all add 240 when the standard counts pages,
              // otherwise 3.
              slot[std::size_t(k)] += s.LoanValue(l.Loans, l.Pages);
            }
      }
      for (std::size_t k = 0; k < 4; ++k) {
        // The number is the place in the half year, not the calendar month: July of "7-12" fills
        // BM1 and BM1n.
        const QString col = langs[k].Label + QString::number(i + 1);
        t.FieldByName(col).SetValue(month.Fiction[k]);
        t.FieldByName(col + u'n').SetValue(month.NonFiction[k]);
      }
      acc += month;
    }
    // Converted once from the six-month sums, so that pages are not rounded to books month by
    // month.
    const TReadCounts books = acc.Books(s);
    for (std::size_t k = 0; k < 4; ++k) {
      t.FieldByName(QStringLiteral("Tot") + langs[k].Label).SetValue(acc.Fiction[k]);
      t.FieldByName(QStringLiteral("Totn") + langs[k].Label).SetValue(acc.NonFiction[k]);
      t.FieldByName(QStringLiteral("TotBk") + langs[k].Suffix).SetValue(books.Fiction[k]);
      t.FieldByName(QStringLiteral("TotnBk") + langs[k].Suffix).SetValue(books.NonFiction[k]);
    }
    t.FieldByName(QStringLiteral("Total")).SetValue(books.FictionTotal());
    t.FieldByName(QStringLiteral("Totn")).SetValue(books.NonFictionTotal());
    // Without current students there is nothing to divide by, and both averages stay unset.
    if (students > 0) {
      t.FieldByName(QStringLiteral("Averg")).SetValue(double(books.FictionTotal()) / students);
      t.FieldByName(QStringLiteral("Avegn")).SetValue(double(books.NonFictionTotal()) / students);
    }
    t.Post();
  }
  t.First();
  TotalBk = LibraryBooks(db);
  // The limit narrows the students but not the library, so BkFrac divides all the books counted by
  // the limited number of students.
  TotalStu = CurrentStudents(db, QString(), c.Limit);
  BkFrac = BookFraction(TotalBk, TotalStu);
}
