/*
 * Grades the students of one class range in the UPSR papers of their standard and sums the grades
 * up per student, per grade pattern and per paper. Build empties the three work tables, lets fill
 * read students, settings and marks, and only then turns on the sort order and the paper filter.
 * Within fill, one pass over the students writes the detail rows and also collects the paper
 * tallies and the pattern list that feed the other two tables. The grade slots defined at the top
 * tie this together, because tallies, table columns and percentages all follow their order.
 */
#include "UpsrSDtnData.h"

#include <QMap>
#include <QSqlQuery>

#include "framework/General.h"
#include "framework/StdSettings.h"
#include "framework/YearMarks.h"
#include "framework/kvMarkFuc.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"
#include "results/UpsrDistnData.h"

namespace {
// The grades a paper is counted in; anything else is counted in F.
const char* const kSDtnGrades[] = {"A", "B", "C", "D", "E", "T", "R", "F"};
// Slot of "F", the last entry of kSDtnGrades. GradeSlot stops its search before it, so "F" and
// unknown letters reach it by the same fall-through.
constexpr int kOther = 7;

// Maps a grade to its index in kSDtnGrades: "A" gives 0, "E" gives 4, "R" gives 6, and "G" or "a"
// gives 7, since the comparison is exact. Slots 0 to 4 must stay A to E, as fill uses them
// directly as indexes of a student's grade counts.
int GradeSlot(const QString& grade) {
  if (grade.isEmpty()) return 5;  // no band holds the mark, or an uncounted test: no usable mark
  for (int i = 0; i < kOther; ++i)
    if (grade == QLatin1String(kSDtnGrades[i])) return i;
  return kOther;
}

// A percentage that is 0 rather than a division by zero when there is nobody to divide by.
double SDtnRatio(int part, int whole) { return whole > 0 ? double(part) / whole * 100 : 0.0; }

// The running counts of one paper over all listed students. Each student adds exactly one to one
// slot of grd, so the eight slots add up to the student total.
struct TSDtnPaperTally {
  int item = 0;
  QString subject;
  std::array<int, 8> grd{};
};
}  // namespace

TUpsrSDtnData::TUpsrSDtnData()
    : master_(std::make_unique<MemDataset>()), detail_(std::make_unique<MemDataset>()), subj_(std::make_unique<MemDataset>()) {
  using enum FieldType;
  detail_->Name = QStringLiteral("tblDetail");
  detail_->AddField(QStringLiteral("Category"), String, 30);
  detail_->AddField(QStringLiteral("CODE"), String, 10, true);
  detail_->AddField(QStringLiteral("NAME"), String, 70);
  detail_->AddField(QStringLiteral("CNAME"), String, 12);
  detail_->AddField(QStringLiteral("CLASS"), String, 2);
  detail_->AddField(QStringLiteral("SEX"), String, 1);
  detail_->AddField(QStringLiteral("REGDATE"), DateTime);
  detail_->AddField(QStringLiteral("UPSRYEAR"), Smallint);
  for (const char* f : {"UPSRB1", "UPSRB2", "UPSRC1", "UPSRC2", "UPSRE1", "UPSRE", "UPSRM", "UPSRS"})
    detail_->AddField(QString::fromLatin1(f), String, 2);
  // The same five names are repeated in fill, where the counts are written, so a rename has to be
  // made in both places.
  for (const char* f : {"NoGrdA", "NoGrdB", "NoGrdC", "NoGrdD", "NOGrdE"}) detail_->AddField(QString::fromLatin1(f), Smallint);
  detail_->CreateDataSet();

  master_->Name = QStringLiteral("tblMaster");
  master_->AddField(QStringLiteral("ItemNo"), Smallint);
  master_->AddField(QStringLiteral("Category"), String, 30);
  master_->AddField(QStringLiteral("TotCnt"), Smallint);
  master_->AddField(QStringLiteral("Passes"), Smallint);
  master_->AddField(QStringLiteral("Total"), Smallint);
  master_->AddField(QStringLiteral("PctOvrPasses"), Float);
  master_->AddField(QStringLiteral("PctOvrTotal"), Float);
  master_->SetIndexFieldNames(QStringLiteral("ItemNo"));
  master_->CreateDataSet();

  // The field order here is a contract with the end of fill, which appends these rows by position:
  // item, subject, eight counts, passes, total, eight percentages, pass percentage, paper passes.
  subj_->Name = QStringLiteral("tblSubjAnls");
  subj_->AddField(QStringLiteral("ItemNo"), Smallint);
  subj_->AddField(QStringLiteral("Subject"), String, 20);
  for (const char* g : kSDtnGrades) subj_->AddField(QStringLiteral("Grd") + QLatin1String(g), Smallint);
  subj_->AddField(QStringLiteral("Passes"), Smallint);
  subj_->AddField(QStringLiteral("Total"), Smallint);
  for (const char* g : kSDtnGrades) subj_->AddField(QStringLiteral("Grd") + QLatin1String(g) + QStringLiteral("Pct"), Float);
  subj_->AddField(QStringLiteral("PassPct"), Float);
  subj_->AddField(QStringLiteral("PaperPasses"), Smallint);  // the students who passed the paper
  subj_->SetIndexFieldNames(QStringLiteral("ItemNo"));
  // The filter reads filterPaper_ at the time a record is tested, so Build has to set the paper
  // before it switches filtering on.
  subj_->OnFilterRecord = [this](Dataset& ds) { return ds.FieldValue(QStringLiteral("Subject")).toString() == filterPaper_; };
  subj_->CreateDataSet();
}

// Defined here because the header only forward-declares MemDataset, and unique_ptr needs the
// complete type to delete it.
TUpsrSDtnData::~TUpsrSDtnData() = default;

// The order matches TUpsrSDtnCriteria::RepType, so a position in this list can serve as the
// criteria's Type.
QStringList TUpsrSDtnData::ReportTypes() {
  return {QStringLiteral("Distinction Listing"), QStringLiteral("Distinction Summary"), QStringLiteral("Subject Analysis"),
          QStringLiteral("Subject Analysis (ALL)")};
}

QList<std::pair<QString, QString>> TUpsrSDtnData::Papers() {
  return {{QStringLiteral("BM (Penulisan)"), QStringLiteral("MA01")}, {QStringLiteral("BM (Pemahaman)"), QStringLiteral("MA02")},
          {QStringLiteral("BC (Penulisan)"), QStringLiteral("CH01")}, {QStringLiteral("BC (Pemahaman)"), QStringLiteral("CH02")},
          {QStringLiteral("BI (Penulisan)"), QStringLiteral("ING01")}, {QStringLiteral("BI (Pemahaman)"), QStringLiteral("ING02")},
          {QStringLiteral("Matematik"), QStringLiteral("MATH")},       {QStringLiteral("Sains"), QStringLiteral("SAINS")}};
}

QString TUpsrSDtnData::PaperField(const QString& subject) {
  static const QMap<QString, QString> fields{{QStringLiteral("MA01"), QStringLiteral("UPSRB1")}, {QStringLiteral("MA02"), QStringLiteral("UPSRB2")},
                                             {QStringLiteral("CH01"), QStringLiteral("UPSRC1")}, {QStringLiteral("CH02"), QStringLiteral("UPSRC2")},
                                             {QStringLiteral("ING01"), QStringLiteral("UPSRE1")}, {QStringLiteral("ING02"), QStringLiteral("UPSRE")},
                                             {QStringLiteral("MATH"), QStringLiteral("UPSRM")},  {QStringLiteral("SAINS"), QStringLiteral("UPSRS")}};
  return fields.value(subject);
}

// Compares only the first character of the two classes, the standard: "6A" to "6C" is accepted,
// "5A" to "6C" is not. Build does not call it, so the caller has to check the range first; fill
// takes the settings of a single standard for all students.
QString TUpsrSDtnData::RangeError(const QString& fromClass, const QString& toClass) {
  return fromClass.left(1) != toClass.left(1) ? QStringLiteral("View only 1 standard at a time!") : QString();
}

QString TUpsrSDtnData::MissingMessage() const {
  return missing_.isEmpty() ? QString()
                            : QStringLiteral("No Result Default for Standard ") + missing_ + QStringLiteral(" ! Its students are not graded.");
}

// Can be called again on the same object, since all results of the previous run are reset first.
// The detail table is filled without an index and the subject table without its filter; both are
// set once the rows are complete. If fill throws, half-filled tables are emptied before the
// exception goes on to the caller.
void TUpsrSDtnData::Build(DbConnection& db, const TUpsrSDtnCriteria& c) {
  master_->EmptyDataSet();
  detail_->SetIndexFieldNames(QString());
  detail_->EmptyDataSet();
  subj_->SetFiltered(false);
  subj_->EmptyDataSet();
  found_ = 0;
  missing_.clear();
  filterPaper_ = c.Paper;
  try {
    fill(db, c);
  } catch (...) {
    master_->EmptyDataSet();
    detail_->EmptyDataSet();
    subj_->EmptyDataSet();
    throw;
  }
  detail_->SetIndexFieldNames(QStringLiteral("Category;CLASS;NAME"));
  // Only "Subject Analysis" narrows the table to the chosen paper; the other types leave the rows
  // of all papers visible. The cursors are moved to the first record afterwards, so they respect
  // the new order and filter.
  subj_->SetFiltered(c.Type == TUpsrSDtnCriteria::Subject);
  master_->First();
  detail_->First();
  subj_->First();
}

void TUpsrSDtnData::fill(DbConnection& db, const TUpsrSDtnCriteria& c) {
  struct TStudent {
    QString code, name, cname, cls, sex, key;
    QVariant regDate;
  };
  QList<TStudent> students;
  {
    // A student without a quit date counts as current. Marks are looked up under OldCode when it
    // is filled and under Code otherwise, while the detail row still shows Code.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Name, CName, Class, Sex, RegDate, OldCode FROM Student "
                                            "WHERE Class >= ? AND Class <= ? AND QDate IS NULL ORDER BY Class, Name"),
                             {c.FromClass, c.ToClass});
    while (q.next()) {
      const QString code = q.value(0).toString();
      const QString old = q.value(6).toString().trimmed();
      students.append({code, q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                       old.isEmpty() ? code : old, q.value(5)});
    }
  }
  found_ = int(students.size());
  if (students.isEmpty()) return;

  const QString standard = students.first().cls.left(1);
  const TStandardSettings settings = TStandardSettings::Load(db, standard);
  // Without result settings the paper list stays empty. The students still get their detail rows,
  // but no marks are loaded and fill returns before the pattern and paper tables.
  if (!settings.HasResultDef) missing_ = standard;
  QList<TStdSubject> papers;
  if (settings.HasResultDef)
    for (const TStdSubject& s : settings.Subjects)
      if (s.UPSRSub == 1) papers.append(s);

  MemDataset marks;
  std::unique_ptr<TYearMarkIndex> index;
  if (!papers.isEmpty()) {
    // Loads the marks of the whole standard, not just the chosen classes: a range of 6B to 6C
    // reads 61 to 6Z. With no papers the index stays null, which is fine because the paper loop
    // that uses it does not run.
    LoadYearMarksOfClasses(marks, db, c.Year, c.FromClass.left(1) + u'1', c.ToClass.left(1) + u'Z');
    index = std::make_unique<TYearMarkIndex>(marks);
  }
  const bool dPasses = settings.PassGrd.contains(u'D');
  const std::array<double, 6> testPercents = settings.TestPercents();
  // Tests 1 to 3 belong to the first semester and 4 to 6 to the second. A chosen period is only
  // shifted from 1..3 to 0..2.
  const int period = c.ByTest ? (c.Test <= 3 ? perSem1 : perSem2) : c.Period - 1;

  // Keyed by paper position from 1, so the map hands the tallies back in the order of the
  // standard's settings.
  QMap<int, TSDtnPaperTally> tallies;
  QList<TDistnStudent> walk;
  int total = 0, passes = 0;
  for (const TStudent& s : students) {
    ++total;
    QVariantHash row;
    row.insert(QStringLiteral("CODE"), s.code);
    row.insert(QStringLiteral("NAME"), s.name);
    row.insert(QStringLiteral("CNAME"), s.cname);
    row.insert(QStringLiteral("CLASS"), s.cls);
    row.insert(QStringLiteral("REGDATE"), s.regDate);
    row.insert(QStringLiteral("UPSRYEAR"), c.Year);
    // The sex is stored under the report's letters, P for F and L for M; any other value leaves
    // the field null.
    if (s.sex == u"F") row.insert(QStringLiteral("SEX"), QStringLiteral("P"));
    else if (s.sex == u"M") row.insert(QStringLiteral("SEX"), QStringLiteral("L"));
    std::array<int, 5> counts{};
    for (qsizetype i = 0; i < papers.size(); ++i) {
      const TStdSubject& p = papers[i];
      const THeldTestMarks& held = index->Of(s.key, p.Subject);
      // "T" stands unless a mark or grade replaces it. Subjects of type "G" take their grade as
      // held; the others get a mark first, and a negative one means there is none. A grade that
      // comes back empty is stored blank in the detail row but still counted under T.
      QString grade = QStringLiteral("T");
      if (p.SubType != u"G") {
        const double mark = c.ByTest ? GetPeriodTestMark(settings, c.Test, held.Marks, period)
                                     : CalcPeriodAverage(settings, p.Subject, held.Marks, period, testPercents);
        if (mark >= 0) grade = GradeFromTable(settings.Grades, RoundCurrency(Currency::FromDouble(mark)).ToDouble());
      } else {
        grade = c.ByTest ? GetPeriodTestGrade(settings, c.Test, held.Grades, period) : LatestTestGrade(settings, held.Grades, period);
      }
      // A subject outside the eight known papers has no detail column, yet it still counts in the
      // student's grades and in its own tally.
      if (const QString field = PaperField(p.Subject); !field.isEmpty()) row.insert(field, grade);
      const int slot = GradeSlot(grade);
      if (slot < 5) ++counts[std::size_t(slot)];
      TSDtnPaperTally& t = tallies[int(i) + 1];
      t.item = int(i) + 1;
      t.subject = p.Subject;
      ++t.grd[std::size_t(slot)];
    }
    static const char* const countFields[] = {"NoGrdA", "NoGrdB", "NoGrdC", "NoGrdD", "NOGrdE"};
    // Zero counts are left out, so those fields stay null instead of showing 0.
    for (std::size_t g = 0; g < 5; ++g)
      if (counts[g] > 0) row.insert(QLatin1String(countFields[g]), counts[g]);
    row.insert(QStringLiteral("Category"), DistnCategory(counts, true));
    detail_->Append();
    for (auto it = row.cbegin(); it != row.cend(); ++it) detail_->FieldByName(it.key()).SetValue(*it);
    detail_->Post();
    // A student passes with at least eight passing papers. With 3 A, 2 B, 2 C and 1 D that is 8
    // when D passes and 7, so not passed, when it does not.
    const int passing = counts[0] + counts[1] + counts[2] + (dPasses ? counts[3] : 0);
    if (passing >= 8) ++passes;
    walk.append({counts, passing >= 8});
  }
  if (papers.isEmpty()) return;

  AppendDistinctions(*master_, walk, c.Minimum, passes, total, true);

  for (const TSDtnPaperTally& t : tallies) {
    QVariantList row{t.item, t.subject};
    for (int g : t.grd) row << g;
    // These two are the same on each row: the students who passed eight papers and all students
    // listed. The passes of this paper alone go in the last column.
    row << passes << total;
    for (int g : t.grd) row << SDtnRatio(g, total);
    // A paper graded with another letter was graded and not passed.
    const int graded = t.grd[0] + t.grd[1] + t.grd[2] + t.grd[3] + t.grd[4] + t.grd[kOther];
    const int passed = t.grd[0] + t.grd[1] + t.grd[2] + (dPasses ? t.grd[3] : 0);
    // Grade percentages are taken over all students, but the pass percentage only over those
    // graded, without T and R. With 40 students, 4 T, 1 R and 25 passes, it is 25 of 35, about
    // 71.4. If nobody was graded it is null, not 0.
    row << (graded > 0 ? QVariant(double(passed) / graded * 100) : QVariant());
    row << passed;
    subj_->AppendRecord(row);
  }
}
