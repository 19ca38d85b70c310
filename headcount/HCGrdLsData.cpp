/*
 * Builds the grade distributions of one subject for one standard and year, as a row per class or a
 * single row for the whole standard. After Build has checked the criteria, fill tallies starting
 * marks and targets in two passes: the stored sheets first, then marks computed through
 * THCRepSource for classes without a sheet. Both passes share the same two tallies, which are
 * reset whenever a row is written. HCGrdLsKeys turns the tallies into key lines, and
 * THCSummaryRows::Append stores them with the subject teacher and the number of students.
 */
#include "HCGrdLsData.h"

#include <QSqlQuery>

#include "framework/General.h"
#include "headcount/HCRepSource.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
// Cuts the value to the field's declared size; a field of size 0 takes the text whole.
void SetGrdText(Dataset& t, const QString& field, const QString& value) {
  Field& f = t.FieldByName(field);
  f.SetValue(f.Size() > 0 ? value.left(f.Size()) : value);
}
}  // namespace

// ---- THCSummaryRows

THCSummaryRows::THCSummaryRows(const QString& name, QObject* owner) : table_(new MemDataset(owner)) {
  table_->setObjectName(name);
  MemDataset& t = *table_;
  const auto s = [&](const char* n, int size) { t.AddField(QLatin1String(n), FieldType::String, size); };
  s("Standard", 1);
  t.AddField(QStringLiteral("TestYear"), FieldType::Smallint);
  s("Class", 2);
  s("Subject", 10);
  s("SubjDesc", 35);
  s("SubjCDesc", 20);
  t.AddField(QStringLiteral("GradeStr"), FieldType::Memo);
  s("TchCode", 10);
  s("TchName", 70);
  s("TchCName", 20);
  t.AddField(QStringLiteral("TotStu"), FieldType::Smallint);
  t.CreateDataSet();
  // Has passes its key values in this same order, so the two must change together.
  t.SetIndexFieldNames(QStringLiteral("Standard;Class;Subject"));
}

THCSummaryRows::~THCSummaryRows() {
  // With an owner, the Qt parent deletes the table; without one this destructor has to.
  if (!table_->parent()) delete table_;
}

void THCSummaryRows::Clear() { table_->EmptyDataSet(); }

bool THCSummaryRows::Has(const QString& standard, const QString& cls, const QString& subject) const {
  return table_->FindKey({standard, cls, subject});
}

void THCSummaryRows::Append(THCRepSource& src, const QString& standard, const QString& cls, const QString& subject,
                            const QString& desc, const QString& cdesc, const THCKeyList& keys) {
  // The first row of a key wins and later ones are dropped, not merged. THCGrdLsData::fill needs
  // this: its second pass asks for a row again, with empty tallies, for a class whose stored sheet
  // already gave one.
  if (Has(standard, cls, subject)) return;
  Dataset& t = *table_;
  t.Append();
  SetGrdText(t, QStringLiteral("Standard"), standard);
  t.FieldByName(QStringLiteral("TestYear")).SetValue(src.Year());
  SetGrdText(t, QStringLiteral("Class"), cls);
  SetGrdText(t, QStringLiteral("Subject"), subject);
  SetGrdText(t, QStringLiteral("SubjDesc"), desc);
  SetGrdText(t, QStringLiteral("SubjCDesc"), cdesc);
  t.FieldByName(QStringLiteral("GradeStr")).SetValue(keys.Text());
  // For class "-" fill gets no teacher here, because the source holds subject teachers by real
  // class codes; the three teacher fields then stay unset.
  const QString tch = src.SubjectTeacher(cls, subject);
  if (!tch.isEmpty()) {
    SetGrdText(t, QStringLiteral("TchCode"), tch);
    SetGrdText(t, QStringLiteral("TchName"), src.Teacher(tch).Name);
    SetGrdText(t, QStringLiteral("TchCName"), src.Teacher(tch).CName);
  }
  // The head count is read from Student and does not depend on the tallies, so it includes
  // students without a mark. Standard "6" with class "-" counts the classes LIKE "6%".
  const bool whole = cls == QLatin1String("-");
  const int students =
      whole ? src.Db()
                  .Scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE QDate IS NULL AND GYear = 0 AND Class LIKE ?"),
                          {standard + u'%'})
                  .toInt()
            : src.Db()
                  .Scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE QDate IS NULL AND GYear = 0 AND Class = ?"), {cls})
                  .toInt();
  t.FieldByName(QStringLiteral("TotStu")).SetValue(students);
  t.Post();
}

// ---- the keys

void HCGrdLsKeys(THCKeyList& keys, const THCTally& upsr, const THCTally& tov, const THCTally& etr, bool dPasses) {
  WriteTallyKeys(keys, QStringLiteral("UPSR"), upsr, upsr.Passes(dPasses));
  WriteTallyKeys(keys, QStringLiteral("TOV"), tov, tov.Passes(dPasses));
  WriteTallyKeys(keys, QStringLiteral("ETR"), etr, etr.Passes(dPasses));
  const QString scaled = QStringLiteral("_C");
  if (upsr.Total > 0) {
    // The "_C" keys of ETR hold the baseline distribution scaled to the number of targets, not the
    // targets themselves.
    const THCTally e = ScaleDistribution(upsr, etr.Total);
    WriteTallyKeys(keys, QStringLiteral("ETR"), e, ScaledPasses(e, dPasses), scaled);
  }
  if (tov.Total <= 0) return;
  // Bringing the starting counts to the number of targets lets the differences below compare
  // distributions of one size. Equal totals need no scaling, so the counts are then used
  // unchanged.
  const THCTally s = tov.Total == etr.Total ? tov : ScaleDistribution(tov, etr.Total);
  WriteTallyKeys(keys, QStringLiteral("TOV"), s, ScaledPasses(s, dPasses), scaled);
  const char letters[] = "ABCDE";
  // Start minus target: 4 A's now against a target of 7 gives DifGrdA = -3, so a negative figure
  // at A means more A's are aimed for.
  for (int g = 0; g < 5; ++g)
    keys.Set(QStringLiteral("DifGrd") + QLatin1Char(letters[g]), QString::number(s.Count[g] - etr.Count[g]));
  // Passes are A to C, plus D where it counts. Starting counts 4, 6, 5, 3 against targets 7, 6, 4,
  // 2 give 15 - 17 = -2, and with D passing -2 + 1 = -1.
  int dif = s.Count[0] + s.Count[1] + s.Count[2] - (etr.Count[0] + etr.Count[1] + etr.Count[2]);
  if (dPasses) dif += s.Count[3] - etr.Count[3];
  keys.Set(QStringLiteral("DifTotP"), QString::number(dif));
  WriteIntermediateKeys(keys, s, etr, dPasses);
}

// ---- THCGrdLsData

THCGrdLsData::THCGrdLsData(QObject* owner) : rows_(QStringLiteral("tblTestD"), owner) {}

THCGrdLsData::~THCGrdLsData() = default;

MemDataset* THCGrdLsData::Rows() const { return rows_.Table(); }

// Both checks run before anything is changed, so rejected criteria leave the rows and missing
// standards of the previous run in place.
void THCGrdLsData::Build(DbConnection& db, const THCGrdLsCriteria& c) {
  const bool standardOk = c.Standard.size() == 1 && c.Standard.at(0) >= u'1' && c.Standard.at(0) <= u'6';
  if (!standardOk) throw EQuorvelError(QStringLiteral("Invalid Standard ") + c.Standard + QStringLiteral(" !"));
  if (const QString e = CodeRangeError(c.Subject, c.Subject, QStringLiteral("Subject")); !e.isEmpty()) throw EQuorvelError(e);
  missing_.clear();
  FillOrEmpty({Rows()}, [&] { fill(db, c); });
  Rows()->First();
}

void THCGrdLsData::fill(DbConnection& db, const THCGrdLsCriteria& c) {
  const QString standard = c.Standard;
  const QString subj = c.Subject;
  // Class codes begin with the standard's digit, so standard "6" covers "6A" to "6Z".
  const QString fromClass = standard + u'A', toClass = standard + u'Z';
  THCRepSource src(db, c.Year, fromClass, toClass);
  if (!src.Usable(standard)) {
    missing_ = src.Missing();
    return;
  }
  const bool byClass = c.Order != QLatin1String("Standard");
  const bool dPasses = src.DPasses(standard);
  THCTally upsr;
  // Without a paper for the subject the baseline total stays 0, and HCGrdLsKeys then leaves out
  // the scaled ETR keys.
  if (const THCPaperDef* p = FirstPaper(src.HeadCount(standard), subj, hcorder::Listing)) {
    upsr.Total = p->Total;
    upsr.Count = p->Grades;
  }
  THCTally tov, etr;
  // A negative value means there is no mark. Start and target are tested separately, so the two
  // totals can differ.
  const auto count = [&](double t, double e) {
    if (t >= 0) tov.Add(src.Grade(standard, t));
    if (e >= 0) etr.Add(src.Grade(standard, e));
  };
  // Clearing the tallies after each row keeps one class's counts out of the next. For the whole
  // standard this runs once, at the end, so the tallies gather both passes.
  const auto row = [&](const QString& cls, const QString& desc, const QString& cdesc) {
    THCKeyList keys;
    HCGrdLsKeys(keys, upsr, tov, etr, dPasses);
    rows_.Append(src, standard, cls, subj, desc, cdesc, keys);
    tov = {};
    etr = {};
  };

  // ---- The stored sheets of the standard's classes.
  {
    QSqlQuery sheets = db.Execute(QStringLiteral("SELECT m.Class, s.Description, s.CDesc FROM HeadCnt m, Subject s "
                                                 "WHERE m.Subject = s.Code AND m.Class >= ? AND m.Class <= ? AND m.Subject = ? "
                                                 "AND m.TestYear = ? ORDER BY m.Class"),
                                  {fromClass, toClass, subj, c.Year});
    while (sheets.next()) {
      const QString cls = sheets.value(0).toString().trimmed();
      QSqlQuery lines = db.Execute(QStringLiteral("SELECT TOV, ETR FROM HeadCntD WHERE Class = ? AND Subject = ? AND TestYear = ? "
                                                  "ORDER BY ItemNo"),
                                   {cls, subj, c.Year});
      while (lines.next()) count(lines.value(0).toDouble(), lines.value(1).toDouble());  // empty reads as 0
      if (byClass) row(cls, sheets.value(1).toString(), sheets.value(2).toString());
    }
  }

  // ---- The classes without a sheet, computed from the marks.
  QString desc, cdesc;
  QSqlQuery subject = db.Execute(QStringLiteral("SELECT Description, CDesc FROM Subject WHERE Code = ?"), {subj});
  const bool known = subject.next();
  if (known) {
    desc = subject.value(0).toString();
    cdesc = subject.value(1).toString();
    const THCPaperDef* paper = FirstPaper(src.HeadCount(standard), subj, hcorder::Listing);
    const int rate = paper ? paper->Rate : 0;
    const QList<THCRepStudent> students = src.Students(fromClass, toClass);
    // The outer loop has no step of its own: the inner loop moves i past one class, which works
    // because Students returns the list ordered by class. Students of a class with a stored sheet
    // are walked over but not counted again.
    for (qsizetype i = 0; i < students.size();) {
      const QString cls = students[i].Class;
      const bool stored = src.HasSheet(cls, subj);
      for (; i < students.size() && students[i].Class == cls; ++i) {
        if (stored) continue;
        const double t = src.ComputedTov(standard, students[i].Code, subj);
        count(t, THCRepSource::ComputedEtr(t, rate));
      }
      if (byClass) row(cls, desc, cdesc);
    }
  }
  // Written even when neither pass counted a mark.
  if (!byClass) row(QStringLiteral("-"), desc, cdesc);
}
