/*
 * Turns reading activity records into marks and fills the tables of five reports from them.
 * TReaderMarks does the pricing: it loads the mark of each activity once and adds up the records
 * that a condition selects. The two reports on a single class share OpenClass and AppendStudent,
 * the two reward reports share RewardClasses, and the report by standard asks TReaderMarks
 * directly. Each Build empties its table before refilling it, and after a full run leaves the
 * cursor on the first row.
 */
#include "RderData.h"

#include <QSqlQuery>
#include <optional>

#include "framework/kvReadFuc.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "reading/ReadRepFuc.h"

namespace {
// Has no placeholder, so it can stand in front of other conditions without shifting their values.
const QString kCurrentStudents = QStringLiteral("StuID IN (SELECT Code FROM Student WHERE QDate is null AND GYear=0)");

// AppendStudent fills exactly these columns, so the two must change together. The tables add their
// own mark columns after them.
void AddStudentFields(MemDataset& t) {
  t.AddField(QStringLiteral("Standard"), FieldType::String, 1);
  t.AddField(QStringLiteral("Class"), FieldType::String, 2);
  t.AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  t.AddField(QStringLiteral("ItemNo"), FieldType::Smallint);
  t.AddField(QStringLiteral("StuName"), FieldType::String, 70);
  t.AddField(QStringLiteral("StuCName"), FieldType::String, 20);
  t.AddField(QStringLiteral("Sex"), FieldType::String, 1);
}

// The current students of one class in seat order, with the class's standard and description;
// Found false without a student, Standard empty when the standard has no reading settings.
struct TOneClass {
  bool Found = false;
  QString Standard, Class, CDesc;
};
// Hands back the query through stu, already on the first student, so callers must read that row
// before calling next, as their do-while loops do. Found and Standard tell a class without
// students from one without settings: Build answers false to the first, and true with an empty
// table to the second.
TOneClass OpenClass(DbConnection& db, const QString& cls, QSqlQuery& stu) {
  stu = db.Execute(QStringLiteral("SELECT Code, Name, CName, Class, Sex, SeqNo FROM Student WHERE Class=? "
                                  "AND QDate is null AND GYear=0 ORDER BY Class, SeqNo"),
                   {cls});
  TOneClass c;
  if (!stu.next()) return c;
  c.Found = true;
  c.Class = stu.value(3).toString().trimmed();
  c.CDesc = db.Scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code=?"), {c.Class}).toString();
  const QString std = c.Class.left(1);
  if (TNilamDefs(db).Has(std)) c.Standard = std;
  return c;
}

// Opens the row but does not post it: the caller adds its marks and then calls Post. The value
// numbers follow the column order of the SELECT in OpenClass.
void AppendStudent(MemDataset& t, const TOneClass& c, const QSqlQuery& stu) {
  t.Append();
  t.FieldByName(QStringLiteral("Standard")).SetValue(c.Standard);
  t.FieldByName(QStringLiteral("Class")).SetValue(stu.value(3).toString().trimmed());
  t.FieldByName(QStringLiteral("CDesc")).SetValue(c.CDesc);
  t.FieldByName(QStringLiteral("ItemNo")).SetValue(stu.value(5).toInt());
  t.FieldByName(QStringLiteral("StuName")).SetValue(stu.value(1).toString());
  t.FieldByName(QStringLiteral("StuCName")).SetValue(stu.value(2).toString());
  t.FieldByName(QStringLiteral("Sex")).SetValue(SexLabel(stu.value(4).toString()));
}

// The current students of the open classes of a range and their six-year marks.
struct TRkClass {
  QString Code, CDesc, Standard;
  QMap<QString, int> Marks;  // by StuID
};
// Collects the marks of each class for both reward reports. No open class in the range gives
// nullopt; open classes whose standards have no settings give an empty list, so the report is
// built without rows.
std::optional<QList<TRkClass>> RewardClasses(DbConnection& db, const TRkRwCriteria& c) {
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, CDesc, ClassStd FROM Class WHERE Code >= ? AND Code <= ? "
                                          "AND COALESCE(Closed, 0) = 0 ORDER BY ClassStd, ClassPos"),
                           {c.FromClass, c.ToClass});
  if (!q.next()) return std::nullopt;
  const TNilamDefs defs(db);
  const TReaderMarks marks(db);
  const QDate first(c.Year - 5, 1, 1);
  // The upper bound is the first day after the until-month and is itself excluded by the query, so
  // the month's length does not matter. Year 2024 with EndMonth 12 covers 1 January 2019 up to,
  // but not including, 1 January 2025.
  const QDate after = QDate(c.Year, c.EndMonth, 1).addMonths(1);
  QList<TRkClass> out;
  do {
    TRkClass k{q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString().trimmed(), {}};
    if (!defs.Has(k.Standard)) continue;  // a standard without reading settings takes no part; the classes after it do
    k.Marks = marks.ByStudent(CurrentStudentsOfClass() + QStringLiteral(" AND Doc_Date >= ? AND Doc_Date < ?"),
                              {k.Code, first, after});
    // Kept marks are added with no limit on their year. A student who has only kept marks gets an
    // entry here through operator[]; one whose kept marks are zero gets none from this query.
    QSqlQuery h = db.Execute(QStringLiteral("SELECT StuID, sum(Marks) FROM ReadBkH WHERE ") + CurrentStudentsOfClass() +
                                 QStringLiteral(" AND Marks > 0 GROUP BY StuID"),
                             {k.Code});
    while (h.next()) k.Marks[h.value(0).toString().trimmed()] += h.value(1).toInt();
    out << k;
  } while (q.next());
  return out;
}
}  // namespace

// ---- TReaderMarks

TReaderMarks::TReaderMarks(DbConnection& db) : db_(db) {
  // Read once, so a later change to Activity is not seen by this object. Codes are trimmed here
  // and in Mark so that padding does not break the match.
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Marks FROM Activity"));
  while (q.next()) marks_.insert(q.value(0).toString().trimmed(), q.value(1).toInt());
}

// An activity that is not in the table goes in with mark 0, and a null Listener or NumSess becomes
// 0 through toInt.
int TReaderMarks::Mark(const QString& activity, const QVariant& listener, const QVariant& numSess) const {
  return ReaderMark(listener.toInt(), numSess.toInt(), marks_.value(activity.trimmed(), 0));
}

// The condition becomes part of the SQL text, so params must follow the order of its placeholders.
// A student without a matching record is absent from the result, while one whose records are worth
// 0 has an entry of 0.
QMap<QString, int> TReaderMarks::ByStudent(const QString& where, const QVariantList& params) const {
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT StuID, Activity, Listener, NumSess FROM ReadRk WHERE ") + where, params);
  QMap<QString, int> out;
  while (q.next()) out[q.value(0).toString().trimmed()] += Mark(q.value(1).toString(), q.value(2), q.value(3));
  return out;
}

// Adds over the students the condition selects; with StuID=? in it this is one student's mark. No
// match gives 0.
int TReaderMarks::Sum(const QString& where, const QVariantList& params) const {
  int total = 0;
  for (const int m : ByStudent(where, params)) total += m;
  return total;
}

// ---- TRderStuData

TRderStuData::TRderStuData(QObject* owner) : tblMaster(new MemDataset(owner)) {
  MemDataset& t = *tblMaster;
  t.Name = QStringLiteral("tblMaster");
  AddStudentFields(t);
  for (int m = 1; m <= 12; ++m) t.AddField(QStringLiteral("Mark") + QString::number(m), FieldType::Integer);
  t.AddField(QStringLiteral("Total"), FieldType::Integer);
  t.CreateDataSet();
}

bool TRderStuData::Build(DbConnection& db, const TRderClassCriteria& c) {
  MemDataset& t = *tblMaster;
  t.EmptyDataSet();
  QSqlQuery stu;
  const TOneClass k = OpenClass(db, c.Class, stu);
  if (!k.Found) return false;
  if (k.Standard.isEmpty()) return true;
  const TReaderMarks marks(db);
  do {
    const QString code = stu.value(0).toString().trimmed();
    AppendStudent(t, k, stu);
    int total = 0;
    for (int m = 1; m <= 12; ++m) {
      const TLoanDates d = MonthDates(c.Year, m);
      // One query for each student and month, so a class of 30 makes 360. The end date is
      // exclusive, which keeps a record from counting in two months.
      const int mark = marks.Sum(QStringLiteral("Doc_Date >= ? AND Doc_Date < ? AND StuID=?"), {d.First, d.After, code});
      t.FieldByName(QStringLiteral("Mark") + QString::number(m)).SetValue(mark);
      total += mark;
    }
    t.FieldByName(QStringLiteral("Total")).SetValue(total);
    t.Post();
  } while (stu.next());
  t.First();
  return true;
}

// ---- TRkYrData

TRkYrData::TRkYrData(QObject* owner) : tblMaster(new MemDataset(owner)) {
  MemDataset& t = *tblMaster;
  t.Name = QStringLiteral("tblMaster");
  AddStudentFields(t);
  for (int i = 1; i <= 6; ++i) t.AddField(QStringLiteral("Column") + QString::number(i), FieldType::Smallint);
  for (int i = 1; i <= 6; ++i) t.AddField(QStringLiteral("Year") + QString::number(i), FieldType::Integer);
  t.AddField(QStringLiteral("Total"), FieldType::Integer);
  t.AddField(QStringLiteral("Reward"), FieldType::String, 20);
  t.CreateDataSet();
}

bool TRkYrData::Build(DbConnection& db, const TRderClassCriteria& c) {
  MemDataset& t = *tblMaster;
  t.EmptyDataSet();
  QSqlQuery stu;
  const TOneClass k = OpenClass(db, c.Class, stu);
  if (!k.Found) return false;
  if (k.Standard.isEmpty()) return true;
  const TReaderMarks marks(db);
  const TRewardBands bands(db, TRewardScheme::Jauhari, TRewardBasis::Marks);
  const int s = k.Standard.toInt();
  do {
    const QString code = stu.value(0).toString().trimmed();
    AppendStudent(t, k, stu);
    int total = 0;
    for (int i = 1; i <= 6; ++i) {
      // For Year 2024 a class of standard 6 gives 2019 to 2024, and one of standard 1 gives 2024
      // to 2029.
      const int yi = c.Year - s + i;
      int mark = marks.Sum(QStringLiteral("Doc_Date >= ? AND Doc_Date < ? AND StuID=?"),
                           {QDate(yi, 1, 1), QDate(yi + 1, 1, 1), code});
      // The kept mark of the year comes on top of the activity marks; without a row nothing is
      // added.
      QSqlQuery h = db.Execute(QStringLiteral("SELECT Marks FROM ReadBkH WHERE RdYear=? AND StuID=?"), {yi, code});
      if (h.next()) mark += h.value(0).toInt();
      t.FieldByName(QStringLiteral("Column") + QString::number(i)).SetValue(yi);
      t.FieldByName(QStringLiteral("Year") + QString::number(i)).SetValue(mark);
      total += mark;
    }
    t.FieldByName(QStringLiteral("Total")).SetValue(total);
    t.FieldByName(QStringLiteral("Reward")).SetValue(bands.Label(bands.Level(k.Standard, total), QString()));
    t.Post();
  } while (stu.next());
  t.First();
  return true;
}

// ---- TRderStdData

TRderStdData::TRderStdData(QObject* owner) : tblMaster(new MemDataset(owner)) {
  MemDataset& t = *tblMaster;
  t.Name = QStringLiteral("tblMaster");
  t.AddField(QStringLiteral("Standard"), FieldType::String, 10);
  t.AddField(QStringLiteral("TotStu"), FieldType::Integer);
  for (int m = 1; m <= 6; ++m) t.AddField(QStringLiteral("Mark") + QString::number(m), FieldType::Integer);
  t.AddField(QStringLiteral("Total"), FieldType::Integer);
  t.AddField(QStringLiteral("Averg"), FieldType::Float);
  t.CreateDataSet();
}

void TRderStdData::Build(DbConnection& db, const TRderStdCriteria& c) {
  MemDataset& t = *tblMaster;
  t.EmptyDataSet();
  const QList<int> months = HalfYearMonths(c.Half);
  MonthNames = HalfYearMonthNames(c.Half);
  const TNilamDefs defs(db);
  const TReaderMarks marks(db);
  // Stops at the first standard without settings: with settings for 1, 2 and 4 the table gets rows
  // for 1 and 2.
  for (int n = 1; n <= 6 && defs.Has(QString::number(n)); ++n) {
    const QString pattern = QString::number(n) + u'%';
    const int students = CurrentStudents(db, pattern, c.Limit);
    t.Append();
    t.FieldByName(QStringLiteral("Standard")).SetValue(QString::number(n));
    t.FieldByName(QStringLiteral("TotStu")).SetValue(students);
    int total = 0;
    for (int i = 0; i < 6; ++i) {
      const TLoanDates d = MonthDates(c.Year, months[i]);
      // The limit is handed this list after the three fixed values, so its text has to stay last
      // in the condition for values and placeholders to line up.
      QVariantList params{d.First, d.After, pattern};
      const QString mine = c.Limit.And(QStringLiteral("Class"), params);
      // Class is the column of the activity record, so marks count under the class noted there;
      // kCurrentStudents only asks that the student is still current.
      const int mark = marks.Sum(kCurrentStudents + QStringLiteral(" AND Doc_Date >= ? AND Doc_Date < ? AND Class LIKE ?") + mine, params);
      t.FieldByName(QStringLiteral("Mark") + QString::number(i + 1)).SetValue(mark);
      total += mark;
    }
    t.FieldByName(QStringLiteral("Total")).SetValue(total);
    // Left unset for a standard without students, which avoids a division by zero. The cast keeps
    // the fraction: 90 marks over 40 students give 2.25.
    if (students > 0) t.FieldByName(QStringLiteral("Averg")).SetValue(double(total) / students);
    t.Post();
  }
  t.First();
  TotalBk = LibraryBooks(db);
  TotalStu = CurrentStudents(db, QString(), c.Limit);
  BkFrac = BookFraction(TotalBk, TotalStu);
}

// ---- The reward reports

QString RkRwYearText(const TRkRwCriteria& c) { return QString::number(c.EndMonth) + u'/' + QString::number(c.Year); }

QStringList TRkRwStuData::Orders() {
  return {QStringLiteral("Total#,Class"), QStringLiteral("Class,Total#"), QStringLiteral("Class,StuID")};
}

// The positions match those in Orders; a number outside 0 to 2 gives the first sort.
QString TRkRwStuData::OrderIndex(int order) {
  // ByTotCls, ByClsTot, ByClsStu
  static const char* const fields[] = {"TotalMk DESC;Class", "Class;TotalMk DESC", "Class;StuID"};
  return QLatin1String(fields[order >= 0 && order < 3 ? order : 0]);
}

TRkRwStuData::TRkRwStuData(QObject* owner) : tblMaster(new MemDataset(owner)) {
  MemDataset& t = *tblMaster;
  t.Name = QStringLiteral("tblMaster");
  t.AddField(QStringLiteral("Standard"), FieldType::String, 1);
  t.AddField(QStringLiteral("Class"), FieldType::String, 2);
  t.AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  t.AddField(QStringLiteral("StuID"), FieldType::String, 20);
  t.AddField(QStringLiteral("StuName"), FieldType::String, 70);
  t.AddField(QStringLiteral("StuCName"), FieldType::String, 20);
  t.AddField(QStringLiteral("Sex"), FieldType::String, 1);
  t.AddField(QStringLiteral("BCert"), FieldType::String, 25);  // as the pupil's record holds it
  t.AddField(QStringLiteral("TotalMk"), FieldType::Integer);
  t.AddField(QStringLiteral("Reward"), FieldType::String, 20);
  t.CreateDataSet();
}

bool TRkRwStuData::Build(DbConnection& db, const TRkRwCriteria& c) {
  MemDataset& t = *tblMaster;
  t.SetIndexFieldNames(QString());
  t.EmptyDataSet();
  const std::optional<QList<TRkClass>> classes = RewardClasses(db, c);
  if (!classes) return false;
  const TRewardBands bands(db, TRewardScheme::Jauhari, TRewardBasis::Marks);
  // Rows come from Marks, so a student with neither activity records nor kept marks does not
  // appear.
  for (const TRkClass& k : *classes)
    for (auto it = k.Marks.cbegin(); it != k.Marks.cend(); ++it) {
      const int level = bands.Level(k.Standard, *it);
      if (level == 0 && c.QualifyOnly) continue;
      QSqlQuery stu = db.Execute(QStringLiteral("SELECT Name, CName, Sex, BCert FROM Student WHERE Code=? AND GYear=0"), {it.key()});
      const bool known = stu.next();
      t.Append();
      t.FieldByName(QStringLiteral("Standard")).SetValue(k.Standard);
      t.FieldByName(QStringLiteral("Class")).SetValue(k.Code);
      t.FieldByName(QStringLiteral("CDesc")).SetValue(k.CDesc);
      t.FieldByName(QStringLiteral("StuID")).SetValue(it.key());
      if (known) {
        t.FieldByName(QStringLiteral("StuName")).SetValue(stu.value(0).toString());
        t.FieldByName(QStringLiteral("StuCName")).SetValue(stu.value(1).toString());
        t.FieldByName(QStringLiteral("BCert")).SetValue(stu.value(3).toString());
      }
      t.FieldByName(QStringLiteral("Sex")).SetValue(SexLabel(known ? stu.value(2).toString() : QString()));
      t.FieldByName(QStringLiteral("TotalMk")).SetValue(*it);
      t.FieldByName(QStringLiteral("Reward")).SetValue(bands.Label(level));
      t.Post();
    }
  t.SetIndexFieldNames(OrderIndex(c.Order));
  t.First();
  return true;
}

TRkRwStdData::TRkRwStdData(QObject* owner) : tblMaster(new MemDataset(owner)) {
  MemDataset& t = *tblMaster;
  t.Name = QStringLiteral("tblMaster");
  t.AddField(QStringLiteral("Standard"), FieldType::String, 1);
  t.AddField(QStringLiteral("Class"), FieldType::String, 2);
  t.AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  for (const char* f : {"TotalG", "TotalP", "TotalE", "TotalN", "TotalStu", "TotalNlm"})
    t.AddField(QLatin1String(f), FieldType::Integer);
  t.CreateDataSet();
}

bool TRkRwStdData::Build(DbConnection& db, const TRkRwCriteria& c) {
  MemDataset& t = *tblMaster;
  t.EmptyDataSet();
  // Reset before the early return, so a run without classes does not show the totals of the run
  // before.
  TotalStu = TotalNlm = 0;
  // Stepping to the next month and back one day finds the last day: February 2024 gives 29
  // February.
  EndDate = QDate(c.Year, c.EndMonth, 1).addMonths(1).addDays(-1);
  const std::optional<QList<TRkClass>> classes = RewardClasses(db, c);
  if (!classes) return false;
  const TRewardBands bands(db, TRewardScheme::Jauhari, TRewardBasis::Marks);
  static const char* const levels[] = {"TotalG", "TotalP", "TotalE", "TotalN"};
  for (const TRkClass& k : *classes) {
    int counts[4] = {0, 0, 0, 0};
    // Levels 1 to 4 go to counts[0] to counts[3], in the order of the names in levels, so level 2
    // raises TotalP. Level 0 is not counted, so the four can add up to less than TotalNlm.
    for (auto it = k.Marks.cbegin(); it != k.Marks.cend(); ++it)
      if (const int level = bands.Level(k.Standard, *it); level >= 1 && level <= 4) ++counts[level - 1];
    const int students = CurrentStudents(db, k.Code);
    t.Append();
    t.FieldByName(QStringLiteral("Standard")).SetValue(k.Standard);
    t.FieldByName(QStringLiteral("Class")).SetValue(k.Code);
    t.FieldByName(QStringLiteral("CDesc")).SetValue(k.CDesc);
    for (int i = 0; i < 4; ++i) t.FieldByName(QLatin1String(levels[i])).SetValue(counts[i]);
    t.FieldByName(QStringLiteral("TotalStu")).SetValue(students);
    // Counts entries, so a student whose marks add up to 0 is included. TotalStu is asked for the
    // class as a whole and does not depend on marks.
    t.FieldByName(QStringLiteral("TotalNlm")).SetValue(int(k.Marks.size()));
    t.Post();
    TotalStu += students;
    TotalNlm += int(k.Marks.size());
  }
  t.First();
  return true;
}
