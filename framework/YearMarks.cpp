#include "YearMarks.h"

#include <QSqlQuery>
#include <array>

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

namespace {
QString HeldKey(const QString& stuId, const QString& subject) { return stuId + u'\t' + subject; }
}  // namespace

TYearMarkIndex::TYearMarkIndex(Dataset& marks) {
  const int stu = marks.FieldByName(QStringLiteral("StuID")).Index();
  const int subj = marks.FieldByName(QStringLiteral("Subject")).Index();
  const int test = marks.FieldByName(QStringLiteral("TestNo")).Index();
  const int mark = marks.FieldByName(QStringLiteral("Mark")).Index();
  const int grade = marks.FieldByName(QStringLiteral("Grade")).Index();
  held_.reserve(marks.RecordCount() / 4);
  QHash<QString, std::array<bool, 6>> seen;
  marks.DisableControls();
  for (marks.First(); !marks.Eof(); marks.Next()) {
    const int n = marks.Fields(test).Value().toInt();
    if (n < 1 || n > 6) continue;
    const auto i = std::size_t(n - 1);
    const QString key = HeldKey(marks.Fields(stu).AsString(), marks.Fields(subj).AsString());
    bool& once = seen[key][i];
    if (once) continue;
    once = true;
    THeldTestMarks& held = held_[key];
    const QVariant v = marks.Fields(mark).Value();
    if (!v.isNull()) held.Marks[i] = v.toDouble();
    held.Grades[i] = marks.Fields(grade).AsString();
  }
  marks.First();
  marks.EnableControls();
}

const THeldTestMarks& TYearMarkIndex::Of(const QString& stuId, const QString& subject) const {
  static const THeldTestMarks none{};
  const auto it = held_.constFind(HeldKey(stuId, subject));
  return it == held_.cend() ? none : *it;
}
