/*
 * Turns each mark sheet in the ranges into one row of grade, pass and fail counts with
 * percentages. Build checks the criteria, lets fill add the rows and then sorts them. For each
 * sheet fill gathers the particulars and counts in a map keyed by field name, and writes it out in
 * the table's own field order at the end. A standard without result settings ends the run early
 * and is kept in stopped_ for StoppedMessage, while the rows made before it remain.
 */
#include "MarkGradeData.h"

#include <QSqlQuery>
#include <QVariantMap>

#include "framework/General.h"
#include "framework/StdSettings.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "results/AnalysisLookups.h"
#include "results/GradeCountRow.h"
#include "results/GradeWalk.h"

namespace {

// A field not yet in the map reads as 0, so counters need no setting up: the first hit stores 1,
// the second 2. A counter that is never hit stays absent and reaches the table as null.
void Add(QVariantMap& row, const QString& field, double by = 1) { row[field] = row.value(field).toDouble() + by; }

}  // namespace

TMarkGradeData::TMarkGradeData(TdmMain& main) : main_(main), grade_(std::make_unique<MemDataset>()) {
  grade_->Name = QStringLiteral("tblGrade");
  TGradeCountRow::DefineFields(*grade_);
  grade_->AddField(QStringLiteral("TotalMark"), FieldType::Float);
  grade_->CreateDataSet();
}

TMarkGradeData::~TMarkGradeData() = default;

QStringList TMarkGradeData::Orders() {
  return {QStringLiteral("Std,Subject,Class,Test#"), QStringLiteral("Std,Test#,Class,Subject"),
          QStringLiteral("Std,Class,Subject,Test#"), QStringLiteral("Std,Test#,Subject,Class"),
          QStringLiteral("SubjTch,Class,Subject,Test#")};
}

// Parallel to Orders(), with the first entry for an index outside the list. Subject follows
// SubjOrd in each order because several subjects can share one SubjOrd, such as the 99 given in
// fill, and would otherwise mix.
QString TMarkGradeData::OrderFields(int order) {
  static const QStringList fields = {
      QStringLiteral("Standard;SubjOrd;Subject;ClassOrd;TestNo"), QStringLiteral("Standard;TestNo;ClassOrd;SubjOrd;Subject"),
      QStringLiteral("Standard;ClassOrd;SubjOrd;Subject;TestNo"), QStringLiteral("Standard;TestNo;SubjOrd;Subject;ClassOrd"),
      QStringLiteral("SubjTch;ClassOrd;SubjOrd;Subject;TestNo")};
  return fields.value(order, fields.first());
}

QString TMarkGradeData::StoppedMessage() const {
  if (stopped_.isEmpty()) return {};
  return QStringLiteral("Standard ") + stopped_ +
         QStringLiteral(" has no result settings: its mark sheets and those after them are not analysed !");
}

void TMarkGradeData::Build(const TMarkGradeCriteria& c) {
  grade_->SetIndexFieldNames(QString());
  grade_->EmptyDataSet();
  // Cleared for each build, so that the message of an earlier run does not outlive it.
  stopped_.clear();
  // With MultiSel the picked list replaces the subject range, so the range is not checked; an
  // empty list is refused below instead.
  if (!c.MultiSel)
    if (const QString e = CodeRangeError(c.FromSubj, c.ToSubj, QStringLiteral("Subject")); !e.isEmpty()) throw EQuorvelError(e);
  if (const QString e = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class")); !e.isEmpty()) throw EQuorvelError(e);
  if (const QString e = CodeRangeError(c.FromTest, c.ToTest, QStringLiteral("Test#")); !e.isEmpty()) throw EQuorvelError(e);
  if (c.MultiSel && c.Subjects.isEmpty()) throw EQuorvelError(QStringLiteral("No Record to print !!!"));
  try {
    fill(c);
  } catch (...) {
    grade_->EmptyDataSet();
    throw;
  }
  // A run stopped early also gets here, and its rows are sorted and shown like those of a full
  // one.
  grade_->SetIndexFieldNames(OrderFields(c.Order));
  grade_->First();
}

void TMarkGradeData::fill(const TMarkGradeCriteria& c) {
  DbConnection& db = *main_.db;
  const QMap<QString, TStandardSettings> standards = TStandardSettings::LoadAll(db);
  const TGradeWalk walk(standards);
  const TAnalysisLookups look(db);

  QString sql = QStringLiteral(
      "SELECT m.Class, m.Subject, m.TestYear, m.TestNo FROM MarkSh m, Subject s WHERE m.Subject=s.Code AND "
      "m.Class >= ? AND m.Class <= ? AND ");
  // The parameters are bound by position and must be added in the order in which their question
  // marks enter the SQL text.
  QVariantList params{c.FromClass, c.ToClass};
  if (c.MultiSel) {
    // The picked codes travel as one comma-separated parameter. The commas around both sides make
    // only whole codes match: in ",AB,CD," the code AB is found as ",AB,", while A, searched as
    // ",A,", is not.
    sql += QStringLiteral("POSITION(',' || TRIM(m.Subject) || ',' IN CAST(? AS VARCHAR(8000))) > 0 AND ");
    params << u',' + c.Subjects.join(u',') + u',';
  } else {
    sql += QStringLiteral("m.Subject >= ? AND m.Subject <= ? AND ");
    params << c.FromSubj << c.ToSubj;
  }
  // Sorting by class keeps the sheets of a standard together, as the standard is the first
  // character of the class. This decides which sheets come after a stop.
  sql += QStringLiteral("m.TestYear = ? AND m.TestNo >= ? AND m.TestNo <= ? ORDER BY m.Class, m.Subject, m.TestYear, m.TestNo");
  params << c.Year << c.FromTest << c.ToTest;

  struct TSheet {
    QString cls, subject;
    int year, test;
  };
  QList<TSheet> sheets;
  {
    QSqlQuery q = db.Execute(sql, params);
    while (q.next())
      sheets.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toInt(), q.value(3).toInt()});
  }

  for (const TSheet& sh : sheets) {
    const QString std = sh.cls.left(1);
    const TStandardSettings settings = standards.value(std);
    // Ends the whole run, not just this standard. With sheets of 1A, 2A and 3A and no settings for
    // standard 2, the row of 1A stays and neither 2A nor 3A is analysed.
    if (!settings.HasResultDef) {
      stopped_ = std;
      break;
    }
    const TStdSubject* ss = settings.FindSubject(sh.subject);
    if (!ss || ss->NoAnlys != 0) continue;

    QVariantMap row;
    row[QStringLiteral("Standard")] = std;
    row[QStringLiteral("Class")] = sh.cls;
    row[QStringLiteral("Subject")] = sh.subject;
    const TSubjectInfo subj = look.Subject(sh.subject);
    row[QStringLiteral("SubjDesc")] = subj.Description;
    row[QStringLiteral("SubjCDesc")] = subj.CDesc;
    // A subject without a positive order number gets 99, which puts it behind those with lower
    // numbers.
    row[QStringLiteral("SubjOrd")] = subj.OrdSeq > 0 ? subj.OrdSeq : 99;
    row[QStringLiteral("TestYear")] = sh.year;
    row[QStringLiteral("TestNo")] = sh.test;
    for (const TTestSetting& t : settings.Tests)
      if (t.TestNo == sh.test) row[QStringLiteral("TestDesc")] = t.TDesc;
    {
      // The class size comes from the student file, not from the sheet, so TotStu can differ from
      // Total, which counts graded lines.
      QSqlQuery q = db.Execute(QStringLiteral("SELECT Count(*) FROM Student WHERE QDate IS NULL AND GYear=0 AND Class=?"), {sh.cls});
      row[QStringLiteral("TotStu")] = q.next() ? q.value(0).toInt() : 0;
    }
    if (const TClassInfo ci = look.Class(sh.cls); ci.Found) {
      row[QStringLiteral("ClassOrd")] = ci.ClassPos;
      row[QStringLiteral("CDesc")] = ci.CDesc;
      row[QStringLiteral("FormTch")] = ci.FormTch;
      if (const TTeacherName t = look.Teacher(ci.FormTch); t.Found) {
        row[QStringLiteral("TchName")] = t.Name;
        row[QStringLiteral("TchCName")] = t.CName;
      }
    }
    if (look.HasSubjectTeacherRow(sh.cls, sh.subject)) {
      const QVariant tch = look.SubjectTeacher(sh.cls, sh.subject);
      row[QStringLiteral("SubjTch")] = tch;
      if (const TTeacherName t = look.Teacher(tch); t.Found) {
        row[QStringLiteral("SubjTName")] = t.Name;
        row[QStringLiteral("SubjTCName")] = t.CName;
      }
    }

    // QDate is also null when the left join finds no student, so lines of students not on file are
    // kept along with those who have not quit.
    QSqlQuery d = db.Execute(QStringLiteral("SELECT m.Mark, m.Grade, s.Sex FROM MarkShD m LEFT JOIN Student s ON m.StuID=s.Code "
                                            "WHERE m.Class=? AND m.Subject=? AND m.TestYear=? AND m.TestNo=? AND s.QDate IS NULL "
                                            "ORDER BY m.ItemNo"),
                             {sh.cls, sh.subject, sh.year, sh.test});
    while (d.next()) {
      // -1 stands for a missing mark, so that it is not taken for a mark of 0.
      const double mark = d.value(0).isNull() ? -1 : d.value(0).toDouble();
      int band = 0;
      if (ss->SubType == u"M") band = walk.MarkBand(std, mark);
      else if (ss->SubType == u"T") band = mark <= -1 ? 0 : TGradeWalk::TPBand(mark);
      else if (ss->SubType == u"G") band = TGradeWalk::LetterBand(d.value(1).toString().remove(u' '));
      // A line without a band counts nowhere, not even in Total, so the percentages rest on graded
      // lines only. A subject type other than M, T or G also ends here.
      if (band == 0) continue;
      const QString letter = TGradeWalk::Letter(band);
      const QString sex = d.value(2).toString().trimmed();
      // Lines with no usable sex count in the overall fields alone, so the figures for M and F may
      // add up to less than the total.
      const bool bySex = sex == u"M" || sex == u"F";
      const QString result = settings.Passes(ss->SubType, mark, letter) ? QStringLiteral("Pass") : QStringLiteral("Fail");
      Add(row, letter + QStringLiteral("Grade"));
      Add(row, result);
      Add(row, QStringLiteral("Total"));
      if (bySex) {
        // Builds names such as AGradeM. They must match the table's field names, since a key the
        // table does not have is not written out.
        Add(row, letter + QStringLiteral("Grade") + sex);
        Add(row, result + sex);
        Add(row, QStringLiteral("Total") + sex);
      }
      // Keeps the -1 of a missing mark from lowering the sum.
      if (mark > 0) Add(row, QStringLiteral("TotalMark"), mark);
    }
    // Avoids dividing by zero: a sheet with no graded line still gets its row, with the
    // percentages null. With 30 graded lines, 6 of them A and 24 passed, APcnt is 20 and PassPcnt
    // 80.
    if (const double total = row.value(QStringLiteral("Total")).toDouble(); total > 0) {
      for (const char* letter : {"A", "B", "C", "D", "E", "F"})
        row[QString::fromLatin1(letter) + QStringLiteral("Pcnt")] = row.value(QString::fromLatin1(letter) + QStringLiteral("Grade")).toDouble() / total * 100;
      row[QStringLiteral("PassPcnt")] = row.value(QStringLiteral("Pass")).toDouble() / total * 100;
      row[QStringLiteral("FailPcnt")] = row.value(QStringLiteral("Fail")).toDouble() / total * 100;
    }
    QVariantList values;
    // Reading the map by the table's field list gives the order AppendRecord needs and fills
    // fields that were not set with null.
    for (const QString& f : grade_->FieldNames()) values << row.value(f);
    grade_->AppendRecord(values);
  }
}
