/*
 * Fills an in-memory table with the award standing of the students in a range of classes, one row
 * for each student who has something to count. Build walks the classes, gathers weekly readings,
 * loans and earlier years into a map by student, and turns that map into rows with an award label.
 * It then sorts the table and works out how many rows print. Build has to run before the table is
 * read, since it sets the rows, their order and PrintCount.
 */
#include "RdRwStuData.h"

#include <QMap>
#include <QSqlQuery>

#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
// Running totals of one student. Books holds what has a language column; the two sums also take
// loans in other languages, so they can exceed the columns. A loan group worth 3 fiction books
// without a language index adds 3 to TotalBk and nothing to Books.
struct TStuTotals {
  TReadCounts Books;
  int TotalBk = 0, TotnBk = 0;
  int Total() const { return TotalBk + TotnBk; }
};
}  // namespace

QStringList TRdRwStuData::Orders() {
  return {QStringLiteral("Total#,Class"), QStringLiteral("Class,Total#"), QStringLiteral("Class,StuID"),
          QStringLiteral("Class,SeqNo")};
}

// Orders and this array share one numbering, which Build takes from c.Order, so a new choice goes
// into both at the same place. A number outside 0 to 3 gives the first sort.
QString TRdRwStuData::OrderIndex(int order) {
  // ByTotCls, ByClsTot, ByClsStu, ByClsSeq
  static const char* const fields[] = {"Total DESC;Class", "Class;Total DESC", "Class;StuID", "Class;SeqNo"};
  return QLatin1String(fields[order >= 0 && order < 4 ? order : 0]);
}

TRdRwStuData::TRdRwStuData(TRewardScheme scheme, QObject* owner) : scheme_(scheme), tblMaster(new MemDataset(owner)) {
  MemDataset& t = *tblMaster;
  t.Name = QStringLiteral("tblMaster");
  t.AddField(QStringLiteral("Standard"), FieldType::String, 1);
  t.AddField(QStringLiteral("Class"), FieldType::String, 2);
  t.AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  t.AddField(QStringLiteral("SeqNo"), FieldType::Integer);
  t.AddField(QStringLiteral("StuID"), FieldType::String, 20);
  t.AddField(QStringLiteral("StuName"), FieldType::String, 70);
  t.AddField(QStringLiteral("StuCName"), FieldType::String, 20);
  t.AddField(QStringLiteral("Sex"), FieldType::String, 1);
  t.AddField(QStringLiteral("BCert"), FieldType::String, 25);  // as the pupil's record holds it
  // Build puts the same column names together from prefix and language suffix, TotBk for fiction
  // and TotnBk for non-fiction, so a change here needs one there.
  for (const TReadLanguage& l : ReadLanguages()) t.AddField(QStringLiteral("TotBk") + l.Suffix, FieldType::Integer);
  t.AddField(QStringLiteral("TotalBk"), FieldType::Integer);
  for (const TReadLanguage& l : ReadLanguages()) t.AddField(QStringLiteral("TotnBk") + l.Suffix, FieldType::Integer);
  t.AddField(QStringLiteral("TotnBk"), FieldType::Integer);
  t.AddField(QStringLiteral("Total"), FieldType::Integer);
  t.AddField(QStringLiteral("Reward"), FieldType::String, 20);
  t.CreateDataSet();
}

bool TRdRwStuData::Build(DbConnection& db, const TRdRwCriteria& c) {
  MemDataset& t = *tblMaster;
  t.SetIndexFieldNames(QString());
  t.EmptyDataSet();
  PrintCount = 0;
  // A null Closed counts as open. Class codes are compared as text, both ends included.
  QSqlQuery classes = db.Execute(QStringLiteral("SELECT Code, CDesc, ClassStd FROM Class WHERE Code >= ? AND Code <= ? "
                                                "AND COALESCE(Closed, 0) = 0 ORDER BY ClassStd, ClassPos"),
                                 {c.FromClass, c.ToClass});
  if (!classes.next()) return false;
  const TNilamDefs defs(db);
  const TRewardBands bands(db, scheme_);
  const TRdRwPeriod p = RewardPeriod(c, scheme_);
  const auto& langs = ReadLanguages();
  do {
    const QString cls = classes.value(0).toString().trimmed();
    const QString std = classes.value(2).toString().trimmed();
    const std::optional<TStdReading> s = defs.Find(std);
    if (!s) continue;  // a standard without reading settings takes no part; the classes after it do
    // Starts empty for each class. An entry arises only where a source below names a student, so
    // one without readings, loans or earlier years gets no row.
    QMap<QString, TStuTotals> totals;
    // The class fills the placeholder inside CurrentStudentsOfClass, which stands first in the
    // condition, so it must also come first in the values.
    const auto reads = SumReadingsByStudent(db, QStringLiteral("ReadBk"),
                                            CurrentStudentsOfClass() + QStringLiteral(" AND YyMmW >= ? AND YyMmW <= ?"),
                                            {cls, p.Reads.Lower, p.Reads.Upper});
    for (auto it = reads.cbegin(); it != reads.cend(); ++it) {
      TStuTotals& st = totals[it.key()];
      const TReadCounts b = it->Books(*s);
      st.Books += b;
      st.TotalBk += b.FictionTotal();
      st.TotnBk += b.NonFictionTotal();
    }
    if (s->CountsLoans())
      for (const TLoanKind kind : {TLoanKind::Fiction, TLoanKind::NonFiction})
        for (const TLoanCount& l : LoanCounts(db, TLoanScope::Class, cls, p.Loans, kind, true)) {
          TStuTotals& st = totals[l.StuID];
          const int n = LoanBooks(l.Loans, l.Pages, s->Settings);
          // The index is negative for a language without a column; such books still count in the
          // total.
          const int k = LoanLanguageIndex(l.Language);
          if (kind == TLoanKind::Fiction) {
            if (k >= 0) st.Books.Fiction[std::size_t(k)] += n;
            st.TotalBk += n;
          } else {
            if (k >= 0) st.Books.NonFiction[std::size_t(k)] += n;
            st.TotnBk += n;
          }
        }
    if (p.History) {
      const auto earlier = SumReadingsByStudent(db, QStringLiteral("ReadBkH"), CurrentStudentsOfClass(), {cls});
      for (auto it = earlier.cbegin(); it != earlier.cend(); ++it) {
        TStuTotals& st = totals[it.key()];
        // Stored counts go in directly, without the Books(*s) conversion that the weekly readings
        // get.
        st.Books += *it;
        st.TotalBk += it->FictionTotal();
        st.TotnBk += it->NonFictionTotal();
      }
    }
    // Read back in (Total, StuID) order.
    QList<QPair<QString, TStuTotals>> ordered;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) ordered.append({it.key(), *it});
    // The map runs in StuID order and the stable sort keeps that order among equal totals: A1 with
    // 5, A2 with 3 and A3 with 5 become A2, A1, A3.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.second.Total() < b.second.Total(); });
    for (const auto& [code, st] : ordered) {
      const int level = bands.Level(std, st.Total());
      if (level == 0 && c.QualifyOnly) continue;
      QSqlQuery stu = db.Execute(QStringLiteral("SELECT SeqNo, Name, CName, Sex, BCert FROM Student WHERE Code=? AND GYear=0"), {code});
      // Without a matching record the row stays, with its id and books, SeqNo 0 and no names.
      const bool known = stu.next();
      t.Append();
      t.FieldByName(QStringLiteral("Standard")).SetValue(std);
      t.FieldByName(QStringLiteral("Class")).SetValue(cls);
      t.FieldByName(QStringLiteral("CDesc")).SetValue(classes.value(1).toString());
      t.FieldByName(QStringLiteral("StuID")).SetValue(code);
      t.FieldByName(QStringLiteral("SeqNo")).SetValue(known ? stu.value(0).toInt() : 0);
      if (known) {
        t.FieldByName(QStringLiteral("StuName")).SetValue(stu.value(1).toString());
        t.FieldByName(QStringLiteral("StuCName")).SetValue(stu.value(2).toString());
        t.FieldByName(QStringLiteral("BCert")).SetValue(stu.value(4).toString());
      }
      t.FieldByName(QStringLiteral("Sex")).SetValue(SexLabel(known ? stu.value(3).toString() : QString()));
      for (std::size_t k = 0; k < 4; ++k) {
        t.FieldByName(QStringLiteral("TotBk") + langs[k].Suffix).SetValue(st.Books.Fiction[k]);
        t.FieldByName(QStringLiteral("TotnBk") + langs[k].Suffix).SetValue(st.Books.NonFiction[k]);
      }
      t.FieldByName(QStringLiteral("TotalBk")).SetValue(st.TotalBk);
      t.FieldByName(QStringLiteral("TotnBk")).SetValue(st.TotnBk);
      t.FieldByName(QStringLiteral("Total")).SetValue(st.Total());
      t.FieldByName(QStringLiteral("Reward")).SetValue(bands.Label(level));
      t.Post();
    }
  } while (classes.next());

  PrintCount = t.RecordCount();
  t.SetIndexFieldNames(OrderIndex(c.Order));
  if (c.Order == 0) {
    // Dense rank on Total: stop at the first row ranked below Top.
    int rank = 0, row = 0;
    QVariant previous;
    // With Top 2 and totals 40, 40, 35, 30 the ranks are 1, 1, 2, 3; the walk stops at row 3,
    // counted from 0, so three rows print. If the rank does not pass Top, PrintCount stays the
    // full count.
    for (t.First(); !t.Eof(); t.Next(), ++row) {
      const int total = t.FieldByName(QStringLiteral("Total")).AsInteger();
      if (!previous.isValid() || total < previous.toInt()) ++rank;
      previous = total;
      if (rank > c.Top) {
        PrintCount = row;
        break;
      }
    }
  }
  t.First();
  return true;
}
