/*
 * Reads the stored mark sheets of a range through one query and the lines of a single sheet
 * through another, and can sort their students into pass, fail and absent tables. Build opens the
 * sheets query first; the grouping then walks its rows by record number, and groupSheet reads
 * whichever row is current. GradeAndPass decides the group of a stored line, and one summary
 * record per grouped sheet carries the counts. Grouping moves the sheets query's position and ends
 * by putting it back on the first sheet.
 */
#include "MarkLsData.h"

#include <QSqlQuery>
#include <algorithm>

#include "framework/General.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"

namespace {

// Used in both directions: Letter turns a band into its letter, GradeAndPass turns a letter into
// its band. The index is the band less 1, so the order of the letters matters.
const QString kLetters = QStringLiteral("ABCDEF");

// Band 0, the mark of a line without a band, gives an empty string instead of an index below the
// first letter.
QString Letter(int bandIndex) { return bandIndex >= 1 && bandIndex <= 6 ? QString(kLetters[bandIndex - 1]) : QString(); }

// "L" for a boy, "P" for anyone else, as every listing shows the sex.
QString SexText(const QVariant& sex) { return sex.toString() == QLatin1String("M") ? QStringLiteral("L") : QStringLiteral("P"); }

// The fields stand in the order in which groupSheet appends its values, which go in by position: a
// field added or moved here needs the same change there.
void DefineGroupTable(MemDataset& t, const char* name) {
  t.Name = QLatin1String(name);
  t.AddField(QStringLiteral("CLASS"), FieldType::String, 2);
  t.AddField(QStringLiteral("Subject"), FieldType::String, 10);
  t.AddField(QStringLiteral("TestNo"), FieldType::String, 1);
  t.AddField(QStringLiteral("CODE"), FieldType::String, 10, true);
  t.AddField(QStringLiteral("NAME"), FieldType::String, 70);
  t.AddField(QStringLiteral("CNAME"), FieldType::String, 12);
  t.AddField(QStringLiteral("SEX"), FieldType::String, 1);
  t.AddField(QStringLiteral("Mark"), FieldType::Float);
  t.AddField(QStringLiteral("Grade"), FieldType::String, 1);
  // ByMark: the highest mark first within a sheet.
  t.SetIndexFieldNames(QStringLiteral("CLASS;Subject;TestNo;Mark DESC"));
  t.CreateDataSet();
}

}  // namespace

// A line starts out unmarked, failed and without a band, and each early return hands back that
// state; Marked is set only once the value has proved usable for its type.
TGradeAndPass GradeAndPass(const TStandardSettings& settings, const QString& subType, const QString& value) {
  TGradeAndPass r;
  const QString v = value.trimmed();
  if (subType == QLatin1String("G")) {
    // indexOf looks for a substring, so without the length test "BC" would be found at 1 and pass
    // for band 2, and an empty grade would be found at 0 and pass for "A".
    if (v.size() != 1) return r;
    // An unknown letter gives -1 + 1 = 0. The search is case sensitive, so "a" is unknown too.
    r.BandIndex = int(kLetters.indexOf(v)) + 1;
    if (r.BandIndex < 1) {
      r.BandIndex = 0;
      return r;
    }
    r.Marked = true;
    r.Grade = v;
    r.Pass = settings.Passes(subType, 0, v);
    return r;
  }
  bool ok = false;
  const double x = v.toDouble(&ok);
  if (!ok || x < 0) return r;
  if (subType == QLatin1String("T")) {
    // The cast drops the fraction, so 3.5 becomes 3, differs from the value read and is turned
    // away.
    const int level = int(x);
    if (level != x || level < 1 || level > 6) return r;
    r.Marked = true;
    r.BandIndex = 7 - level;
    r.Grade = Letter(r.BandIndex);
    r.Pass = settings.Passes(subType, level, {});
    return r;
  }
  if (subType == QLatin1String("M")) {
    r.Marked = true;
    r.Pass = settings.Passes(subType, x, {});
    // The bands by position: the first six rows in grade order.
    const int bands = std::min<int>(6, int(settings.Grades.size()));
    // Stops at the first band reached, which relies on the bands running from the highest down.
    // With MarkFrom 80, 65 and 50, a mark of 67 misses band 1, reaches band 2 and becomes "B".
    for (int i = 1; i <= bands && r.BandIndex == 0; ++i) {
      const double from = settings.Grades[i - 1].MarkFrom;
      if (x >= from || from <= 0) r.BandIndex = i;
    }
    // Without any bands this leaves 0, and Letter then gives an empty grade although the line
    // stays marked.
    if (r.BandIndex == 0) r.BandIndex = bands;  // below every band: the lowest
    r.Grade = Letter(r.BandIndex);
    return r;
  }
  return r;
}

// Sets up the two read-only queries and the four empty work tables. The detail query gets its text
// once, here; OpenLines changes only its parameters.
TMarkLsData::TMarkLsData(TdmMain& main)
    : main_(main),
      master_(std::make_unique<SqlQuery>()),
      detail_(std::make_unique<SqlQuery>()),
      source_(std::make_unique<MemDataset>()),
      pass_(std::make_unique<MemDataset>()),
      fail_(std::make_unique<MemDataset>()),
      absent_(std::make_unique<MemDataset>()) {
  master_->Name = QStringLiteral("sqlMaster");
  detail_->Name = QStringLiteral("sqlDetail");
  for (SqlQuery* q : {master_.get(), detail_.get()}) {
    q->SetConnection(main_.db);
    q->SetReadOnly(true);
  }
  // The left join keeps a line whose student has no record: the names come back null, and the sex
  // falls to the ELSE branch and reads "P".
  detail_->SetSQL(QStringLiteral(
      "SELECT m.*, s.Name, s.CName, CASE WHEN s.Sex = 'M' THEN 'L' ELSE 'P' END AS Sex\n"
      "FROM MarkShD m LEFT JOIN Student s ON m.StuID = s.Code\n"
      "WHERE m.Class = :Class AND m.Subject = :Subject AND m.TestYear = :TestYear AND m.TestNo = :TestNo\n"
      "ORDER BY m.ItemNo"));

  MemDataset& s = *source_;
  s.Name = QStringLiteral("tblSource");
  s.AddField(QStringLiteral("Class"), FieldType::String, 2);
  s.AddField(QStringLiteral("CDesc"), FieldType::String, 50);
  s.AddField(QStringLiteral("Subject"), FieldType::String, 10);
  s.AddField(QStringLiteral("SubjDesc"), FieldType::String, 35);
  s.AddField(QStringLiteral("SubjCDesc"), FieldType::String, 20);
  s.AddField(QStringLiteral("SubjTch"), FieldType::String, 20);
  s.AddField(QStringLiteral("SubjTName"), FieldType::String, 70);
  s.AddField(QStringLiteral("SubjTCName"), FieldType::String, 20);
  s.AddField(QStringLiteral("TestYear"), FieldType::Smallint);
  s.AddField(QStringLiteral("TestNo"), FieldType::String, 1);
  // The total comes before its three parts; groupSheet appends the counts in this order.
  for (const char* n : {"TotStu", "TotPass", "TotFail", "TotAbs"}) s.AddField(QLatin1String(n), FieldType::Smallint);
  s.AddField(QStringLiteral("PassPct"), FieldType::Float);
  s.AddField(QStringLiteral("FailPct"), FieldType::Float);
  s.SetIndexFieldNames(QStringLiteral("Class;Subject;TestNo"));
  s.CreateDataSet();
  DefineGroupTable(*pass_, "tblPass");
  DefineGroupTable(*fail_, "tblFail");
  DefineGroupTable(*absent_, "tblAbsent");
}

TMarkLsData::~TMarkLsData() = default;

// The join with Subject is an inner one, so a sheet whose subject has no Subject record is not
// listed. The text must end in the WHERE clause because Build appends the order to it.
QString TMarkLsData::MasterSQL() {
  return QStringLiteral(
      "SELECT m.*, s.Description SubjName, s.CDesc SubjCName\n"
      "FROM MarkSh m, Subject s\n"
      "WHERE m.Subject = s.Code AND\n"
      "      m.Class >= :sFromClass AND m.Class <= :sToClass AND\n"
      "      m.Subject >= :sFromSubj AND m.Subject <= :sToSubj AND\n"
      "      m.TestYear = :iFromYear AND\n"
      "      m.TestNo >= :iFromTest AND m.TestNo <= :iToTest");
}

// The leading space is needed: the clause is joined straight onto the last parameter name of
// MasterSQL.
QString TMarkLsData::OrderBy(TMarkLsCriteria::Order order) {
  return order == TMarkLsCriteria::Order::Subject ? QStringLiteral(" ORDER BY m.Subject, m.Class, m.TestYear, m.TestNo")
                                                  : QStringLiteral(" ORDER BY m.Class, m.Subject, m.TestYear, m.TestNo");
}

// The ranges are checked before anything is cleared, so a refused range leaves the previous
// listing as it was.
void TMarkLsData::Build(const TMarkLsCriteria& c) {
  for (const QString& e : {CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class")),
                           CodeRangeError(c.FromSubj, c.ToSubj, QStringLiteral("Subject")),
                           CodeRangeError(c.FromTest, c.ToTest, QStringLiteral("Test#"))})
    if (!e.isEmpty()) throw EQuorvelError(e);
  // Emptied even when no groups are asked for; otherwise the groups of an earlier listing would
  // stay beside the new sheets.
  for (MemDataset* t : {source_.get(), pass_.get(), fail_.get(), absent_.get()}) t->EmptyDataSet();
  ungrouped_.clear();
  detail_->Close();
  SqlQuery& m = *master_;
  m.Close();
  m.ClearParams();
  m.SetSQL(MasterSQL() + OrderBy(c.SortBy));
  m.SetParam(QStringLiteral("sFromClass"), c.FromClass);
  m.SetParam(QStringLiteral("sToClass"), c.ToClass);
  m.SetParam(QStringLiteral("sFromSubj"), c.FromSubj);
  m.SetParam(QStringLiteral("sToSubj"), c.ToSubj);
  m.SetParam(QStringLiteral("iFromYear"), c.Year);
  m.SetParam(QStringLiteral("iFromTest"), c.FromTest);
  m.SetParam(QStringLiteral("iToTest"), c.ToTest);
  m.Open();
  m.First();
  // With no sheet in the range the detail query stays closed.
  if (!m.Eof())
    OpenLines(m.FieldValue(QStringLiteral("CLASS")).toString(), m.FieldValue(QStringLiteral("SUBJECT")).toString(),
              m.FieldValue(QStringLiteral("TESTYEAR")).toInt(), m.FieldValue(QStringLiteral("TESTNO")).toInt());
  if (c.Group) BuildPassFailGroups();
}

void TMarkLsData::OpenLines(const QString& cls, const QString& subject, int year, int testNo) {
  SqlQuery& d = *detail_;
  d.Close();
  d.SetParam(QStringLiteral("Class"), cls);
  d.SetParam(QStringLiteral("Subject"), subject);
  d.SetParam(QStringLiteral("TestYear"), year);
  d.SetParam(QStringLiteral("TestNo"), testNo);
  d.Open();
}

QString TMarkLsData::UngroupedMessage() const {
  // An empty result tells the caller that there is nothing to report.
  if (ungrouped_.isEmpty()) return {};
  const bool one = ungrouped_.size() == 1;
  return (one ? QStringLiteral("Standard ") : QStringLiteral("Standards ")) + ungrouped_.join(QStringLiteral(", ")) +
         (one ? QStringLiteral(" has no result settings: its mark sheets are not grouped into Pass and Fail !")
              : QStringLiteral(" have no result settings: their mark sheets are not grouped into Pass and Fail !"));
}

// Needs the sheets query open, as Build leaves it, and runs over all its rows whatever their
// order.
void TMarkLsData::BuildPassFailGroups() {
  // Cleared here as well, since this can be called without Build; a second run would otherwise
  // append every group twice.
  for (MemDataset* t : {source_.get(), pass_.get(), fail_.get(), absent_.get()}) t->EmptyDataSet();
  ungrouped_.clear();
  if (!main_.db) return;
  const QMap<QString, TStandardSettings> settings = TStandardSettings::LoadAll(*main_.db);
  // groupSheet looks up the class description, the subject teacher and the teacher's names in
  // these tables, so they are brought up to date before the first sheet.
  main_.OpenOrRefresh({main_.tblClass, main_.tblClassD, main_.sqlTch});
  SqlQuery& m = *master_;
  for (int row = 0; row < m.RecordCount(); ++row) {
    // Record numbers start at 1, the loop at 0. Moving the position is also how the sheet is
    // handed to groupSheet.
    m.SetRecNo(row + 1);
    // The standard is the first character of the class: "1A" belongs to "1".
    const QString standard = m.FieldValue(QStringLiteral("CLASS")).toString().left(1);
    const auto st = settings.constFind(standard);
    if (st == settings.constEnd()) continue;
    const TStdSubject* subject = st->FindSubject(m.FieldValue(QStringLiteral("SUBJECT")).toString());
    if (!subject || subject->NoAnlys != 0) continue;
    // Tested after the subject, so a standard is reported only when one of its sheets would
    // otherwise have been grouped. The contains test names it once however many sheets it has.
    if (!st->HasResultDef) {
      if (!ungrouped_.contains(standard)) ungrouped_ << standard;
      continue;
    }
    groupSheet(*st, *subject);
  }
  // The standards were collected in sheet order, which under subject order need not be theirs.
  ungrouped_.sort();
  for (MemDataset* t : {source_.get(), pass_.get(), fail_.get(), absent_.get()}) t->First();
  // Back to the first sheet, the one whose lines Build read into the detail query.
  m.First();
}

// Groups the sheet on the current row of the sheets query: grades its stored lines, adds the
// students who have none, then appends the summary. The caller must have set the row and checked
// that the standard has result settings.
void TMarkLsData::groupSheet(const TStandardSettings& settings, const TStdSubject& subject) {
  SqlQuery& m = *master_;
  DbConnection& db = *main_.db;
  const QString cls = m.FieldValue(QStringLiteral("CLASS")).toString();
  const QString subj = m.FieldValue(QStringLiteral("SUBJECT")).toString();
  const int year = m.FieldValue(QStringLiteral("TESTYEAR")).toInt();
  const int test = m.FieldValue(QStringLiteral("TESTNO")).toInt();
  const QString testText = QString::number(test);
  // A table that is absent or not open yields an empty value, so a missing description or name
  // leaves a blank and does not stop the grouping.
  auto lookup = [](Dataset* t, const QString& keys, const QVariant& values, const char* result) -> QVariant {
    if (!t || !t->Active()) return {};
    return t->Lookup(keys, values, QLatin1String(result));
  };
  const QString tch = lookup(main_.tblClassD, QStringLiteral("Code;Subject"), QVariantList{cls, subj}, "SubjTch").toString();

  int pass = 0, fail = 0, absent = 0;
  auto add = [&](MemDataset& t, const QString& code, const QVariant& name, const QVariant& cname, const QVariant& sex,
                 const QVariant& mark, const QString& grade) {
    // Values go in by position, in the field order of DefineGroupTable. An empty grade is stored
    // as null.
    t.AppendRecord({cls, subj, testText, code, name, cname, SexText(sex), mark, grade.isEmpty() ? QVariant() : QVariant(grade)});
  };
  QSqlQuery lines = db.Execute(
      QStringLiteral("SELECT m.StuID, m.Mark, m.Grade, s.Name, s.CName, s.Sex FROM MarkShD m LEFT JOIN Student s "
                     "ON m.StuID = s.Code WHERE m.Class = ? AND m.Subject = ? AND m.TestYear = ? AND m.TestNo = ? "
                     "ORDER BY m.ItemNo"),
      {cls, subj, year, test});
  while (lines.next()) {
    const QVariant mark = lines.value(1);
    // Fifteen digits keep the mark intact on its way through text. With the default six, 79.99996
    // would turn into "80" and could reach a higher band. A null mark becomes an empty string,
    // which counts as absent.
    const QString value = subject.SubType == QLatin1String("G") ? lines.value(2).toString()
                          : mark.isNull()                       ? QString()
                                                                : QString::number(mark.toDouble(), 'g', 15);
    const TGradeAndPass g = GradeAndPass(settings, subject.SubType, value);
    const QString code = lines.value(0).toString();
    if (!g.Marked) {
      ++absent;
      // The mark is left null, so the -1 stored for an absent student does not show up as a mark.
      add(*absent_, code, lines.value(3), lines.value(4), lines.value(5), {}, {});
    } else if (!g.Pass) {
      ++fail;
      add(*fail_, code, lines.value(3), lines.value(4), lines.value(5), mark, g.Grade);
    } else {
      ++pass;
      add(*pass_, code, lines.value(3), lines.value(4), lines.value(5), mark, g.Grade);
    }
  }
  // A current student of the class without a line on the sheet was absent too.
  QSqlQuery missing = db.Execute(
      QStringLiteral("SELECT s.Code, s.Name, s.CName, s.Sex FROM Student s WHERE s.QDate IS NULL AND s.GYear = 0 AND "
                     "s.Class = ? AND NOT EXISTS (SELECT 1 FROM MarkShD d WHERE d.Class = ? AND d.Subject = ? AND "
                     "d.TestYear = ? AND d.TestNo = ? AND d.StuID = s.Code) ORDER BY s.SeqNo, s.Code"),
      {cls, cls, subj, year, test});
  // These students have no line on this sheet, so the loop above cannot have counted them already.
  while (missing.next()) {
    ++absent;
    add(*absent_, missing.value(0).toString(), missing.value(1), missing.value(2), missing.value(3), {}, {});
  }
  // Absent students are part of the total, so the two percentages need not add up to 100: 20
  // passed, 5 failed and 5 absent give 66.67 and 16.67 of 30.
  const int total = pass + fail + absent;
  QVariant passPct, failPct;
  // A sheet without students keeps null percentages, avoiding a division by zero.
  if (total > 0) {
    passPct = double(pass) / total * 100;
    failPct = double(fail) / total * 100;
  }
  const QVariant tchName = tch.isEmpty() ? QVariant() : lookup(main_.sqlTch, QStringLiteral("Code"), tch, "Name");
  const QVariant tchCName = tch.isEmpty() ? QVariant() : lookup(main_.sqlTch, QStringLiteral("Code"), tch, "CName");
  // Values follow the field order of the source table. SUBJNAME and SUBJCNAME are the aliases
  // given in MasterSQL.
  source_->AppendRecord({cls, lookup(main_.tblClass, QStringLiteral("Code"), cls, "CDesc"), subj,
                         m.FieldValue(QStringLiteral("SUBJNAME")), m.FieldValue(QStringLiteral("SUBJCNAME")),
                         tch.isEmpty() ? QVariant() : QVariant(tch), tchName, tchCName, year, testText, total, pass, fail,
                         absent, passPct, failPct});
}
