/*
 * Gathers a year's marks into two in-memory tables, one for class and subject pairs and one for
 * their students. Build empties both tables, checks the ranges and calls fill, which reads the
 * pairs first and then runs one query of mark lines for each pair it keeps. The lines arrive
 * sorted by student, so one student's results collect in a pending row until the next student
 * begins. Afterwards both tables stand on their first record, or are empty when a check or a read
 * has thrown.
 */
#include "MarkTestData.h"

#include <QSqlQuery>

#include "framework/General.h"
#include "framework/ResultCalc.h"
#include "framework/StdSettings.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "results/AnalysisLookups.h"

TMarkTestData::TMarkTestData(TdmMain& main)
    : main_(main), test_(std::make_unique<MemDataset>()), testD_(std::make_unique<MemDataset>()) {
  test_->Name = QStringLiteral("tblTest");
  test_->AddField(QStringLiteral("Standard"), FieldType::String, 1);
  test_->AddField(QStringLiteral("Class"), FieldType::String, 10);
  test_->AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  test_->AddField(QStringLiteral("FormTch"), FieldType::String, 20);
  test_->AddField(QStringLiteral("TchName"), FieldType::String, 70);
  test_->AddField(QStringLiteral("TchCName"), FieldType::String, 20);
  test_->AddField(QStringLiteral("Subject"), FieldType::String, 6);
  test_->AddField(QStringLiteral("SubjDesc"), FieldType::String, 35);
  test_->AddField(QStringLiteral("SubjCDesc"), FieldType::String, 20);
  test_->AddField(QStringLiteral("SubjTch"), FieldType::String, 20);
  test_->AddField(QStringLiteral("SubjTName"), FieldType::String, 70);
  test_->AddField(QStringLiteral("SubjTCName"), FieldType::String, 20);
  test_->AddField(QStringLiteral("TestYear"), FieldType::Smallint);
  test_->SetIndexFieldNames(QStringLiteral("Standard;Class;Subject"));
  test_->CreateDataSet();
  testD_->Name = QStringLiteral("tblTestD");
  testD_->AddField(QStringLiteral("Class"), FieldType::String, 10);
  testD_->AddField(QStringLiteral("Subject"), FieldType::String, 6);
  testD_->AddField(QStringLiteral("TestYear"), FieldType::Smallint);
  testD_->AddField(QStringLiteral("StuID"), FieldType::String, 20);
  testD_->AddField(QStringLiteral("StuName"), FieldType::String, 70);
  testD_->AddField(QStringLiteral("StuCName"), FieldType::String, 20);
  testD_->AddField(QStringLiteral("Sex"), FieldType::String, 1);
  for (int n = 1; n <= 6; ++n) testD_->AddField(QStringLiteral("Test%1").arg(n), FieldType::String, 10);
  testD_->AddField(QStringLiteral("SeqNo"), FieldType::Integer);
  // SeqNo takes the ItemNo of a student's first mark line, so the rows follow the sheet's item
  // order although the query delivers them by StuID.
  testD_->SetIndexFieldNames(QStringLiteral("Class;Subject;SeqNo"));
  testD_->CreateDataSet();
}

TMarkTestData::~TMarkTestData() = default;

void TMarkTestData::Build(const TMarkTestCriteria& c) {
  // Emptied before the checks, so a refused range leaves no rows of an earlier run behind.
  test_->EmptyDataSet();
  testD_->EmptyDataSet();
  if (const QString e = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class")); !e.isEmpty()) throw EQuorvelError(e);
  if (const QString e = CodeRangeError(c.FromSubj, c.ToSubj, QStringLiteral("Subject")); !e.isEmpty()) throw EQuorvelError(e);
  if (const QString e = CodeRangeError(c.FromTest, c.ToTest, QStringLiteral("Test#")); !e.isEmpty()) throw EQuorvelError(e);
  try {
    fill(c);
  } catch (...) {
    // A failure halfway would leave masters without their students, so both tables are cleared
    // before the error goes on to the caller.
    test_->EmptyDataSet();
    testD_->EmptyDataSet();
    throw;
  }
  test_->First();
  testD_->First();
}

void TMarkTestData::fill(const TMarkTestCriteria& c) {
  DbConnection& db = *main_.db;
  const QMap<QString, TStandardSettings> standards = TStandardSettings::LoadAll(db);
  const TAnalysisLookups look(db);
  struct TSubjectYear {
    QString cls, subject;
    int year;
    QVariant desc, cdesc;
  };
  QList<TSubjectYear> rows;
  {
    // The grouping folds several sheets of one class, subject and year into one row; the join
    // drops a sheet whose subject has no Subject record.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT m.Class, m.Subject, m.TestYear, s.Description, s.CDesc FROM MarkSh m, "
                                            "Subject s WHERE m.Subject=s.Code AND m.Class >= ? AND m.Class <= ? AND "
                                            "m.Subject >= ? AND m.Subject <= ? AND m.TestYear = ? "
                                            "GROUP BY m.Class, m.Subject, m.TestYear, s.Description, s.CDesc"),
                             {c.FromClass, c.ToClass, c.FromSubj, c.ToSubj, c.Year});
    while (q.next())
      rows.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toInt(), q.value(3), q.value(4)});
  }
  for (const TSubjectYear& r : rows) {
    // The first character of the class code is the standard: "4B" gives "4".
    const QString std = r.cls.left(1);
    const TStandardSettings settings = standards.value(std);
    const TStdSubject* ss = settings.FindSubject(r.subject);
    if (!ss || ss->NoAnlys != 0) continue;
    // These stay null when a lookup finds nothing, so the master row is still written, with
    // blanks.
    QVariant cdesc, formTch, tchName, tchCName, subjTch, subjTName, subjTCName;
    if (const TClassInfo ci = look.Class(r.cls); ci.Found) {
      cdesc = ci.CDesc;
      formTch = ci.FormTch;
      if (const TTeacherName tn = look.Teacher(ci.FormTch); tn.Found) {
        tchName = tn.Name;
        tchCName = tn.CName;
      }
    }
    if (look.HasSubjectTeacherRow(r.cls, r.subject)) {
      subjTch = look.SubjectTeacher(r.cls, r.subject);
      if (const TTeacherName tn = look.Teacher(subjTch); tn.Found) {
        subjTName = tn.Name;
        subjTCName = tn.CName;
      }
    }
    test_->AppendRecord({std, r.cls, cdesc, formTch, tchName, tchCName, r.subject, r.desc, r.cdesc, subjTch, subjTName,
                         subjTCName, r.year});

    const bool byMark = ss->SubType == u"M" || ss->SubType == u"T";
    // The left join keeps the marks of a student without a Student record, with empty names. The
    // order by StuID is what lets the loop below build one row per student.
    QSqlQuery d = db.Execute(QStringLiteral("SELECT m.StuID, m.ItemNo, m.TestNo, m.Mark, m.Grade, s.Name, s.CName, s.Sex "
                                            "FROM MarkShD m LEFT JOIN Student s ON m.StuID=s.Code WHERE m.Class=? AND "
                                            "m.Subject=? AND m.TestYear=? ORDER BY m.StuID, m.TestNo"),
                             {r.cls, r.subject, r.year});
    QString stu;
    QVariantList head;
    QVariantList tests(6);
    // Head holds the seven leading columns and, at index 7, the sequence number. The six tests go
    // between them, giving 7 + 6 + 1 = 14 values in the field order of tblTestD.
    auto flush = [&] {
      if (head.isEmpty()) return;
      QVariantList row = head.mid(0, 7);
      row << tests << head.at(7);
      testD_->AppendRecord(row);
      head.clear();
      tests = QVariantList(6);
    };
    while (d.next()) {
      const QString id = d.value(0).toString();
      if (head.isEmpty() || id != stu) {
        flush();
        stu = id;
        head = {r.cls, r.subject, r.year, id, d.value(5), d.value(6),
                d.value(7).toString().trimmed() == u"M" ? QStringLiteral("L") : QStringLiteral("P"), d.value(1)};
      }
      const int testNo = d.value(2).toInt();
      // Guards the index into the six tests. A line with test 7 still opens its student's row but
      // fills no column.
      if (testNo < 1 || testNo > 6) continue;
      if (byMark)
        tests[testNo - 1] = d.value(3).isNull() ? QString() : RoundResultMark(d.value(3).toDouble()).ToString();
      else
        tests[testNo - 1] = d.value(4).toString();
    }
    // The last student has no following line to trigger the append.
    flush();
  }
}
