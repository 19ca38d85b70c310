/*
 * Reads a year's mark lines and stored results in bulk and answers lookups from memory. The Load
 * functions run a query and hand it to FillYearMarks, which refills a MemDataset. TYearMarkIndex
 * folds the same kind of lines, from such a table or straight from the database, into a hash by
 * student, and TStoredResultIndex does the like for Marksheet rows. Both Of methods return a
 * reference, to the entry found or to one shared empty record, so callers need no null check.
 */
#include "YearMarks.h"

#include <QSqlQuery>
#include <algorithm>
#include <array>

#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
void FillYearMarks(MemDataset& marks, QSqlQuery& q) {
  // The fields stand in the order of the callers' SELECT lists, because the copy below goes by
  // position 0 to 4.
  if (marks.FieldCount() == 0) {
    marks.AddField(QStringLiteral("StuID"), FieldType::String, 10);
    marks.AddField(QStringLiteral("Subject"), FieldType::String, 6);
    marks.AddField(QStringLiteral("TestNo"), FieldType::Smallint);
    marks.AddField(QStringLiteral("Mark"), FieldType::Float);
    marks.AddField(QStringLiteral("Grade"), FieldType::String, 1);
  }
  if (!marks.Active()) marks.CreateDataSet();
  // The index order is taken off for the refill and set again once all rows are in; searches rely
  // on it, so it must be back before the function returns.
  marks.SetIndexFieldNames({});
  marks.EmptyDataSet();
  marks.DisableControls();
  while (q.next()) {
    marks.Append();
    for (int i = 0; i < 5; ++i) marks.Fields(i).SetValue(q.value(i));
    marks.Post();
  }
  marks.EnableControls();
  marks.SetIndexFieldNames(QStringLiteral("StuID;Subject;TestNo"));
  marks.First();
}
}  // namespace

void LoadYearMarks(MemDataset& marks, DbConnection& db, int year, const QString& standard) {
  // Standard "3" binds the pattern "3%" and takes 3A, 3B and so on.
  const bool all = standard.isEmpty() || standard == QStringLiteral("0");
  QSqlQuery q = all ? db.Execute(QStringLiteral("SELECT StuID, Subject, TestNo, Mark, Grade FROM MarkShD "
                                                "WHERE TestYear = ? AND Class >= '1A' AND Class <= '6Z'"),
                                 {year})
                    : db.Execute(QStringLiteral("SELECT StuID, Subject, TestNo, Mark, Grade FROM MarkShD "
                                                "WHERE TestYear = ? AND Class LIKE ?"),
                                 {year, standard + u'%'});
  FillYearMarks(marks, q);
}

void LoadYearMarksOfClasses(MemDataset& marks, DbConnection& db, int year, const QString& fromClass, const QString& toClass) {
  QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, Subject, TestNo, Mark, Grade FROM MarkShD "
                                          "WHERE TestYear = ? AND Class >= ? AND Class <= ?"),
                           {year, fromClass, toClass});
  FillYearMarks(marks, q);
}

std::unique_ptr<MemDataset> YearMarks(DbConnection& db, int year, const QString& standard, QObject* owner) {
  auto marks = std::make_unique<MemDataset>(owner);
  marks->setObjectName(QStringLiteral("tblYearMarks"));
  LoadYearMarks(*marks, db, year, standard);
  return marks;
}

namespace {
// The TAB keeps the two parts apart: without it, student "12" with subject "3A" and student "123"
// with subject "A" would share one key.
QString HeldKey(const QString& stuId, const QString& subject) { return stuId + u'\t' + subject; }
}  // namespace

void TYearMarkIndex::add(const QString& stuId, const QString& subject, int testNo, const QVariant& mark, const QString& grade) {
  // The arrays have six slots, so other test numbers are dropped here; a null TestNo from a query
  // reads as 0 and goes the same way.
  if (testNo < 1 || testNo > 6) return;
  const auto i = std::size_t(testNo - 1);
  std::vector<Entry>& subjects = held_[stuId];
  auto it = std::find_if(subjects.begin(), subjects.end(), [&](const Entry& e) { return e.Subject == subject; });
  if (it == subjects.end()) {
    if (subjects.empty()) subjects.reserve(12);
    subjects.push_back(Entry{subject, {}, {}});
    // push_back may move the entries and changes end() in any case, so the iterator is taken anew.
    it = subjects.end() - 1;
  }
  Entry& entry = *it;
  // Seen decides, not the mark: a first line with a null mark still shuts out a later line of the
  // same test, so mark and grade come from one line.
  if (entry.Seen[i]) return;
  entry.Seen[i] = true;
  if (!mark.isNull()) entry.Held.Marks[i] = mark.toDouble();
  entry.Held.Grades[i] = grade;
}

TYearMarkIndex::TYearMarkIndex(Dataset& marks) {
  const int stu = marks.FieldByName(QStringLiteral("StuID")).Index();
  const int subj = marks.FieldByName(QStringLiteral("Subject")).Index();
  const int test = marks.FieldByName(QStringLiteral("TestNo")).Index();
  const int mark = marks.FieldByName(QStringLiteral("Mark")).Index();
  const int grade = marks.FieldByName(QStringLiteral("Grade")).Index();
  // A size estimate only, one student per 40 lines: 12000 lines reserve room for 300 students. A
  // low estimate costs rehashing, not correctness.
  held_.reserve(marks.RecordCount() / 40);
  marks.DisableControls();
  for (marks.First(); !marks.Eof(); marks.Next())
    add(marks.Fields(stu).AsString(), marks.Fields(subj).AsString(), marks.Fields(test).Value().toInt(), marks.Fields(mark).Value(),
        marks.Fields(grade).AsString());
  // The caller's position is not kept; the table is left on its first row.
  marks.First();
  marks.EnableControls();
}

TYearMarkIndex::TYearMarkIndex(DbConnection& db, int year, const QString& fromClass, const QString& toClass) {
  QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, Subject, TestNo, Mark, Grade FROM MarkShD "
                                          "WHERE TestYear = ? AND Class >= ? AND Class <= ?"),
                           {year, fromClass, toClass});
  while (q.next()) add(q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), q.value(3), q.value(4).toString());
}

const THeldTestMarks& TYearMarkIndex::Of(const QString& stuId, const QString& subject) const {
  static const THeldTestMarks none{};
  const auto student = held_.constFind(stuId);
  if (student == held_.cend()) return none;
  for (const Entry& e : *student)
    if (e.Subject == subject) return e.Held;
  return none;
}

QString TStoredResult::Test(const QString& kind, int n) const {
  if (n < 1 || n > 6) return {};
  const auto i = std::size_t(n - 1);
  return kind == u"M" || kind == u"T" ? TestMarks[i] : TestGrades[i];
}

QString TStoredResult::Period(const QString& kind, int n) const {
  if (n < 1 || n > 3) return {};
  const auto i = std::size_t(n - 1);
  return kind == u"M" || kind == u"T" ? PeriodMarks[i] : PeriodGrades[i];
}

TStoredResultIndex::TStoredResultIndex(DbConnection& db, int year, const QStringList& students) {
  const QString columns = QStringLiteral(
      "SELECT StuID, Subject, T1M, T2M, T3M, T4M, T5M, T6M, T1G, T2G, T3G, T4G, T5G, T6G, "
      "S1M, S2M, S3M, S1G, S2G, S3G FROM Marksheet WHERE SmesYear = ?");
  const auto read = [this](QSqlQuery& q) {
    while (q.next()) {
      // A second row for the same student and subject overwrites the first, so here the last row
      // read counts, unlike in TYearMarkIndex.
      TStoredResult& r = rows_[HeldKey(q.value(0).toString(), q.value(1).toString())];
      for (int i = 0; i < 6; ++i) {
        // Offsets follow the SELECT list: 2 to 7 test marks, 8 to 13 test grades, 14 to 16 period
        // marks, 17 to 19 period grades. A column inserted there shifts them.
        r.TestMarks[std::size_t(i)] = q.value(2 + i).toString();
        r.TestGrades[std::size_t(i)] = q.value(8 + i).toString();
      }
      for (int i = 0; i < 3; ++i) {
        r.PeriodMarks[std::size_t(i)] = q.value(14 + i).toString();
        r.PeriodGrades[std::size_t(i)] = q.value(17 + i).toString();
      }
    }
  };
  // A caller whose selection turns out empty gets the whole year here, not an empty index.
  if (students.isEmpty()) {
    QSqlQuery q = db.Execute(columns, {year});
    read(q);
    return;
  }
  // The picked students in slices, one placeholder each.
  constexpr qsizetype kSlice = 200;
  // 450 students make three queries with 200, 200 and 50 keys. The year is bound first each time,
  // as its placeholder stands before the IN list.
  for (qsizetype from = 0; from < students.size(); from += kSlice) {
    const QStringList part = students.mid(from, kSlice);
    QVariantList params{year};
    QStringList marks;
    for (const QString& s : part) {
      params.append(s);
      marks.append(QStringLiteral("?"));
    }
    QSqlQuery q = db.Execute(columns + QStringLiteral(" AND StuID IN (") + marks.join(u',') + u')', params);
    read(q);
  }
}

const TStoredResult& TStoredResultIndex::Of(const QString& stuId, const QString& subject) const {
  static const TStoredResult none{};
  const auto it = rows_.constFind(HeldKey(stuId, subject));
  return it == rows_.cend() ? none : *it;
}

bool TStoredResultIndex::Has(const QString& stuId, const QString& subject) const {
  return rows_.contains(HeldKey(stuId, subject));
}
