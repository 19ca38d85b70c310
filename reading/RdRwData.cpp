/*
 * Counts, for each open class, how many students reach each reward level and how many books they
 * have together. RewardPeriod turns the criteria into the date ranges for readings and loans and
 * says whether the history table takes part. Build gathers one total per student from these
 * sources, lets TRewardBands turn it into a level, and writes one row per class. TotalStu and
 * TotalNlm add up over all rows.
 */
#include "RdRwData.h"

#include <QMap>
#include <QSqlQuery>

#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

// Without CurrentYear the period reaches back over earlier years: for Year 2024 the loans start on
// 1 January 2019 and the history is added. With it, loans start in January of Year, and readings
// do so only for Jauhari; the other schemes use the From and To months. Loans end with EndMonth in
// both cases.
TRdRwPeriod RewardPeriod(const TRdRwCriteria& c, TRewardScheme scheme) {
  TRdRwPeriod p;
  const TLoanDates untilMonth = MonthDates(c.Year, c.EndMonth);
  if (!c.CurrentYear) {
    p.Reads = {QStringLiteral("01011"), MonthRun(c.Year, 1, c.Year, c.EndMonth).Upper};
    p.Loans = {QDate(c.Year - 5, 1, 1), untilMonth.After};
    p.History = true;
    return p;
  }
  p.Reads = scheme == TRewardScheme::Jauhari ? MonthRun(c.Year, 1, c.Year, c.EndMonth)
                                             : MonthRun(c.FromYear, c.FromMonth, c.ToYear, c.ToMonth);
  p.Loans = {QDate(c.Year, 1, 1), untilMonth.After};
  p.History = false;
  return p;
}

QString RewardYearText(const TRdRwCriteria& c) { return QString::number(c.EndMonth) + u'/' + QString::number(c.Year); }

TRdRwStdData::TRdRwStdData(TRewardScheme scheme, QObject* owner) : scheme_(scheme), tblMaster(new MemDataset(owner)) {
  MemDataset& t = *tblMaster;
  t.Name = QStringLiteral("tblMaster");
  t.AddField(QStringLiteral("Standard"), FieldType::String, 1);
  t.AddField(QStringLiteral("Class"), FieldType::String, 2);
  t.AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  t.AddField(QStringLiteral("TotalStu"), FieldType::Integer);
  t.AddField(QStringLiteral("TotalNlm"), FieldType::Integer);
  for (const char* f : {"TotalG", "TotalP", "TotalE", "TotalN"}) t.AddField(QLatin1String(f), FieldType::Integer);
  if (scheme == TRewardScheme::Nilam2020) t.AddField(QStringLiteral("TotalM"), FieldType::Integer);
  t.AddField(QStringLiteral("TotalBk"), FieldType::Integer);
  t.CreateDataSet();
}

bool TRdRwStdData::Build(DbConnection& db, const TRdRwCriteria& c) {
  MemDataset& t = *tblMaster;
  t.EmptyDataSet();
  // Reset before the first return, so that a Build without classes does not leave the sums of an
  // earlier one.
  TotalStu = TotalNlm = 0;
  EndDate = MonthDates(c.Year, c.EndMonth).After.addDays(-1);
  QSqlQuery classes = db.Execute(QStringLiteral("SELECT Code, CDesc, ClassStd FROM Class WHERE Code >= ? AND Code <= ? "
                                                "AND COALESCE(Closed, 0) = 0 ORDER BY ClassStd, ClassPos"),
                                 {c.FromClass, c.ToClass});
  if (!classes.next()) return false;
  const TNilamDefs defs(db);
  const TRewardBands bands(db, scheme_);
  const TRdRwPeriod p = RewardPeriod(c, scheme_);
  // Level 1 belongs to TotalG, level 5 to TotalM. TotalM is a field only in the Nilam2020 scheme,
  // so the bands of other schemes must not have more than four levels.
  static const char* const levelFields[] = {"TotalG", "TotalP", "TotalE", "TotalN", "TotalM"};
  do {
    const QString cls = classes.value(0).toString().trimmed();
    const QString std = classes.value(2).toString().trimmed();
    const std::optional<TStdReading> s = defs.Find(std);
    // This comes before Append, so a skipped class has no row and its students are missing from
    // TotalStu too.
    if (!s) continue;  // a standard without reading settings takes no part; the classes after it do
    t.Append();
    t.FieldByName(QStringLiteral("Standard")).SetValue(std);
    t.FieldByName(QStringLiteral("Class")).SetValue(cls);
    t.FieldByName(QStringLiteral("CDesc")).SetValue(classes.value(1).toString());
    const int students = db.Scalar(QStringLiteral("SELECT Count(*) FROM Student WHERE Class=? AND QDate is null AND GYear=0"), {cls}).toInt();
    t.FieldByName(QStringLiteral("TotalStu")).SetValue(students);
    TotalStu += students;

    // Each student's book total, in StuID order.
    QMap<QString, int> totals;
    const auto reads = SumReadingsByStudent(db, QStringLiteral("ReadBk"),
                                            CurrentStudentsOfClass() + QStringLiteral(" AND YyMmW >= ? AND YyMmW <= ?"),
                                            {cls, p.Reads.Lower, p.Reads.Upper});
    for (auto it = reads.cbegin(); it != reads.cend(); ++it) {
      int books = 0;
      for (std::size_t k = 0; k < 4; ++k) books += s->Books(it->Fiction[k] + it->NonFiction[k]);
      totals[it.key()] += books;
    }
    if (s->CountsLoans())
      for (const TLoanCount& l : LoanCounts(db, TLoanScope::Class, cls, p.Loans, TLoanKind::All, true))
        totals[l.StuID] += LoanBooks(l.Loans, l.Pages, s->Settings);
    if (p.History) {
      const auto earlier = SumReadingsByStudent(db, QStringLiteral("ReadBkH"), CurrentStudentsOfClass(), {cls});
      // The history totals are added as they stand, without the conversion by s->Books that the
      // readings go through.
      for (auto it = earlier.cbegin(); it != earlier.cend(); ++it) totals[it.key()] += it->Total();
    }
    QMap<int, int> atLevel;
    int readers = 0, classBooks = 0;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
      // A total that earns no level is left out of the level counts, but still counts as a reader
      // and with its books. With 30 readers of whom 22 reach a level, TotalNlm is 30 and the level
      // fields add up to 22.
      if (const int level = bands.Level(std, *it); level >= 1 && level <= bands.Levels()) ++atLevel[level];
      ++readers;
      classBooks += *it;
    }
    for (auto it = atLevel.cbegin(); it != atLevel.cend(); ++it)
      t.FieldByName(QLatin1String(levelFields[it.key() - 1])).SetValue(*it);
    t.FieldByName(QStringLiteral("TotalNlm")).SetValue(readers);
    TotalNlm += readers;
    t.FieldByName(QStringLiteral("TotalBk")).SetValue(classBooks);
    t.Post();
  } while (classes.next());
  t.First();
  return true;
}
