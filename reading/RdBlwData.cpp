/*
 * Lists the students whose book total is below the threshold of their standard. Build walks the
 * open classes, gathers a total per student from readings and loans in one map, and adds a table
 * row for each total that is too low. The standard's settings decide how counts turn into books,
 * whether loans take part and where the threshold lies. Build also returns true when classes were
 * found but no student is listed.
 */
#include "RdBlwData.h"

#include <QMap>
#include <QSqlQuery>

#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "reading/ReadRepFuc.h"

// The position of each text is the Order value it stands for. Build keeps its sort fields in the
// same sequence, so both lists must change together.
QStringList TRdBlwData::Orders() {
  return {QStringLiteral("Total#,Class"), QStringLiteral("Class,Total#"), QStringLiteral("Class,StuID")};
}

QString TRdBlwData::YearText(const TRdBlwCriteria& c) {
  return QString::number(c.FromMonth) + u'-' + QString::number(c.ToMonth) + u'/' + QString::number(c.Year);
}

TRdBlwData::TRdBlwData(QObject* owner) : tblMaster(new MemDataset(owner)) {
  MemDataset& t = *tblMaster;
  t.Name = QStringLiteral("tblMaster");
  t.AddField(QStringLiteral("Standard"), FieldType::String, 1);
  t.AddField(QStringLiteral("Class"), FieldType::String, 2);
  t.AddField(QStringLiteral("StuID"), FieldType::String, 20);
  t.AddField(QStringLiteral("StuName"), FieldType::String, 70);
  t.AddField(QStringLiteral("StuCName"), FieldType::String, 20);
  t.AddField(QStringLiteral("Sex"), FieldType::String, 1);
  t.AddField(QStringLiteral("BCert"), FieldType::String, 25);  // as the pupil's record holds it
  t.AddField(QStringLiteral("TotalBk"), FieldType::Integer);
  t.AddField(QStringLiteral("Reward"), FieldType::String, 20);
  t.AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  t.CreateDataSet();
}

bool TRdBlwData::Build(DbConnection& db, const TRdBlwCriteria& c) {
  MemDataset& t = *tblMaster;
  t.SetIndexFieldNames(QString());
  t.EmptyDataSet();
  QSqlQuery classes = db.Execute(QStringLiteral("SELECT Code, CDesc, ClassStd FROM Class WHERE Code >= ? AND Code <= ? "
                                                "AND COALESCE(Closed, 0) = 0 ORDER BY ClassStd, ClassPos"),
                                 {c.FromClass, c.ToClass});
  if (!classes.next()) return false;
  const TNilamDefs defs(db);
  const TLoanDates loans = MonthRunDates(c.Year, c.FromMonth, c.Year, c.ToMonth);
  // The first class was already fetched by the check above, hence a loop that tests at its end.
  do {
    const QString cls = classes.value(0).toString().trimmed();
    const QString std = classes.value(2).toString().trimmed();
    const std::optional<TStdReading> s = defs.Find(std);
    if (!s) continue;  // a standard without reading settings takes no part; the classes after it do
    // A student counts with what he read or borrowed in the year: one with neither has no total and
    // is not listed.
    QMap<QString, int> totals;
    // The year prefix takes in the readings of all months; the chosen months limit only the loans.
    const auto reads = SumReadingsByStudent(db, QStringLiteral("ReadBk"), CurrentStudentsOfClass() + QStringLiteral(" AND YyMmW LIKE ?"),
                                            {cls, PeriodYear(c.Year) + u'%'});
    for (auto it = reads.cbegin(); it != reads.cend(); ++it) {
      int books = 0;
      // Fiction and non-fiction of one language are added before the conversion, but the four
      // languages are converted one by one, so any rounding happens per language.
      for (std::size_t k = 0; k < 4; ++k) books += s->Books(it->Fiction[k] + it->NonFiction[k]);
      totals[it.key()] += books;
    }
    if (s->CountsLoans())
      for (const TLoanCount& l : LoanCounts(db, TLoanScope::Class, cls, loans, TLoanKind::All, true))
        totals[l.StuID] += LoanBooks(l.Loans, l.Pages, s->Settings);
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
      // With a threshold of 20, a total of 19 is listed and 20 is not.
      if (*it >= s->BlwSatfy) continue;
      QSqlQuery stu = db.Execute(QStringLiteral("SELECT Name, CName, Sex, BCert FROM Student WHERE Code=? AND GYear=0"), {it.key()});
      // A student not found with GYear=0 still gets a row with ID and total, but without name or
      // certificate number.
      const bool known = stu.next();
      t.Append();
      t.FieldByName(QStringLiteral("Standard")).SetValue(std);
      t.FieldByName(QStringLiteral("Class")).SetValue(cls);
      t.FieldByName(QStringLiteral("CDesc")).SetValue(classes.value(1).toString());
      t.FieldByName(QStringLiteral("StuID")).SetValue(it.key());
      if (known) {
        t.FieldByName(QStringLiteral("StuName")).SetValue(stu.value(0).toString());
        t.FieldByName(QStringLiteral("StuCName")).SetValue(stu.value(1).toString());
        t.FieldByName(QStringLiteral("BCert")).SetValue(stu.value(3).toString());
      }
      t.FieldByName(QStringLiteral("Sex")).SetValue(SexLabel(known ? stu.value(2).toString() : QString()));
      t.FieldByName(QStringLiteral("TotalBk")).SetValue(*it);
      t.Post();
    }
  } while (classes.next());
  // ByTotCls, ByClsTot, ByClsStu
  const QStringList orders{QStringLiteral("TotalBk DESC;Class"), QStringLiteral("Class;TotalBk DESC"), QStringLiteral("Class;StuID")};
  // An Order outside 0 to 2 falls back to the first sort, highest total first.
  t.SetIndexFieldNames(orders.value(c.Order, orders[0]));
  t.First();
  return true;
}
