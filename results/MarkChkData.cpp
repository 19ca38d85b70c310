/*
 * Lists the mark sheets still to be made for one test. Build reads the subjects of the standard
 * with their flag for that test, then looks up the open classes holding each flagged subject and
 * adds a row for every class without a sheet header. The constructor lays out the work table once,
 * and each Build empties and refills that same table. A rejected criterion or a failed query ends
 * in an exception with the table empty.
 */
#include "MarkChkData.h"

#include <QSqlQuery>

#include "framework/General.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

// Build appends its rows by position, so the order of these fields and of the values it passes
// must change together.
TMarkChkData::TMarkChkData(DbConnection* db) : db_(db), master_(std::make_unique<MemDataset>()) {
  master_->Name = QStringLiteral("tblMaster");
  master_->AddField(QStringLiteral("Class"), FieldType::String, 2);
  master_->AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  master_->AddField(QStringLiteral("Subject"), FieldType::String, 10);
  master_->AddField(QStringLiteral("SubjDesc"), FieldType::String, 35);
  master_->AddField(QStringLiteral("SubjCDesc"), FieldType::String, 20);
  master_->AddField(QStringLiteral("SubjTch"), FieldType::String, 20);
  master_->AddField(QStringLiteral("SubjTName"), FieldType::String, 70);
  master_->AddField(QStringLiteral("SubjTCName"), FieldType::String, 20);
  master_->AddField(QStringLiteral("TestYear"), FieldType::Smallint);
  master_->AddField(QStringLiteral("TestNo"), FieldType::String, 1);
  master_->CreateDataSet();
}

TMarkChkData::~TMarkChkData() = default;

QStringList TMarkChkData::Orders() {
  return {QStringLiteral("Class,Subject"), QStringLiteral("Subject,Class"), QStringLiteral("Teacher,Class")};
}

// Parallel to Orders(): entry 2, "Teacher,Class", sorts by SubjTch;Class. An index outside the
// list falls back to the first order.
QString TMarkChkData::OrderFields(int order) {
  static const QStringList fields{QStringLiteral("Class;Subject"), QStringLiteral("Subject;Class"), QStringLiteral("SubjTch;Class")};
  return fields.value(order, fields.first());
}

// The first character of a class code is its standard, so 3A to 3C passes and 3A to 4A gives the
// message.
QString TMarkChkData::StandardError(const TMarkChkCriteria& c) {
  return c.FromClass.left(1) != c.ToClass.left(1) ? QStringLiteral("View only 1 standard at a time!") : QString();
}

bool TMarkChkData::Build(const TMarkChkCriteria& c) {
  // The sort is taken off while rows are added and set again at the end. Emptying comes before the
  // checks, so a rejected criterion leaves no rows of an earlier build.
  master_->SetIndexFieldNames(QString());
  master_->EmptyDataSet();
  if (const QString e = StandardError(c); !e.isEmpty()) throw EQuorvelError(e);
  if (const QString e = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class")); !e.isEmpty()) throw EQuorvelError(e);
  if (const QString e = CodeRangeError(c.FromSubj, c.ToSubj, QStringLiteral("Subject")); !e.isEmpty()) throw EQuorvelError(e);
  if (const QString e = CodeRangeError(c.FromTest, c.ToTest, QStringLiteral("Test#")); !e.isEmpty()) throw EQuorvelError(e);
  // FromTest indexes kTestColumns below, so it has to be 1 to 6 here.
  if (c.FromTest < 1 || c.FromTest > 6) throw EQuorvelError(QStringLiteral("Invalid Range For Test#"));
  if (!db_ || !db_->Connected()) throw EQuorvelError(QStringLiteral("No school database is open !"));
  DbConnection& db = *db_;

  // The standard's flag of the chosen test, from the fixed columns TestNo1..TestNo6.
  static const char* const kTestColumns[] = {"TestNo1", "TestNo2", "TestNo3", "TestNo4", "TestNo5", "TestNo6"};
  // A column name cannot be bound as a parameter, so it is picked from the fixed list: test 3
  // takes index 2, TestNo3.
  const QString column = QString::fromLatin1(kTestColumns[c.FromTest - 1]);
  const QString standard = c.FromClass.left(1);
  struct TSubject {
    QString code;
    int flag;
    QVariant desc, cdesc;
  };
  QList<TSubject> subjects;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT d.Subject, d.") + column +
                                 QStringLiteral(", s.Description, s.CDesc FROM StdSubj d, Subject s WHERE d.Subject = s.Code AND "
                                                "d.Standard BETWEEN ? AND ? AND d.Subject BETWEEN ? AND ? "
                                                "ORDER BY d.Standard, d.Subject"),
                             {standard, standard, c.FromSubj, c.ToSubj});
    while (q.next()) subjects.append({q.value(0).toString().trimmed(), q.value(1).toInt(), q.value(2), q.value(3)});
  }
  // Subjects are counted here whatever their flag. A range whose subjects are all untested in this
  // test therefore returns true with an empty table.
  if (subjects.isEmpty()) return false;

  try {
    for (const TSubject& subj : subjects) {
      if (subj.flag != 1) continue;
      // A class without a teacher on file stays in the list with empty names, thanks to the left
      // join. A null Closed counts as open.
      QSqlQuery classes = db.Execute(QStringLiteral("SELECT c.Code, m.CDesc, c.SubjTch, t.Name, t.CName "
                                                    "FROM ClassD c JOIN Class m ON m.Code = c.Code "
                                                    "LEFT JOIN Teacher t ON c.SubjTch = t.Code "
                                                    "WHERE c.Code BETWEEN ? AND ? AND c.Subject = ? AND COALESCE(m.Closed, 0) = 0 ORDER BY c.Code"),
                                     {c.FromClass, c.ToClass, subj.code});
      while (classes.next()) {
        const QString cls = classes.value(0).toString().trimmed();
        const bool done = db.Scalar(QStringLiteral("SELECT COUNT(*) FROM MarkSh WHERE Class = ? AND Subject = ? AND TestYear = ? "
                                                   "AND TestNo = ?"),
                                    {cls, subj.code, c.Year, c.FromTest})
                              .toInt() > 0;
        if (done) continue;
        master_->AppendRecord({cls, classes.value(1), subj.code, subj.desc, subj.cdesc, classes.value(2), classes.value(3),
                               classes.value(4), c.Year, QString::number(c.FromTest)});
      }
    }
  } catch (...) {
    // A list cut off halfway would read as if the remaining sheets were present, so the rows are
    // dropped before the error goes on.
    master_->EmptyDataSet();
    throw;
  }
  master_->SetIndexFieldNames(OrderFields(c.Order));
  master_->First();
  return true;
}
