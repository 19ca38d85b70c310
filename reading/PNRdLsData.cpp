/*
 * Fills one in-memory table with reading sums from ReadBk, one row per student, class or standard,
 * depending on the level fixed at construction. Build clears the table, counts the matching
 * readings and, if there are some, hands over to the build method of that level. SumSelect leaves
 * the summing to SQL and CopyRow moves results across by column name, so the SQL aliases and the
 * table's fields must agree. ZeroSums fills the rows that have no readings.
 */
#include "PNRdLsData.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "reading/ReadRepFuc.h"

namespace {
// The fifteen sums of the records, in work-table order.
const QStringList& SumFields() {
  // A name added here becomes a table field, a zeroed value and a summed column at once, so ReadBk
  // needs a column of that name. TOTBOOK is the exception: SumSelect computes it.
  static const QStringList f{"CHI_BK",  "MAL_BK",  "ING_BK",  "OTH_BK",  "CHI_NBK", "MAL_NBK", "ING_NBK", "OTH_NBK",
                             "NONBOOK", "DIGITAL", "PAGECNT", "TOTFICT", "TOTNFICT", "TOTACT", "TOTBOOK"};
  return f;
}
// With alias "r." the first column reads SUM(r.CHI_BK) AS CHI_BK; without an alias the same text
// serves a query on ReadBk alone.
QString SumSelect(const QString& alias) {
  QStringList cols;
  for (const QString& f : SumFields()) {
    if (f == u"TOTBOOK") continue;
    cols << QStringLiteral("SUM(%1%2) AS %2").arg(alias, f);
  }
  cols << QStringLiteral("SUM(%1CHI_BK+%1MAL_BK+%1ING_BK+%1OTH_BK+%1CHI_NBK+%1MAL_NBK+%1ING_NBK+%1OTH_NBK) AS TOTBOOK").arg(alias);
  return cols.join(QStringLiteral(", "));
}
// Copies the query's columns into the fields of the same names.
void CopyRow(const QSqlQuery& q, Dataset& t) {
  const QSqlRecord rec = q.record();
  for (int i = 0; i < rec.count(); ++i)
    if (Field* f = t.FindField(rec.fieldName(i))) f->SetValue(q.value(i));
}
void ZeroSums(Dataset& t) {
  for (const QString& f : SumFields()) t.FieldByName(f).SetValue(0);
}
QSqlQuery OpenClasses(DbConnection& db, const TPNRdCriteria& c) {
  return db.Execute(QStringLiteral("SELECT Code, CDesc, ClassStd FROM Class WHERE Code BETWEEN ? AND ? AND COALESCE(Closed, 0) = 0 "
                                   "ORDER BY ClassStd, ClassPos"),
                    {c.FromClass, c.ToClass});
}
}  // namespace

TPNRdLsData::TPNRdLsData(TPNRdLevel level, QObject* owner) : level_(level), tblMaster(new MemDataset(owner)) {
  MemDataset& t = *tblMaster;
  t.Name = QStringLiteral("tblMaster");
  auto sums = [&] {
    for (const QString& f : SumFields())
      t.AddField(f, f == u"PAGECNT" || f == u"TOTBOOK" || level != TPNRdLevel::Class ? FieldType::Integer : FieldType::Smallint);
  };
  switch (level) {
    case TPNRdLevel::Class:
      t.AddField(QStringLiteral("CODE"), FieldType::String, 10, true);
      t.AddField(QStringLiteral("NAME"), FieldType::String, 70);
      t.AddField(QStringLiteral("CNAME"), FieldType::String, 12);
      t.AddField(QStringLiteral("SEX"), FieldType::String, 1);
      t.AddField(QStringLiteral("SEQNO"), FieldType::Integer);
      t.AddField(QStringLiteral("CLASS"), FieldType::String, 2, true);
      t.AddField(QStringLiteral("STUID"), FieldType::String, 10);
      sums();
      break;
    case TPNRdLevel::Standard:
      t.AddField(QStringLiteral("STANDARD"), FieldType::Smallint);
      t.AddField(QStringLiteral("CLASS"), FieldType::String, 2, true);
      sums();
      t.AddField(QStringLiteral("TOTSTUPN"), FieldType::Integer);
      t.AddField(QStringLiteral("TOTSTU"), FieldType::Integer);
      break;
    case TPNRdLevel::School:
      t.AddField(QStringLiteral("STANDARD"), FieldType::String, 2, true);
      sums();
      t.AddField(QStringLiteral("TOTSTU"), FieldType::Integer);
      t.AddField(QStringLiteral("TOTSTUPN"), FieldType::Integer);
      break;
  }
  t.CreateDataSet();
}

bool TPNRdLsData::Build(DbConnection& db, const TPNRdCriteria& c) {
  MemDataset& t = *tblMaster;
  t.SetIndexFieldNames(QString());
  t.EmptyDataSet();
  const TPeriodBounds b = MonthRun(c.FromYear, c.FromMonth, c.ToYear, c.ToMonth);
  // buildClass joins Student and so drops readings whose StuID has no student. The count has to
  // drop them as well, or Build could report success on readings that give no student row.
  const QString join = level_ == TPNRdLevel::Class ? QStringLiteral(" JOIN Student s ON s.Code=r.StuID") : QString();
  const int found = db.Scalar(QStringLiteral("SELECT Count(*) FROM ReadBk r") + join +
                                  QStringLiteral(" WHERE r.YyMmW >= ? AND r.YyMmW <= ? AND r.Class BETWEEN ? AND ?"),
                              {b.Lower, b.Upper, c.FromClass, c.ToClass})
                        .toInt();
  // The table is already empty at this point, so a false result leaves no rows of an earlier Build
  // behind.
  if (found == 0) return false;
  switch (level_) {
    case TPNRdLevel::Class: buildClass(db, c); break;
    case TPNRdLevel::Standard: buildStandard(db, c); break;
    case TPNRdLevel::School: buildSchool(db, c); break;
  }
  t.First();
  return true;
}

void TPNRdLsData::buildClass(DbConnection& db, const TPNRdCriteria& c) {
  MemDataset& t = *tblMaster;
  const TPeriodBounds b = MonthRun(c.FromYear, c.FromMonth, c.ToYear, c.ToMonth);
  // The numbers in GROUP BY are the seven columns ahead of the sums, so a column put in before
  // them means renumbering. r.Class is one of them: a student with readings entered under 2A and
  // 3B gets a row in each class.
  const QString sql = QStringLiteral("SELECT s.Code, s.Name, s.CName, s.Sex, s.SeqNo, r.Class, r.StuID, ") + SumSelect(QStringLiteral("r.")) +
                      QStringLiteral(" FROM ReadBk r JOIN Student s ON s.Code=r.StuID WHERE r.YyMmW >= ? AND r.YyMmW <= ? "
                                     "AND r.Class=? GROUP BY 1,2,3,4,5,6,7 ORDER BY r.Class, s.SeqNo");
  QSqlQuery classes = OpenClasses(db, c);
  while (classes.next()) {
    const QString cls = classes.value(0).toString().trimmed();
    QSqlQuery q = db.Execute(sql, {b.Lower, b.Upper, cls});
    bool any = false;
    while (q.next()) {
      any = true;
      t.Append();
      CopyRow(q, t);
      // CopyRow has just put the raw code of column 3 into SEX, so the label must be set after it.
      t.FieldByName(QStringLiteral("SEX")).SetValue(SexLabel(q.value(3).toString()));
      t.Post();
    }
    // One student with readings is enough to finish the class here: classmates without readings
    // get no row, and the zero rows below serve classes where nobody has any.
    if (any) continue;
    // A class without readings: all its students, with zeros.
    QSqlQuery stu = db.Execute(QStringLiteral("SELECT Code, Name, CName, Sex, SeqNo, Class, Code AS StuID FROM Student WHERE Class=?"), {cls});
    while (stu.next()) {
      t.Append();
      CopyRow(stu, t);
      t.FieldByName(QStringLiteral("SEX")).SetValue(SexLabel(stu.value(3).toString()));
      ZeroSums(t);
      t.Post();
    }
  }
  t.SetIndexFieldNames(QStringLiteral("CLASS;SEQNO"));
}

void TPNRdLsData::buildStandard(DbConnection& db, const TPNRdCriteria& c) {
  MemDataset& t = *tblMaster;
  const TPeriodBounds b = MonthRun(c.FromYear, c.FromMonth, c.ToYear, c.ToMonth);
  const QString sql = QStringLiteral("SELECT Count(DISTINCT StuID) AS TOTSTUPN, ") + SumSelect(QString()) +
                      QStringLiteral(" FROM ReadBk WHERE YyMmW >= ? AND YyMmW <= ? AND Class=?");
  QSqlQuery classes = OpenClasses(db, c);
  while (classes.next()) {
    const QString cls = classes.value(0).toString().trimmed();
    QSqlQuery q = db.Execute(sql, {b.Lower, b.Upper, cls});
    t.Append();
    t.FieldByName(QStringLiteral("STANDARD")).SetValue(cls.left(1).toInt());
    t.FieldByName(QStringLiteral("CLASS")).SetValue(cls);
    ZeroSums(t);
    t.FieldByName(QStringLiteral("TOTSTUPN")).SetValue(0);
    // Without GROUP BY the query returns one row even for a class with no readings, with a count
    // of 0 and null sums. The test on the count keeps those nulls from replacing the zeros set
    // above.
    if (q.next() && q.value(0).toInt() > 0) CopyRow(q, t);
    t.FieldByName(QStringLiteral("TOTSTU"))
        .SetValue(db.Scalar(QStringLiteral("SELECT Count(*) FROM Student WHERE QDate is null AND Class=?"), {cls}).toInt());
    t.Post();
  }
  t.SetIndexFieldNames(QStringLiteral("CLASS"));
}

void TPNRdLsData::buildSchool(DbConnection& db, const TPNRdCriteria& c) {
  MemDataset& t = *tblMaster;
  const TPeriodBounds b = MonthRun(c.FromYear, c.FromMonth, c.ToYear, c.ToMonth);
  QVariantList params{b.Lower, b.Upper, c.FromClass, c.ToClass};
  // And can add values to params, so it must run before Execute, and its text must follow the four
  // placeholders whose values are already in the list.
  const QString mine = c.Limit.And(QStringLiteral("Class"), params);
  QSqlQuery q = db.Execute(QStringLiteral("SELECT SUBSTRING(Class FROM 1 FOR 1) AS STANDARD, Count(DISTINCT StuID) AS TOTSTUPN, ") +
                               SumSelect(QString()) +
                               QStringLiteral(" FROM ReadBk WHERE YyMmW >= ? AND YyMmW <= ? AND Class BETWEEN ? AND ?") + mine +
                               QStringLiteral(" GROUP BY 1"),
                           params);
  while (q.next()) {
    t.Append();
    CopyRow(q, t);
    t.FieldByName(QStringLiteral("TOTSTU")).SetValue(0);
    t.Post();
  }
  t.SetIndexFieldNames(QStringLiteral("STANDARD"));
  // A standard from 1 to 6 that got no row from the readings is added with zeros if Class knows a
  // class of it; the chosen class range plays no part in that check.
  for (int s = 1; s <= 6; ++s) {
    const QString std = QString::number(s);
    if (!t.Locate(QStringLiteral("STANDARD"), std)) {
      if (db.Scalar(QStringLiteral("SELECT Count(*) FROM Class WHERE ClassStd=?"), {std}).toInt() == 0) continue;
      t.Append();
      t.FieldByName(QStringLiteral("STANDARD")).SetValue(std);
      ZeroSums(t);
      t.FieldByName(QStringLiteral("TOTSTUPN")).SetValue(0);
      t.FieldByName(QStringLiteral("TOTSTU")).SetValue(0);
      t.Post();
    }
    // Standard 3 counts the students whose class matches 3%, such as 3A and 3B. The pattern goes
    // first in the list because its placeholder comes first.
    QVariantList on{std + u'%'};
    const QString ofMine = c.Limit.And(QStringLiteral("Class"), on);
    const int students = db.Scalar(QStringLiteral("SELECT Count(*) FROM Student WHERE QDate is null AND Class LIKE ?") + ofMine, on).toInt();
    if (students > 0 && t.Locate(QStringLiteral("STANDARD"), std)) {
      t.Edit();
      t.FieldByName(QStringLiteral("TOTSTU")).SetValue(students);
      t.Post();
    }
  }
}
