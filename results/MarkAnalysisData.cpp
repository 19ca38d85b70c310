/*
 * Builds the work table of the mark and TP analyses from the mark sheets of the chosen classes,
 * subjects and test. MarkAnalysisDefs holds the reports with their merge mode and sort order,
 * TMarkAnalysisDb reads the school database, and TMarkAnalysisData::Build grades the sheets' lines
 * and counts them into rows. LoadThresholds has to run before Build, which grades marks with the
 * bands already in walk_. The counts gather in a list of TGradeCountRow and reach grade_ only
 * after the loop over the sheets.
 */
#include "MarkAnalysisData.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>

#include "framework/General.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "results/GradeCountRow.h"

QString TMarkAnalysisDef::GradeTable() const { return TP ? QStringLiteral("TPGradeTbl") : QStringLiteral("GradeTbl"); }

QString TMarkAnalysisDef::SubjectCondition() const {
  return TP ? QStringLiteral("Code LIKE 'TP%'") : QStringLiteral("Code NOT LIKE 'TP%'");
}

const QList<TMarkAnalysisDef>& MarkAnalysisDefs() {
  using M = TAnalysisMerge;
  // The lists with semicolons name fields of the work table in sort priority, so each name must be
  // one that TGradeCountRow::DefineFields adds.
  static const QString byClass = QStringLiteral("Standard;ClassOrd;SubjOrd;Subject");
  static const QString bySubject = QStringLiteral("SubjOrd;Subject;Standard;ClassOrd");
  static const QString byStdSubject = QStringLiteral("Standard;SubjOrd;Subject");
  static const QString bySubjectOnly = QStringLiteral("SubjOrd;Subject");
  static const QString stdClassSubj = QStringLiteral("Std,Class,Subject");
  static const QString subjStdClass = QStringLiteral("Subject,Std,Class");
  static const QString stdSubj = QStringLiteral("Std,Subject");
  // The merge mode decides how many rows Build makes: Sheet gives one per mark sheet, Standard one
  // per standard and subject, School one per subject across the standards.
  static const QList<TMarkAnalysisDef> defs = {
      {QStringLiteral("repMarkClass"), QStringLiteral("Mark Analysis By Class"), stdClassSubj, byClass, false, M::Sheet, false},
      {QStringLiteral("repMarkClassStd"), QStringLiteral("Mark Analysis By Class (Standard)"), subjStdClass, byStdSubject, false,
       M::Standard, false},
      {QStringLiteral("repMarkClassSch"), QStringLiteral("Mark Analysis By Class (School)"), subjStdClass, bySubjectOnly, false,
       M::School, false},
      {QStringLiteral("repMarkSubject"), QStringLiteral("Mark Analysis By Subject"), subjStdClass, bySubject, false, M::Sheet, false},
      {QStringLiteral("repMarkSubjStd"), QStringLiteral("Mark Analysis By Subject (All Standard)"), subjStdClass, bySubject, false,
       M::Standard, false},
      {QStringLiteral("repTPClass"), QStringLiteral("TP Analysis By Class"), stdClassSubj, byClass, true, M::Sheet, true},
      {QStringLiteral("repTPClassStd"), QStringLiteral("TP Analysis By Class (Standard)"), stdSubj, byStdSubject, true, M::Standard,
       false},
      // The caption keeps its trailing blank: it is part of the report key.
      {QStringLiteral("repTPClassSch"), QStringLiteral("TP Analysis By Class (School) "), stdSubj, bySubjectOnly, true, M::School,
       false},
      {QStringLiteral("repTPSubject"), QStringLiteral("TP Analysis By Subject"), subjStdClass, bySubject, true, M::Sheet, false},
      {QStringLiteral("repTPSubjStd"), QStringLiteral("TP Analysis By Subject (All Standard)"), subjStdClass, bySubject, true,
       M::Standard, false},
  };
  return defs;
}

// The result points into the static list, so it stays valid and must not be deleted; an unknown
// name gives nullptr.
const TMarkAnalysisDef* FindMarkAnalysisDef(const QString& formName) {
  for (const TMarkAnalysisDef& d : MarkAnalysisDefs())
    if (d.FormName.compare(formName, Qt::CaseInsensitive) == 0) return &d;
  return nullptr;
}

// ---- the school database

DbConnection& TMarkAnalysisDb::db() const {
  // The queries here get their connection through this check, so a closed database ends in this
  // message before any SQL is run.
  if (!db_ || !db_->Connected()) throw EQuorvelError(QStringLiteral("No school database is open !"));
  return *db_;
}

// A table name cannot be a bound parameter, so the argument only chooses between two fixed names,
// and anything but "TPGradeTbl" reads GradeTbl. The sort by Grade matters: SetBands takes the
// position in the list as the band number. Rows whose Standard is not a number are left out.
QMap<int, QList<double>> TMarkAnalysisDb::Thresholds(const QString& gradeTable) {
  const QString table = gradeTable.compare(QLatin1String("TPGradeTbl"), Qt::CaseInsensitive) == 0 ? QStringLiteral("TPGradeTbl")
                                                                                                    : QStringLiteral("GradeTbl");
  QMap<int, QList<double>> out;
  QSqlQuery q = db().Execute(QStringLiteral("SELECT Standard, MarkFrom FROM ") + table + QStringLiteral(" ORDER BY Standard, Grade"));
  while (q.next()) {
    bool ok = false;
    const int standard = q.value(0).toString().trimmed().toInt(&ok);
    if (ok) out[standard] << q.value(1).toDouble();
  }
  return out;
}

QMap<QString, TStandardSettings> TMarkAnalysisDb::Settings() { return TStandardSettings::LoadAll(db()); }

// The sort by class matters to Build, which stops at the first standard without result settings
// and takes a merged row's particulars from its first sheet. A sheet whose subject has no row in
// Subject is dropped by the join. The values are bound by position, so they must keep the order of
// the question marks.
QList<TAnalysisSheet> TMarkAnalysisDb::Sheets(const TMarkAnalysisCriteria& c) {
  QSqlQuery q = db().Execute(QStringLiteral("SELECT m.Class, m.Subject, m.TestYear, m.TestNo, s.Description, s.CDesc "
                                           "FROM MarkSh m, Subject s WHERE m.Subject = s.Code AND "
                                           "m.Class >= ? AND m.Class <= ? AND m.Subject >= ? AND m.Subject <= ? AND "
                                           "m.TestYear = ? AND m.TestNo = ? ORDER BY m.Class, m.Subject, m.TestYear, m.TestNo"),
                            {c.FromClass, c.ToClass, c.FromSubj, c.ToSubj, c.Year, c.Test});
  QList<TAnalysisSheet> out;
  while (q.next())
    out.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toInt(), q.value(3).toInt(),
                q.value(4), q.value(5)});
  return out;
}

// A line whose student is no longer in Student is kept: the LEFT JOIN leaves QDate null, which
// passes the test, and Sex empty, so Build counts it only in the overall fields. Students with a
// QDate are left out.
QList<TAnalysisMark> TMarkAnalysisDb::Marks(const TAnalysisSheet& sheet) {
  QSqlQuery q = db().Execute(QStringLiteral("SELECT m.Mark, m.Grade, s.Sex FROM MarkShD m LEFT JOIN Student s ON m.StuID = s.Code "
                                           "WHERE m.Class = ? AND m.Subject = ? AND m.TestYear = ? AND m.TestNo = ? AND "
                                           "s.QDate IS NULL ORDER BY m.ItemNo"),
                            {sheet.Class, sheet.Subject, sheet.Year, sheet.Test});
  QList<TAnalysisMark> out;
  while (q.next()) out.append({q.value(0), q.value(1).toString(), q.value(2).toString().trimmed()});
  return out;
}

// Both queries ask for GYear = 0; allStudents only lifts the test on QDate.
int TMarkAnalysisDb::ClassSize(const QString& cls, bool allStudents) {
  const QString sql = allStudents ? QStringLiteral("SELECT COUNT(*) FROM Student WHERE GYear = 0 AND Class = ?")
                                  : QStringLiteral("SELECT COUNT(*) FROM Student WHERE QDate IS NULL AND GYear = 0 AND Class = ?");
  return db().Scalar(sql, {cls}).toInt();
}

std::unique_ptr<TAnalysisLookups> TMarkAnalysisDb::Lookups() { return std::make_unique<TAnalysisLookups>(db()); }

// ---- the builder

TMarkAnalysisData::TMarkAnalysisData(TMarkAnalysisDef def, TMarkAnalysisSource& source)
    : def_(std::move(def)), source_(source), grade_(std::make_unique<MemDataset>()) {
  grade_->Name = QStringLiteral("tblGrade");
  // The fields have to be there before CreateDataSet makes the table from them.
  TGradeCountRow::DefineFields(*grade_);
  grade_->CreateDataSet();
}

TMarkAnalysisData::~TMarkAnalysisData() = default;

// Starts from an empty walk, so a standard that has lost its rows does not keep its old bands.
// Until this has run, MarkBand gives 0 for every mark and Build counts no line of an "M" subject.
void TMarkAnalysisData::LoadThresholds() {
  walk_ = TGradeWalk();
  const QMap<int, QList<double>> bands = source_.Thresholds(def_.GradeTable());
  for (auto it = bands.cbegin(); it != bands.cend(); ++it) walk_.SetBands(it.key(), it.value());
}

// Speaks of the last Build, which clears stopped_ at its start and sets it where it breaks off.
QString TMarkAnalysisData::StoppedMessage() const {
  if (stopped_.isEmpty()) return {};
  return QStringLiteral("Standard ") + stopped_ +
         QStringLiteral(" has no result settings: its mark sheets and those after them are not analysed !");
}

// A null mark counts as 0, not as absent: in a "T" subject it takes position 7, in an "M" subject
// the band that holds 0. For "M", -1 and below is absent, while a mark such as -0.5 is raised to 0
// because MarkBand turns negative marks away. "G" goes by the letter and ignores the mark.
int TMarkAnalysisData::Position(const QString& standard, const QString& subType, const TAnalysisMark& line) const {
  const double mark = line.Mark.isNull() ? 0 : line.Mark.toDouble();
  if (subType == u"M") return mark <= -1 ? 0 : walk_.MarkBand(standard, std::max(mark, 0.0));
  if (subType == u"T") return TGradeWalk::TPPosition(mark);
  if (subType == u"G") return TGradeWalk::LetterBand(line.Grade);
  return 0;
}

// Gives false only when no sheet matches. True can still come with an empty table, when the
// subjects are all left out of the analysis or the first sheet's standard has no settings. The old
// rows go before the ranges are checked, so a range error leaves the table empty too.
bool TMarkAnalysisData::Build(const TMarkAnalysisCriteria& c) {
  grade_->SetIndexFieldNames(QString());
  grade_->EmptyDataSet();
  stopped_.clear();
  if (const QString e = CodeRangeError(c.FromSubj, c.ToSubj, QStringLiteral("Subject")); !e.isEmpty()) throw EQuorvelError(e);
  if (const QString e = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class")); !e.isEmpty()) throw EQuorvelError(e);
  const QList<TAnalysisSheet> sheets = source_.Sheets(c);
  if (sheets.isEmpty()) return false;
  try {
    const QMap<QString, TStandardSettings> standards = source_.Settings();
    const std::unique_ptr<TAnalysisLookups> look = source_.Lookups();
    QList<TGradeCountRow> rows;
    QHash<QString, qsizetype> byKey;  // merged rows by standard and subject, or by subject
    QHash<qsizetype, QSet<QString>> classesOf;  // the classes whose sheets a row holds
    for (const TAnalysisSheet& sh : sheets) {
      // The first character of the class is its standard: "3A" belongs to "3".
      const QString standard = sh.Class.left(1);
      const TStandardSettings settings = standards.value(standard);
      // Ends the loop but keeps the rows made so far. With classes in order and no settings for
      // standard 3, the sheets of 1 and 2 are analysed, and those of 4 are not even if 4 has
      // settings.
      if (!settings.HasResultDef) {
        stopped_ = standard;
        break;
      }
      const TStdSubject* ss = settings.FindSubject(sh.Subject);
      // Skipped before a row is made or the class counted, so such a subject leaves no trace in
      // the table.
      if (!ss || ss->NoAnlys != 0) continue;

      // For subject "BM" in class "3A" the key is "3|BM" when merging by standard and "BM" when
      // merging by school. In Sheet mode the key is not looked up: at is -1, so each sheet opens a
      // row of its own.
      const QString key = def_.Merge == TAnalysisMerge::Standard ? standard + u'|' + sh.Subject : sh.Subject;
      qsizetype at = def_.Merge == TAnalysisMerge::Sheet ? -1 : byKey.value(key, -1);
      if (at < 0) {
        TGradeCountRow row;
        row.Set(QStringLiteral("Standard"), standard);
        if (def_.Merge == TAnalysisMerge::Sheet) row.Set(QStringLiteral("Class"), sh.Class);
        row.Set(QStringLiteral("Subject"), sh.Subject);
        row.Set(QStringLiteral("SubjDesc"), sh.SubjName);
        row.Set(QStringLiteral("SubjCDesc"), sh.SubjCName);
        const int ordSeq = look->Subject(sh.Subject).OrdSeq;
        // A subject without a place in the order gets 99, which sorts it after those numbered
        // lower.
        row.Set(QStringLiteral("SubjOrd"), ordSeq > 0 ? ordSeq : 99);
        row.Set(QStringLiteral("TestYear"), sh.Year);
        row.Set(QStringLiteral("TestNo"), sh.Test);
        for (const TTestSetting& t : settings.Tests)
          if (t.TestNo == sh.Test) row.Set(QStringLiteral("TestDesc"), t.TDesc);
        row.Set(QStringLiteral("TotStu"), 0);
        if (const TClassInfo ci = look->Class(sh.Class); ci.Found) {
          row.Set(QStringLiteral("ClassOrd"), ci.ClassPos);
          row.Set(QStringLiteral("CDesc"), ci.CDesc);
          row.Set(QStringLiteral("FormTch"), ci.FormTch);
          if (const TTeacherName t = look->Teacher(ci.FormTch); t.Found) {
            row.Set(QStringLiteral("TchName"), t.Name);
            row.Set(QStringLiteral("TchCName"), t.CName);
          }
        }
        if (look->HasSubjectTeacherRow(sh.Class, sh.Subject)) {
          const QVariant tch = look->SubjectTeacher(sh.Class, sh.Subject);
          row.Set(QStringLiteral("SubjTch"), tch);
          if (const TTeacherName t = look->Teacher(tch); t.Found) {
            row.Set(QStringLiteral("SubjTName"), t.Name);
            row.Set(QStringLiteral("SubjTCName"), t.CName);
          }
        }
        rows.append(row);
        at = rows.size() - 1;
        if (def_.Merge != TAnalysisMerge::Sheet) byKey.insert(key, at);
      }
      // Taken only after the append, which may move the list's items in memory; for the same
      // reason byKey and classesOf hold indexes and not pointers.
      TGradeCountRow& row = rows[at];
      // A merged row counts the pupils of every class it holds, each class once (a class may give
      // it the sheets of several tests); the other particulars stay those of its first sheet.
      if (auto& classes = classesOf[at]; !classes.contains(sh.Class)) {
        classes.insert(sh.Class);
        row.Add(QStringLiteral("TotStu"), source_.ClassSize(sh.Class, def_.StatusOption && c.AllStudents));
      }
      // Each sheet is graded by its own standard's bands and pass grades.
      for (const TAnalysisMark& line : source_.Marks(sh)) {
        const int position = Position(standard, ss->SubType, line);
        // Absent and ungradable lines enter no count, not even Total, so the percentages are of
        // the graded students while TotStu is the size of the classes.
        if (position == 0) continue;
        const QString letter = TGradeWalk::Letter(position);
        const double mark = line.Mark.isNull() ? 0 : line.Mark.toDouble();
        row.Count(position, settings.Passes(ss->SubType, mark, letter), line.Sex);
      }
      // Worked out again after each sheet, so a merged row ends with percentages of its full
      // counts and not an average of the sheets: 10 passes of 20 and then 10 of 10 give 20 of 30,
      // about 66.7, not 75.
      row.Percentages();
    }
    for (const TGradeCountRow& row : rows) grade_->AppendRecord(row.Values(*grade_));
  } catch (...) {
    // An error part way leaves an empty table instead of some of the rows, and the caller still
    // gets the exception.
    grade_->EmptyDataSet();
    throw;
  }
  // The order was cleared at the start and is set once the rows are in; First then puts the cursor
  // on the first row of that order.
  grade_->SetIndexFieldNames(def_.FinalOrder);
  grade_->First();
  return true;
}
