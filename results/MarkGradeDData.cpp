/*
 * Counts, for each student of a class test, how many subjects fell into each of six grades. Build
 * empties both tables, checks the ranges and calls fill, which collects the class tests from the
 * sheet headers and then reads the mark lines of each one sorted by student. A change of student
 * closes one detail row and opens the next. If anything fails on the way both tables are emptied,
 * so master and detail rows do not get out of step.
 */
#include "MarkGradeDData.h"

#include <QSqlQuery>
#include <array>

#include "framework/General.h"
#include "framework/StdSettings.h"
#include "framework/kvMainDm.h"
#include "framework/kvMarkFuc.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "results/AnalysisLookups.h"

TMarkGradeDData::TMarkGradeDData(TdmMain& main)
    : main_(main), grade_(std::make_unique<MemDataset>()), testD_(std::make_unique<MemDataset>()) {
  grade_->Name = QStringLiteral("tblGrade");
  grade_->AddField(QStringLiteral("Standard"), FieldType::String, 1);
  grade_->AddField(QStringLiteral("Class"), FieldType::String, 10);
  grade_->AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  grade_->AddField(QStringLiteral("FormTch"), FieldType::String, 20);
  grade_->AddField(QStringLiteral("TchName"), FieldType::String, 70);
  grade_->AddField(QStringLiteral("TchCName"), FieldType::String, 20);
  grade_->AddField(QStringLiteral("TestNo"), FieldType::Smallint);
  grade_->AddField(QStringLiteral("TestYear"), FieldType::Smallint);
  grade_->SetIndexFieldNames(QStringLiteral("Standard;Class;TestNo"));
  grade_->CreateDataSet();
  testD_->Name = QStringLiteral("tblTestD");
  testD_->AddField(QStringLiteral("Class"), FieldType::String, 10);
  testD_->AddField(QStringLiteral("TestYear"), FieldType::Smallint);
  testD_->AddField(QStringLiteral("TestNo"), FieldType::Smallint);
  testD_->AddField(QStringLiteral("StuID"), FieldType::String, 20);
  testD_->AddField(QStringLiteral("StuName"), FieldType::String, 70);
  testD_->AddField(QStringLiteral("StuCName"), FieldType::String, 20);
  testD_->AddField(QStringLiteral("Sex"), FieldType::String, 1);
  // AGrade to FGrade stand between Sex and SeqNo. The flush in fill lays its values out in this
  // order, as rows are appended by position.
  for (const char* l : {"A", "B", "C", "D", "E", "F"})
    testD_->AddField(QString::fromLatin1(l) + QStringLiteral("Grade"), FieldType::Smallint);
  testD_->AddField(QStringLiteral("SeqNo"), FieldType::Integer);
  testD_->SetIndexFieldNames(QStringLiteral("Class;TestNo;SeqNo"));
  testD_->CreateDataSet();
}

TMarkGradeDData::~TMarkGradeDData() = default;

void TMarkGradeDData::Build(const TMarkGradeDCriteria& c) {
  grade_->EmptyDataSet();
  testD_->EmptyDataSet();
  if (const QString e = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class")); !e.isEmpty()) throw EQuorvelError(e);
  if (const QString e = CodeRangeError(c.FromTest, c.ToTest, QStringLiteral("Test#")); !e.isEmpty()) throw EQuorvelError(e);
  try {
    fill(c);
  } catch (...) {
    grade_->EmptyDataSet();
    testD_->EmptyDataSet();
    throw;
  }
  grade_->First();
  testD_->First();
}

void TMarkGradeDData::fill(const TMarkGradeDCriteria& c) {
  DbConnection& db = *main_.db;
  const QMap<QString, TStandardSettings> standards = TStandardSettings::LoadAll(db);
  const TAnalysisLookups look(db);
  // One class and test, however many subjects it has: the GROUP BY folds eight subject sheets of a
  // class in test 2 into one entry, and so into one master row.
  struct TClassTest {
    QString cls;
    int year, test;
  };
  QList<TClassTest> tests;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT m.Class, m.TestYear, m.TestNo FROM MarkSh m WHERE m.Class >= ? AND "
                                            "m.Class <= ? AND m.TestYear = ? AND m.TestNo >= ? AND m.TestNo <= ? "
                                            "GROUP BY m.Class, m.TestYear, m.TestNo"),
                             {c.FromClass, c.ToClass, c.Year, c.FromTest, c.ToTest});
    while (q.next()) tests.append({q.value(0).toString().trimmed(), q.value(1).toInt(), q.value(2).toInt()});
  }
  for (const TClassTest& t : tests) {
    const QString std = t.cls.left(1);
    const TStandardSettings settings = standards.value(std);
    // These stay null when the class or its form teacher is not found; the master row is added all
    // the same, so that its detail rows have a parent.
    QVariant cdesc, formTch, tchName, tchCName;
    if (const TClassInfo ci = look.Class(t.cls); ci.Found) {
      cdesc = ci.CDesc;
      formTch = ci.FormTch;
      if (const TTeacherName tn = look.Teacher(ci.FormTch); tn.Found) {
        tchName = tn.Name;
        tchCName = tn.CName;
      }
    }
    grade_->AppendRecord({std, t.cls, cdesc, formTch, tchName, tchCName, t.test, t.year});

    // The order by StuID is what lets the loop below recognise a new student by a changed ID;
    // unsorted lines would split a student over several rows. The left join keeps lines whose
    // student is not on file.
    QSqlQuery d = db.Execute(QStringLiteral("SELECT m.StuID, m.ItemNo, m.Subject, m.Mark, m.Grade, s.Name, s.CName, s.Sex "
                                            "FROM MarkShD m LEFT JOIN Student s ON m.StuID=s.Code WHERE m.Class=? AND "
                                            "m.TestYear=? AND m.TestNo=? ORDER BY m.StuID, m.Subject"),
                             {t.cls, t.year, t.test});
    QString stu;
    QVariantList row;
    std::array<int, 6> counts{};
    // Closes the current student. The row holds eight values, SeqNo last at index 7; the six
    // counts make it fourteen, and moving index 7 to the end gives the table's field order. An
    // empty row means no student is open yet, and nothing is added.
    auto flush = [&] {
      if (row.isEmpty()) return;
      for (int n : counts) row << n;
      row << row.takeAt(7);  // SeqNo last
      testD_->AppendRecord(row);
      row.clear();
      counts.fill(0);
    };
    while (d.next()) {
      const QString id = d.value(0).toString();
      // The test for an empty row opens the first student even if the ID is blank and so equals
      // the initial stu.
      if (row.isEmpty() || id != stu) {
        flush();
        stu = id;
        // SeqNo is the ItemNo of the student's first line, the one with the lowest subject code.
        row = {t.cls, t.year, t.test, id, d.value(5), d.value(6),
               d.value(7).toString().trimmed() == u"M" ? QStringLiteral("L") : QStringLiteral("P"), d.value(1)};
      }
      const TStdSubject* ss = settings.FindSubject(d.value(2).toString().trimmed());
      // The row is already open at this point, so a student whose subjects are all left out still
      // appears, with six zeros.
      if (!ss || ss->NoAnlys != 0) continue;
      int n = 0;
      if (ss->SubType == u"M" || ss->SubType == u"T") {
        const QList<TGradeBand>& bands = ss->SubType == u"M" ? settings.Grades : settings.TPGrades;
        // A missing mark goes in as -1, which keeps it apart from a real mark of 0.
        const double mark = d.value(3).isNull() ? -1 : d.value(3).toDouble();
        n = GradeOrdinal(bands, GradeFromTable(bands, mark));
      } else {
        n = GradeOrdinal(settings.Grades, d.value(4).toString());
      }
      // Position 1 raises counts[0], the AGrade field, and position 6 counts[5]. A position
      // outside 1 to 6 has no field and is not counted.
      if (n >= 1 && n <= 6) ++counts[n - 1];
    }
    // No change of ID follows the last student, so that row is closed here, before the next class
    // test starts with its own counts.
    flush();
  }
}
