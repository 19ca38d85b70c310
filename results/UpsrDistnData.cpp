/*
 * Reads the year's students once and derives three tables from their grades. Build resets the
 * tables and calls fill, which makes a detail row for each student while it tallies grades per
 * paper and collects grade patterns. The patterns then become the master rows and the tallies the
 * subject rows. Records are appended by position, so the field order in the constructor and the
 * value order in fill must change together. Indexes and the paper filter that depend on the
 * criteria are set only after the rows are in.
 */
#include "UpsrDistnData.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>
#include <algorithm>

#include "framework/UpsrPapers.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
// The position in this list is the index into the seven-place count arrays. The first five are the
// grades of a pattern; T and R are counted but stay outside it.
const char* const kGrades[] = {"A", "B", "C", "D", "E", "T", "R"};

struct TPaperTally {
  // The paper's order, which also becomes ItemNo. An empty caption marks a tally not yet set up.
  int item = 0;
  QString caption, kod;
  std::array<int, 7> grd{};
};

// A whole of 0 gives 0 instead of a division by zero; 3 of 8 gives 37.5.
double Ratio(int part, int whole) { return whole > 0 ? double(part) / whole * 100 : 0.0; }
}  // namespace

QString DistnCategory(const std::array<int, 5>& n, bool blankZero) {
  const auto count = [blankZero](int v) { return blankZero && v == 0 ? QString() : QString::number(v); };
  return QStringLiteral("%1 A, %2 B, %3 C, %4 D, %5 E").arg(count(n[0]), count(n[1]), count(n[2]), count(n[3]), count(n[4]));
}

void AppendDistinctions(MemDataset& master, QList<TDistnStudent> students, const std::array<int, 5>& minimum, int passes,
                        int total, bool blankZero) {
  // Arrays compare from the first place on, so the fewest A come first and equal patterns lie side
  // by side for the walk below. The list is a copy, and the caller's order is untouched.
  std::stable_sort(students.begin(), students.end(),
                   [](const TDistnStudent& a, const TDistnStudent& b) { return a.Counts < b.Counts; });
  int item = 1000;
  for (qsizetype i = 0; i < students.size();) {
    qsizetype j = i;
    int count = 0;
    // The answer depends on the counts alone, so one test holds for the whole group of equal
    // patterns.
    const bool qualifies = TUpsrDistnData::Qualifies(students[i].Counts, minimum);
    for (; j < students.size() && students[j].Counts == students[i].Counts; ++j)
      if (qualifies && students[j].PassAll) ++count;
    if (count > 0) {
      // A number is used up only by a pattern that is listed, so there are no gaps. With 5 A, 3 B
      // and 8 A both listed, the first gets 999 and the second 998, and the index on ItemNo puts 8
      // A on top.
      --item;
      master.AppendRecord({item, DistnCategory(students[i].Counts, blankZero), count, passes, total, Ratio(count, passes),
                           Ratio(count, total)});
    }
    i = j;
  }
}

TUpsrDistnData::TUpsrDistnData(TdmMain& main)
    : main_(main), master_(std::make_unique<MemDataset>()), detail_(std::make_unique<MemDataset>()),
      subj_(std::make_unique<MemDataset>()) {
  detail_->Name = QStringLiteral("tblDetail");
  detail_->AddField(QStringLiteral("Category"), FieldType::String, 30);
  detail_->AddField(QStringLiteral("CODE"), FieldType::String, 10, true);
  detail_->AddField(QStringLiteral("NAME"), FieldType::String, 70);
  detail_->AddField(QStringLiteral("CNAME"), FieldType::String, 12);
  detail_->AddField(QStringLiteral("CLASS"), FieldType::String, 2);
  detail_->AddField(QStringLiteral("SEX"), FieldType::String, 1);
  detail_->AddField(QStringLiteral("REGDATE"), FieldType::DateTime);
  detail_->AddField(QStringLiteral("QDATE"), FieldType::DateTime);
  detail_->AddField(QStringLiteral("UPSRKOD"), FieldType::String, 1);
  detail_->AddField(QStringLiteral("UPSRYEAR"), FieldType::Smallint);
  detail_->AddField(QStringLiteral("UPSRNO"), FieldType::String, 15);
  for (const char* f : {"UPSRC1", "UPSRC2", "UPSRB1", "UPSRB2", "UPSRE1", "UPSRE", "UPSRM", "UPSRS", "UPSRP"})
    detail_->AddField(QString::fromLatin1(f), FieldType::String, 2);
  detail_->AddField(QStringLiteral("UPSRSP"), FieldType::String, 3);
  for (const char* f : {"NoGrdA", "NoGrdB", "NoGrdC", "NoGrdD", "NOGrdE", "NoGrdT", "NoGrdR"})
    detail_->AddField(QString::fromLatin1(f), FieldType::Smallint);
  detail_->CreateDataSet();

  master_->Name = QStringLiteral("tblMaster");
  master_->AddField(QStringLiteral("ItemNo"), FieldType::Smallint);
  master_->AddField(QStringLiteral("Category"), FieldType::String, 30);
  master_->AddField(QStringLiteral("TotCnt"), FieldType::Smallint);
  master_->AddField(QStringLiteral("Passes"), FieldType::Smallint);
  master_->AddField(QStringLiteral("Total"), FieldType::Smallint);
  master_->AddField(QStringLiteral("PctOvrPasses"), FieldType::Float);
  master_->AddField(QStringLiteral("PctOvrTotal"), FieldType::Float);
  master_->SetIndexFieldNames(QStringLiteral("ItemNo"));
  master_->CreateDataSet();

  subj_->Name = QStringLiteral("tblSubjAnls");
  subj_->AddField(QStringLiteral("ItemNo"), FieldType::Smallint);
  subj_->AddField(QStringLiteral("Subject"), FieldType::String, 20);
  for (const char* g : kGrades) subj_->AddField(QStringLiteral("Grd") + QString::fromLatin1(g), FieldType::Smallint);
  subj_->AddField(QStringLiteral("Passes"), FieldType::Smallint);
  subj_->AddField(QStringLiteral("Total"), FieldType::Smallint);
  for (const char* g : kGrades) subj_->AddField(QStringLiteral("Grd") + QString::fromLatin1(g) + QStringLiteral("Pct"), FieldType::Float);
  subj_->AddField(QStringLiteral("PassPct"), FieldType::Float);
  subj_->AddField(QStringLiteral("UPSRKod"), FieldType::String, 20);
  subj_->SetIndexFieldNames(QStringLiteral("ItemNo"));
  // The handler reads the caption at filter time, so Build can choose another paper without
  // setting the handler again.
  subj_->OnFilterRecord = [this](Dataset& ds) { return ds.FieldValue(QStringLiteral("Subject")).toString() == filterPaper_; };
  subj_->CreateDataSet();
}

TUpsrDistnData::~TUpsrDistnData() = default;

QStringList TUpsrDistnData::ReportTypes() {
  return {QStringLiteral("UPSR Distinction Listing"), QStringLiteral("UPSR Distinction Summary"),
          QStringLiteral("UPSR Subject Analysis"), QStringLiteral("UPSR Subject Analysis (ALL)")};
}

QString TUpsrDistnData::MinimumError(const std::array<int, 5>& minimum) {
  int sum = 0;
  for (int m : minimum) sum += m;
  // The limit is the number of papers. The default minimum of 8 C just fits, while 1 A and 8 C add
  // up to 9 and are refused.
  return sum > 8 ? QStringLiteral("A + B + C + D + E must not greater than 8") : QString();
}

// A shortfall in one grade is forgiven when the student has at least one better grade; only the
// minimum of A has nothing above it. With the minimum 0, 0, 8, 0, 0, the counts 1, 2, 3, 2, 0
// qualify through the A and B, while 0, 0, 7, 1, 0 fail at C.
bool TUpsrDistnData::Qualifies(const std::array<int, 5>& n, const std::array<int, 5>& min) {
  if (n[0] < min[0]) return false;
  if (n[1] < min[1] && n[0] == 0) return false;
  if (n[2] < min[2] && n[0] + n[1] == 0) return false;
  if (n[3] < min[3] && n[0] + n[1] + n[2] == 0) return false;
  if (n[4] < min[4] && n[0] + n[1] + n[2] + n[3] == 0) return false;
  return true;
}

QString TUpsrDistnData::MissingMessage() const {
  return missing_ ? QStringLiteral("Standard 6 has no result settings: the UPSR distinction analysis is empty !") : QString();
}

void TUpsrDistnData::Build(const TUpsrDistnCriteria& c) {
  master_->EmptyDataSet();
  // The index is taken off while rows are added and set again once the table is full.
  detail_->SetIndexFieldNames(QString());
  detail_->EmptyDataSet();
  // The filter of an earlier build must not act on the rows of this one, so it is off until the
  // new rows and caption are in place.
  subj_->SetFiltered(false);
  subj_->EmptyDataSet();
  found_ = 0;
  missing_ = false;
  const TUpsrPaper* chosen = FindUpsrPaper(c.Paper);
  filterPaper_ = chosen ? chosen->Caption : QString();
  try {
    fill(c);
  } catch (...) {
    // A failure halfway leaves no partly filled table behind, and the caller still gets the
    // exception.
    master_->EmptyDataSet();
    detail_->EmptyDataSet();
    subj_->EmptyDataSet();
    throw;
  }
  detail_->SetIndexFieldNames(QStringLiteral("Category;CLASS;NAME"));
  subj_->SetFiltered(c.Type == TUpsrDistnCriteria::Subject);
  master_->First();
  detail_->First();
  subj_->First();
}

void TUpsrDistnData::fill(const TUpsrDistnCriteria& c) {
  DbConnection& db = *main_.db;
  QList<QVariantMap> students;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code,Name,CName,Class,Sex,RegDate,QDate,UPSRYear,UPSRKod,UPSRNo,UPSRB1,"
                                            "UPSRB2,UPSRC1,UPSRC2,UPSRE1,UPSRE,UPSRM,UPSRS,UPSRP,UPSRSP FROM Student WHERE "
                                            "Class BETWEEN ? AND ? AND UPSRYear=? ORDER BY Class, Name"),
                             {c.FromClass, c.ToClass, c.Year});
    while (q.next()) {
      QVariantMap s;
      const QSqlRecord r = q.record();
      // The keys are put in upper case, so the lookups below do not depend on how the database
      // spells its column names.
      for (int i = 0; i < r.count(); ++i) s.insert(r.fieldName(i).toUpper(), q.value(i));
      students << s;
    }
  }
  // The count is set before the settings are looked up, so the caller can tell "no students" from
  // "students but no settings".
  found_ = students.size();
  if (students.isEmpty()) return;
  QSqlQuery rd = db.Execute(QStringLiteral("SELECT PassGrd FROM ResultDef WHERE Standard='6'"));
  if (!rd.next()) {
    missing_ = true;
    return;
  }
  const bool dPasses = rd.value(0).toString().contains(u'D');
  const bool all = c.Type == TUpsrDistnCriteria::SubjectAll;
  const TUpsrPaper* chosen = FindUpsrPaper(c.Paper);
  // Any code group other than "2" takes the first text.
  const QString groupText = CodeGroups().value(c.CodeGroup == u"2" ? 1 : 0);

  // The map is walked by rising key, which gives the subject rows their paper order. A paper for
  // which no grade was tallied has no entry and so no row.
  QMap<int, TPaperTally> tallies;  // by paper order
  int total = 0, passes = 0;
  QList<TDistnStudent> patterns;
  for (const QVariantMap& s : students) {
    const QString kod = s.value(QStringLiteral("UPSRKOD")).toString();
    std::array<int, 7> counts{};
    for (int g = 0; g < 7; ++g) {
      const QString grade = QString::fromLatin1(kGrades[g]);
      for (const TUpsrPaper& p : UpsrPapers()) {
        if (s.value(p.Field).toString() != grade) continue;
        // The student's own count is raised before the code group is tested. A BM paper of the
        // other group thus still belongs to his pattern and his passes, though it is missing from
        // the paper's tally.
        ++counts[g];
        if (!all && p.IsBM() && kod != c.CodeGroup) continue;
        TPaperTally& t = tallies[p.Order];
        if (t.caption.isEmpty()) {
          t.item = p.Order;
          t.caption = p.Caption;
          if (p.IsBM()) t.kod = groupText;
        }
        ++t.grd[g];
      }
    }
    const QString sex = s.value(QStringLiteral("SEX")).toString();
    const QString category = DistnCategory({counts[0], counts[1], counts[2], counts[3], counts[4]});
    QVariantList row{category};
    for (const char* f : {"CODE", "NAME", "CNAME", "CLASS"}) row << s.value(QString::fromLatin1(f));
    // F becomes P and M becomes L; another value is stored as null.
    row << (sex == u"F" ? QVariant(QStringLiteral("P")) : sex == u"M" ? QVariant(QStringLiteral("L")) : QVariant());
    for (const char* f : {"REGDATE", "QDATE", "UPSRKOD", "UPSRYEAR", "UPSRNO", "UPSRC1", "UPSRC2", "UPSRB1", "UPSRB2", "UPSRE1",
                          "UPSRE", "UPSRM", "UPSRS", "UPSRP", "UPSRSP"})
      row << s.value(QString::fromLatin1(f));
    for (int n : counts) row << n;
    detail_->AppendRecord(row);

    const int passing = counts[0] + counts[1] + counts[2] + (dPasses ? counts[3] : 0);
    // When one BM paper is analysed, students of the other code group are left out of total and
    // passes too, so the percentages rest on the group shown. The other report types leave out
    // nobody.
    const bool excluded = c.Type == TUpsrDistnCriteria::Subject && chosen && chosen->IsBM() && kod != c.CodeGroup;
    if (!excluded) {
      ++total;
      // T, R and E do not count as passes, nor D unless the settings list it. Seven passes and one
      // E therefore do not make a full pass.
      if (passing >= 8) ++passes;
    }
    patterns.append({{counts[0], counts[1], counts[2], counts[3], counts[4]}, passing >= 8});
  }

  AppendDistinctions(*master_, patterns, c.Minimum, passes, total);

  for (const TPaperTally& t : tallies) {
    QVariantList row{t.item, t.caption};
    for (int g : t.grd) row << g;
    row << passes << total;
    for (int g : t.grd) row << Ratio(g, total);
    // Those with T or R are not among the ones who sat, so PassPct has a smaller base than the
    // grade percentages above it. With 2 A, 3 B, 1 C, 2 D and 2 T, 8 sat and 6 passed, which gives
    // 75, or 100 when D passes. If nobody sat, the percentage is null, not 0.
    const int sat = t.grd[0] + t.grd[1] + t.grd[2] + t.grd[3] + t.grd[4];
    const int passed = t.grd[0] + t.grd[1] + t.grd[2] + (dPasses ? t.grd[3] : 0);
    row << (sat > 0 ? QVariant(double(passed) / sat * 100) : QVariant()) << (t.kod.isEmpty() ? QVariant() : QVariant(t.kod));
    subj_->AppendRecord(row);
  }
}
