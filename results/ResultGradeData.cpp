/*
 * Counts exam grades for one semester or the whole year from the year's mark sheets into in-memory
 * report tables. Two builders share the queries and PeriodGrade: one makes a row per class and
 * subject with grade, pass and fail figures, the other a row per class plus a row per student with
 * that student's grade counts. Each Build empties its tables, checks the code ranges, fills class
 * by class and only then sets the sort order. A failure while filling empties the tables again
 * before the exception goes on.
 */
#include "ResultGradeData.h"

#include <QSqlQuery>
#include <QVariantMap>

#include "framework/General.h"
#include "framework/ResultCalc.h"
#include "framework/StdSettings.h"
#include "framework/YearMarks.h"
#include "framework/kvMarkFuc.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "results/AnalysisLookups.h"

namespace {

// Position i names the columns, such as AGrade for 0, and takes the count of grade ordinal i + 1,
// so the order here has to match the ordinals.
const QString kLetters = QStringLiteral("ABCDEF");

// Turns a null or unconnected database into an exception, so the callers can use the reference
// without testing it.
DbConnection& Open(DbConnection* db) {
  if (!db || !db->Connected()) throw EQuorvelError(QStringLiteral("No school database is open !"));
  return *db;
}

struct TClassRow {
  QString Code;
  QVariant CDesc, ClassPos, FormTch, TchName, TchCName;
};

// The open classes of the range, by standard and position, with the class teacher's names.
QList<TClassRow> OpenClasses(DbConnection& db, const QString& from, const QString& to) {
  // The LEFT JOIN keeps a class whose form teacher is unset or unknown, with null names; COALESCE
  // makes a class with a null Closed count as open.
  QSqlQuery q = db.Execute(QStringLiteral("SELECT c.Code, c.CDesc, c.ClassPos, c.FormTch, t.Name, t.CName "
                                          "FROM Class c LEFT JOIN Teacher t ON c.FormTch = t.Code "
                                          "WHERE c.Code >= ? AND c.Code <= ? AND COALESCE(c.Closed, 0) = 0 ORDER BY c.ClassStd, c.ClassPos"),
                           {from, to});
  QList<TClassRow> out;
  while (q.next()) out.append({q.value(0).toString().trimmed(), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});
  return out;
}

struct TSubjectRow {
  QString Subject, SubType;
  QVariant Description, CDesc;
};

// The analysed subjects of a standard: those of the range, or of the pick (one placeholder each),
// or all of them.
QList<TSubjectRow> StandardSubjects(DbConnection& db, const QString& standard, const TResultGradeCriteria* c) {
  // A null criteria pointer gives every analysed subject of the standard. A row is lost if its
  // code is not in Subject, because the two tables are joined by equality.
  QString sql = QStringLiteral("SELECT s.Subject, s.SubType, j.Description, j.CDesc FROM StdSubj s, Subject j "
                               "WHERE s.Subject = j.Code AND s.Standard = ? AND s.NoAnlys = 0");
  // The values must follow the order of the placeholders: the standard first, then the picked
  // codes or the two range ends. Picking BM and MA01 for standard 3 gives IN (?,?) with 3, BM,
  // MA01.
  QVariantList params{standard};
  if (c && c->MultiSel) {
    QStringList marks;
    for (const QString& s : c->Subjects) {
      if (s.size() > 6) continue;  // longer than any subject code: matches none
      marks << QStringLiteral("?");
      params << s;
    }
    // With no usable code left the SQL would contain an empty IN (), so the answer is given
    // without a query.
    if (marks.isEmpty()) return {};
    sql += QStringLiteral(" AND s.Subject IN (") + marks.join(u',') + u')';
  } else if (c) {
    sql += QStringLiteral(" AND s.Subject >= ? AND s.Subject <= ?");
    params << c->FromSubj << c->ToSubj;
  }
  sql += QStringLiteral(" ORDER BY s.Subject");
  QSqlQuery q = db.Execute(sql, params);
  QList<TSubjectRow> out;
  while (q.next()) out.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2), q.value(3)});
  return out;
}

struct TStudentRow {
  QString Code;
  QVariant Name, CName, SeqNo;
  QString Sex;
};

// QDate IS NULL restricts the list to students without that date. The query returns Sex before
// SeqNo while the struct holds them the other way round, hence values 4 and 3 swapped when the row
// is built.
QList<TStudentRow> CurrentStudents(DbConnection& db, const QString& cls) {
  QSqlQuery q = db.Execute(
      QStringLiteral("SELECT Code, Name, CName, Sex, SeqNo FROM Student WHERE Class = ? AND QDate IS NULL ORDER BY Class, SeqNo"),
      {cls});
  QList<TStudentRow> out;
  while (q.next()) out.append({q.value(0).toString().trimmed(), q.value(1), q.value(2), q.value(4), q.value(3).toString().trimmed()});
  return out;
}

// The order of the field list becomes the column order, which matters because rows are appended by
// position. The fields have to be added before CreateDataSet; numeric ones are given size 0.
std::unique_ptr<MemDataset> MakeTable(const QString& name, const QList<std::tuple<const char*, FieldType, int>>& fields) {
  auto t = std::make_unique<MemDataset>();
  t->Name = name;
  for (const auto& [field, type, size] : fields) t->AddField(QString::fromLatin1(field), type, size);
  t->CreateDataSet();
  return t;
}

// Puts values held by name into the table's column order. A column without an entry gets an
// invalid QVariant, and an entry whose name is no column is silently dropped, so the names must
// match exactly.
QVariantList RowValues(const MemDataset& table, const QVariantMap& row) {
  QVariantList out;
  for (const QString& f : table.FieldNames()) out << row.value(f);
  return out;
}

}  // namespace

// Gives one student's grade in a subject, its place in the grade table and whether it passes.
// Period counts from 0: semester 1, semester 2, year. An ordinal of 0 or less tells the callers to
// leave the student out of the counts.
TPeriodGrade PeriodGrade(const TStandardSettings& settings, const TYearMarkIndex& marks, const QString& stuId,
                         const QString& subject, const QString& subType, int classSubjectPercent, int period) {
  QString grade = QStringLiteral("z");  // no grade table holds it: not counted
  const THeldTestMarks& held = marks.Of(stuId, subject);
  bool pass = false;
  if (subType == u"M") {
    double avg = CalcPeriodAverage(settings, subject, held.Marks, period, settings.TestPercents());
    const double w = classSubjectPercent != 0 ? classSubjectPercent / 100.0 : 0;
    // A negative average means there is no mark, so the grade stays z; attendance (HADIR) is kept
    // out the same way even when it has marks.
    if (avg >= 0 && subject != u"HADIR") {
      grade = GradeFromTable(settings.Grades, avg);
      // The pass is judged on the rounded average before any class weighting, while the grade
      // lookup above takes the unrounded one.
      pass = settings.Passes(subType, RoundResultMark(avg).ToDouble(), grade);
      if (w > 0) avg *= w;
      if (w > 100) grade = GradeFromTable(settings.Grades, avg);
    }
  } else if (subType == u"T") {
    // A TP subject's period level is graded as the cards and sheets grade it (its TP bands) and
    // counted in the column of that grade.
    const double level = CalcPeriodAverage(settings, subject, held.Marks, period, settings.TestPercents());
    if (level >= 0) {
      grade = FormatMarkAndGrade(settings, level, subType).StoredGrade();
      pass = settings.Passes(subType, RoundResultMark(level).ToDouble(), grade);
      // Returns here because the ordinal comes from TPGrades; the return at the end would look the
      // grade up in the ordinary table.
      return {grade, GradeOrdinal(settings.TPGrades, grade), pass};
    }
    return {grade, 0, false};
  } else {
    // Other subject types have no average: the grade comes from the grades held for the tests.
    // Passes is therefore asked as type G with mark 0, whatever the subject's own type is.
    grade = LatestTestGrade(settings, held.Grades, period);
    pass = settings.Passes(QStringLiteral("G"), 0, grade);
  }
  return {grade, GradeOrdinal(settings.Grades, grade), pass};
}

// ---- per class and subject

TResultGradeData::TResultGradeData(DbConnection* db) : db_(db) {
  using F = FieldType;
  // fill writes these columns by name, including those composed from a letter plus Grade or Pcnt,
  // so renaming one here means changing it there too.
  grade_ = MakeTable(QStringLiteral("tblGrade"),
                     {{"Standard", F::String, 1},   {"Class", F::String, 10},     {"CDesc", F::String, 50},
                      {"FormTch", F::String, 20},   {"TchName", F::String, 70},   {"TchCName", F::String, 20},
                      {"AGrade", F::Smallint, 0},   {"BGrade", F::Smallint, 0},   {"CGrade", F::Smallint, 0},
                      {"DGrade", F::Smallint, 0},   {"EGrade", F::Smallint, 0},   {"FGrade", F::Smallint, 0},
                      {"Total", F::Smallint, 0},    {"APcnt", F::Float, 0},       {"BPcnt", F::Float, 0},
                      {"CPcnt", F::Float, 0},       {"DPcnt", F::Float, 0},       {"EPcnt", F::Float, 0},
                      {"FPcnt", F::Float, 0},       {"Pass", F::Smallint, 0},     {"Fail", F::Smallint, 0},
                      {"PassPcnt", F::Float, 0},    {"FailPcnt", F::Float, 0},    {"Subject", F::String, 6},
                      {"SubjDesc", F::String, 35},  {"SubjCDesc", F::String, 20}, {"SubjTch", F::String, 20},
                      {"SubjTName", F::String, 70}, {"SubjTCName", F::String, 20}, {"SmesNo", F::Smallint, 0},
                      {"TestYear", F::Smallint, 0}, {"SubjOrd", F::Smallint, 0},  {"ClassOrd", F::Smallint, 0}});
}

TResultGradeData::~TResultGradeData() = default;

// The position in this list is the order number OrderFields takes, so both must change together.
QStringList TResultGradeData::Orders() {
  return {QStringLiteral("Std,Smester#,Class,Subject"), QStringLiteral("Std,Smester#,Subject,Class")};
}

// Any number other than 1 sorts by class first. Subject follows SubjOrd to settle ties, since
// subjects without an order of their own share the value 99.
QString TResultGradeData::OrderFields(int order) {
  return order == 1 ? QStringLiteral("Standard;SmesNo;SubjOrd;Subject;ClassOrd") : QStringLiteral("Standard;SmesNo;ClassOrd;SubjOrd;Subject");
}

// The position in this list is the Period of the criteria; the tables store it plus one in SmesNo,
// so Yearly appears as 3.
QStringList TResultGradeData::Periods() {
  return {QStringLiteral("Semester 1"), QStringLiteral("Semester 2"), QStringLiteral("Yearly")};
}

// Returns false when the range holds no open class. True does not promise rows: an empty pick, or
// standards without result settings, leave the table empty.
bool TResultGradeData::Build(const TResultGradeCriteria& c) {
  // The index is dropped first so that the rows are appended unsorted and ordered once, after
  // filling.
  grade_->SetIndexFieldNames(QString());
  grade_->EmptyDataSet();
  // A pick ignores the subject range, so the range is checked only when it will be used.
  if (!c.MultiSel)
    if (const QString e = CodeRangeError(c.FromSubj, c.ToSubj, QStringLiteral("Subject")); !e.isEmpty()) throw EQuorvelError(e);
  if (const QString e = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class")); !e.isEmpty()) throw EQuorvelError(e);
  DbConnection& db = Open(db_);
  if (OpenClasses(db, c.FromClass, c.ToClass).isEmpty()) return false;
  try {
    fill(c, db);
  } catch (...) {
    grade_->EmptyDataSet();
    throw;
  }
  grade_->SetIndexFieldNames(OrderFields(c.Order));
  grade_->First();
  return true;
}

void TResultGradeData::fill(const TResultGradeCriteria& c, DbConnection& db) {
  if (c.MultiSel && c.Subjects.isEmpty()) return;  // an empty pick prints an empty report
  MemDataset marks;
  // The first character of a class code is its standard, and marks are loaded for whole standards:
  // classes 3B to 4A load 31 to 4Z.
  LoadYearMarksOfClasses(marks, db, c.Year, c.FromClass.left(1) + u'1', c.ToClass.left(1) + u'Z');
  const TYearMarkIndex index(marks);
  const QMap<QString, TStandardSettings> standards = TStandardSettings::LoadAll(db);
  const TAnalysisLookups look(db);
  // Classes of one standard share its subject list, so it is queried once per standard.
  QHash<QString, QList<TSubjectRow>> subjectsOf;
  for (const TClassRow& cls : OpenClasses(db, c.FromClass, c.ToClass)) {
    const QString standard = cls.Code.left(1);
    const TStandardSettings settings = standards.value(standard);
    // A standard absent from the map yields a default-constructed value, so the flag is tested
    // before the settings are used; a class without them gets no rows.
    if (!settings.HasResultDef) continue;
    if (!subjectsOf.contains(standard)) subjectsOf.insert(standard, StandardSubjects(db, standard, &c));
    const QList<TStudentRow> students = CurrentStudents(db, cls.Code);
    for (const TSubjectRow& subj : subjectsOf.value(standard)) {
      QVariantMap row;
      row[QStringLiteral("Standard")] = standard;
      row[QStringLiteral("Class")] = cls.Code;
      row[QStringLiteral("CDesc")] = cls.CDesc;
      row[QStringLiteral("ClassOrd")] = cls.ClassPos;
      row[QStringLiteral("FormTch")] = cls.FormTch;
      row[QStringLiteral("TchName")] = cls.TchName;
      row[QStringLiteral("TchCName")] = cls.TchCName;
      row[QStringLiteral("Subject")] = subj.Subject;
      row[QStringLiteral("SubjDesc")] = subj.Description;
      row[QStringLiteral("SubjCDesc")] = subj.CDesc;
      const int ordSeq = look.Subject(subj.Subject).OrdSeq;
      // Subjects without a positive order number get 99 and so sort behind those with lower
      // numbers.
      row[QStringLiteral("SubjOrd")] = ordSeq > 0 ? ordSeq : 99;
      row[QStringLiteral("TestYear")] = c.Year;
      row[QStringLiteral("SmesNo")] = c.Period + 1;
      if (look.HasSubjectTeacherRow(cls.Code, subj.Subject)) {
        const QVariant tch = look.SubjectTeacher(cls.Code, subj.Subject);
        row[QStringLiteral("SubjTch")] = tch;
        if (const TTeacherName t = look.Teacher(tch); t.Found) {
          row[QStringLiteral("SubjTName")] = t.Name;
          row[QStringLiteral("SubjTCName")] = t.CName;
        }
      }
      int counts[6] = {}, pass = 0, fail = 0, total = 0;
      const int percent = look.SubjectPercent(cls.Code, subj.Subject);
      for (const TStudentRow& stu : students) {
        const TPeriodGrade g = PeriodGrade(settings, index, stu.Code, subj.Subject, subj.SubType, percent, c.Period);
        // Students without a countable grade stay out of Total as well, so the percentages refer
        // to graded students only: with 30 in the class and 2 ungraded, Total is 28.
        if (g.Ordinal <= 0) continue;
        // An ordinal above 6 has no letter column but still counts in Pass or Fail and in Total,
        // so the letter counts can add up to less than Total.
        if (g.Ordinal <= 6) ++counts[g.Ordinal - 1];
        if (g.Pass) ++pass;
        else ++fail;
        ++total;
      }
      for (int i = 0; i < 6; ++i) {
        row[kLetters[i] + QStringLiteral("Grade")] = counts[i];
        // Without graded students the percentages stay unset instead of dividing by zero. With 7 A
        // grades among 28 students APcnt is 25.
        if (total > 0) row[kLetters[i] + QStringLiteral("Pcnt")] = counts[i] * 100.0 / total;
      }
      row[QStringLiteral("Pass")] = pass;
      row[QStringLiteral("Fail")] = fail;
      row[QStringLiteral("Total")] = total;
      if (total > 0) {
        row[QStringLiteral("PassPcnt")] = pass * 100.0 / total;
        row[QStringLiteral("FailPcnt")] = fail * 100.0 / total;
      }
      grade_->AppendRecord(RowValues(*grade_, row));
    }
  }
}

// ---- per student

TResultGradeDData::TResultGradeDData(DbConnection* db) : db_(db) {
  using F = FieldType;
  grade_ = MakeTable(QStringLiteral("tblGrade"), {{"Standard", F::String, 1},
                                                  {"Class", F::String, 10},
                                                  {"CDesc", F::String, 50},
                                                  {"FormTch", F::String, 20},
                                                  {"TchName", F::String, 70},
                                                  {"TchCName", F::String, 20},
                                                  {"SmesNo", F::Smallint, 0},
                                                  {"TestYear", F::Smallint, 0}});
  // fill appends to this table by position, so the column order here and the value list there must
  // stay the same.
  testD_ = MakeTable(QStringLiteral("tblTestD"),
                     {{"Class", F::String, 10},   {"TestYear", F::Smallint, 0}, {"SmesNo", F::Smallint, 0},
                      {"StuID", F::String, 20},   {"StuName", F::String, 70},   {"StuCName", F::String, 20},
                      {"Sex", F::String, 1},      {"AGrade", F::Smallint, 0},   {"BGrade", F::Smallint, 0},
                      {"CGrade", F::Smallint, 0}, {"DGrade", F::Smallint, 0},   {"EGrade", F::Smallint, 0},
                      {"FGrade", F::Smallint, 0}, {"SeqNo", F::Integer, 0}});
}

TResultGradeDData::~TResultGradeDData() = default;

// Checks only the class range, because this report ignores the subject range and pick of the
// criteria. False means no open class was found.
bool TResultGradeDData::Build(const TResultGradeCriteria& c) {
  grade_->EmptyDataSet();
  testD_->SetIndexFieldNames(QString());
  testD_->EmptyDataSet();
  if (const QString e = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class")); !e.isEmpty()) throw EQuorvelError(e);
  DbConnection& db = Open(db_);
  if (OpenClasses(db, c.FromClass, c.ToClass).isEmpty()) return false;
  try {
    fill(c, db);
  } catch (...) {
    grade_->EmptyDataSet();
    testD_->EmptyDataSet();
    throw;
  }
  // Groups the students by class and period, matching the class rows of grade_, then puts them in
  // class list order.
  testD_->SetIndexFieldNames(QStringLiteral("Class;SmesNo;SeqNo"));
  grade_->First();
  testD_->First();
  return true;
}

void TResultGradeDData::fill(const TResultGradeCriteria& c, DbConnection& db) {
  MemDataset marks;
  LoadYearMarksOfClasses(marks, db, c.Year, c.FromClass.left(1) + u'1', c.ToClass.left(1) + u'Z');
  const TYearMarkIndex index(marks);
  const QMap<QString, TStandardSettings> standards = TStandardSettings::LoadAll(db);
  const TAnalysisLookups look(db);
  QHash<QString, QList<TSubjectRow>> subjectsOf;
  for (const TClassRow& cls : OpenClasses(db, c.FromClass, c.ToClass)) {
    const QString standard = cls.Code.left(1);
    const TStandardSettings settings = standards.value(standard);
    if (!settings.HasResultDef) continue;
    if (!subjectsOf.contains(standard)) subjectsOf.insert(standard, StandardSubjects(db, standard, nullptr));
    // The entry was inserted just above if it was missing, and the hash is not changed while the
    // students are walked, so the reference stays valid.
    const QList<TSubjectRow>& subjects = subjectsOf[standard];
    // Written before the students are read, so a class without current students still has its row.
    grade_->AppendRecord({standard, cls.Code, cls.CDesc, cls.FormTch, cls.TchName, cls.TchCName, c.Period + 1, c.Year});
    for (const TStudentRow& stu : CurrentStudents(db, cls.Code)) {
      int counts[6] = {};
      for (const TSubjectRow& subj : subjects) {
        const int percent = look.SubjectPercent(cls.Code, subj.Subject);
        const TPeriodGrade g = PeriodGrade(settings, index, stu.Code, subj.Subject, subj.SubType, percent, c.Period);
        // Grades outside the six columns are dropped here; this table has no total that could
        // include them.
        if (g.Ordinal >= 1 && g.Ordinal <= 6) ++counts[g.Ordinal - 1];
      }
      // Each current student gets a row, with six zeros if nothing was graded. Sex M is stored as
      // L and any other value, an empty one included, as P.
      testD_->AppendRecord({cls.Code, c.Year, c.Period + 1, stu.Code, stu.Name, stu.CName,
                            stu.Sex == u"M" ? QStringLiteral("L") : QStringLiteral("P"), counts[0], counts[1], counts[2], counts[3],
                            counts[4], counts[5], stu.SeqNo});
    }
  }
}
