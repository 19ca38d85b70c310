#include "YearMarks.h"

#include <QSqlQuery>

#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
void FillYearMarks(MemDataset& marks, QSqlQuery& q) {
  if (marks.FieldCount() == 0) {
    marks.AddField(QStringLiteral("StuID"), FieldType::String, 10);
    marks.AddField(QStringLiteral("Subject"), FieldType::String, 6);
    marks.AddField(QStringLiteral("TestNo"), FieldType::Smallint);
    marks.AddField(QStringLiteral("Mark"), FieldType::Float);
    marks.AddField(QStringLiteral("Grade"), FieldType::String, 1);
  }
  if (!marks.Active()) marks.CreateDataSet();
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
