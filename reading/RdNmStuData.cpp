/*
 * Builds one row per student with the summed NILAM record counts of a run of months, along with
 * class, form teacher and points. Build loads the teachers once, then walks the open classes; for
 * each class one grouped query on ReadNm yields the students and their sums. The sums go into a
 * TNilamRecordSums, from which the Nilam functions derive totals and points. A class without
 * records adds no row, so Build can return true with an empty table.
 */
#include "RdNmStuData.h"

#include <QHash>
#include <QSqlQuery>

#include "framework/kvReadFuc.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "reading/ReadRepFuc.h"

namespace {
// The constructor creates the fields from these two lists and Build fills them by the same index,
// so their order must match the R1_10 to R1_50 and G1 to G5 columns of the query.
const char* const kR[] = {"TotR1_10", "TotR1_20", "TotR1_30", "TotR1_40", "TotR1_50"};
const char* const kG[] = {"TotG1", "TotG2", "TotG3", "TotG4", "TotG5"};
}  // namespace

// Position 1 is the SeqNo order that Build tests for.
QStringList TRdNmStuData::Orders() { return {QStringLiteral("Class,StuID"), QStringLiteral("Class,SeqNo")}; }

QString TRdNmStuData::YearText(const TRdNmStuCriteria& c) {
  return QString::number(c.FromMonth) + u'-' + QString::number(c.ToMonth) + u'/' + QString::number(c.Year);
}

TRdNmStuData::TRdNmStuData(QObject* owner) : tblMaster(new MemDataset(owner)) {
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
  for (const char* f : kR) t.AddField(QLatin1String(f), FieldType::Integer);
  t.AddField(QStringLiteral("TotalBk"), FieldType::Integer);
  t.AddField(QStringLiteral("TotalR1"), FieldType::Integer);
  for (const char* f : kG) t.AddField(QLatin1String(f), FieldType::Integer);
  t.AddField(QStringLiteral("TotalBB"), FieldType::Integer);
  t.AddField(QStringLiteral("TotalG"), FieldType::Integer);
  t.AddField(QStringLiteral("TotAct"), FieldType::Integer);
  t.AddField(QStringLiteral("TotalRG"), FieldType::Integer);
  t.AddField(QStringLiteral("TotalRGH"), FieldType::Integer);
  t.AddField(QStringLiteral("TchID"), FieldType::String, 20);
  t.AddField(QStringLiteral("TchName"), FieldType::String, 70);
  t.AddField(QStringLiteral("TchCName"), FieldType::String, 20);
  t.AddField(QStringLiteral("TotStu"), FieldType::Integer);
  t.AddField(QStringLiteral("Reward"), FieldType::String, 20);
  t.AddField(QStringLiteral("Total"), FieldType::Integer);
  t.CreateDataSet();
}

bool TRdNmStuData::Build(DbConnection& db, const TRdNmStuCriteria& c) {
  MemDataset& t = *tblMaster;
  t.SetIndexFieldNames(QString());
  t.EmptyDataSet();
  QSqlQuery classes = db.Execute(QStringLiteral("SELECT Code, CDesc, ClassStd, FormTch FROM Class WHERE Code >= ? AND Code <= ? "
                                                "AND COALESCE(Closed, 0) = 0 ORDER BY ClassStd, ClassPos"),
                                 {c.FromClass, c.ToClass});
  if (!classes.next()) return false;
  const TPeriodBounds run = MonthRun(c.Year, c.FromMonth, c.Year, c.ToMonth);
  // Keyed by trimmed code, as FormTch is trimmed too before the lookup. A teacher with a quit date
  // is not in the map: the row then keeps the TchID, but both names stay empty.
  QHash<QString, QPair<QString, QString>> teachers;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Name, CName FROM Teacher WHERE QDate IS NULL"));
    while (q.next()) teachers.insert(q.value(0).toString().trimmed(), {q.value(1).toString(), q.value(2).toString()});
  }
  do {
    const QString cls = classes.value(0).toString().trimmed();
    const QString tch = classes.value(3).toString().trimmed();
    // Counts the whole class, including students without records, so it can exceed the number of
    // rows the class gets. Each of those rows repeats it.
    const int totStu =
        db.Scalar(QStringLiteral("SELECT Count(*) FROM Student WHERE Class=? AND QDate is null AND GYear=0"), {cls}).toInt();
    // The class is the first value because the text of CurrentStudentsOfClass stands ahead of the
    // two period placeholders.
    QSqlQuery sums = db.Execute(
        QStringLiteral("SELECT StuID, SUM(R1_10), SUM(R1_20), SUM(R1_30), SUM(R1_40), SUM(R1_50), SUM(G1), SUM(G2), SUM(G3), "
                       "SUM(G4), SUM(G5), SUM(Activity) FROM ReadNm WHERE ") +
            CurrentStudentsOfClass() + QStringLiteral(" AND YyMmW >= ? AND YyMmW <= ? GROUP BY StuID"),
        {cls, run.Lower, run.Upper});
    while (sums.next()) {
      const QString code = sums.value(0).toString().trimmed();
      TNilamRecordSums s;
      // Column 0 is StuID, 1 to 5 are the R sums, 6 to 10 the G sums and 11 the activities. For i
      // = 2 this reads columns 3 and 8, which are R1_30 and G3. A null sum becomes 0.
      for (int i = 0; i < 5; ++i) {
        s.R[std::size_t(i)] = sums.value(1 + i).toInt();
        s.G[std::size_t(i)] = sums.value(6 + i).toInt();
      }
      t.Append();
      t.FieldByName(QStringLiteral("Standard")).SetValue(classes.value(2).toString().trimmed());
      t.FieldByName(QStringLiteral("Class")).SetValue(cls);
      t.FieldByName(QStringLiteral("CDesc")).SetValue(classes.value(1).toString());
      t.FieldByName(QStringLiteral("TchID")).SetValue(tch);
      const auto teacher = teachers.value(tch);
      t.FieldByName(QStringLiteral("TchName")).SetValue(teacher.first);
      t.FieldByName(QStringLiteral("TchCName")).SetValue(teacher.second);
      t.FieldByName(QStringLiteral("TotStu")).SetValue(totStu);
      t.FieldByName(QStringLiteral("StuID")).SetValue(code);
      QSqlQuery stu = db.Execute(QStringLiteral("SELECT Name, CName, Sex, BCert, SeqNo FROM Student WHERE Code=? AND GYear=0"), {code});
      const bool known = stu.next();
      if (known) {
        t.FieldByName(QStringLiteral("StuName")).SetValue(stu.value(0).toString());
        t.FieldByName(QStringLiteral("StuCName")).SetValue(stu.value(1).toString());
        t.FieldByName(QStringLiteral("BCert")).SetValue(stu.value(3).toString());
      }
      // A student not found with GYear=0 keeps the row and its sums but gets number 0, which sorts
      // ahead of positive numbers in the SeqNo order.
      t.FieldByName(QStringLiteral("SeqNo")).SetValue(known ? stu.value(4).toInt() : 0);
      t.FieldByName(QStringLiteral("Sex")).SetValue(SexLabel(known ? stu.value(2).toString() : QString()));
      // These are plain sums of the counts: R values of 4, 3, 0, 1 and 0 give a TotalBk of 8.
      // TotalR1 and TotalG come from the Nilam functions instead and need not equal them.
      int books = 0, bb = 0;
      for (std::size_t i = 0; i < 5; ++i) {
        t.FieldByName(QLatin1String(kR[i])).SetValue(s.R[i]);
        t.FieldByName(QLatin1String(kG[i])).SetValue(s.G[i]);
        books += s.R[i];
        bb += s.G[i];
      }
      t.FieldByName(QStringLiteral("TotalBk")).SetValue(books);
      t.FieldByName(QStringLiteral("TotalR1")).SetValue(NilamTotalR1(s));
      t.FieldByName(QStringLiteral("TotalBB")).SetValue(bb);
      t.FieldByName(QStringLiteral("TotalG")).SetValue(NilamTotalG(s));
      t.FieldByName(QStringLiteral("TotAct")).SetValue(sums.value(11).toInt());
      t.FieldByName(QStringLiteral("TotalRG")).SetValue(NilamPoints(s));
      // No period applies here, so the history points stay the same whichever months are chosen. A
      // student without history gives a null sum, stored as 0.
      t.FieldByName(QStringLiteral("TotalRGH"))
          .SetValue(db.Scalar(QStringLiteral("SELECT SUM(TotalRG) FROM ReadNmH WHERE StuID=?"), {code}).toInt());
      t.Post();
    }
  } while (classes.next());
  // Any Order other than 1 sorts by StuID.
  t.SetIndexFieldNames(c.Order == 1 ? QStringLiteral("Class;SeqNo") : QStringLiteral("Class;StuID"));
  t.First();
  return true;
}
