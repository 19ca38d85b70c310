/*
 * Builds the grade distributions of one subject as rows of key lines. In fill, countLine adds a
 * student's grades to a shared set of tallies, and row turns these tallies into keys, appends them
 * and sets the tallies back to zero. Stored sheets are read first, then classes without a sheet
 * are computed from marks. By class the tallies are written at the end of a class; by standard
 * they run on through both parts and are written once at the end.
 */
#include "HCSumData.h"

#include <QSqlQuery>

#include "framework/General.h"
#include "headcount/HCRepSource.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

void HCSumKeys(THCKeyList& keys, const THCTally& upsr, const THCTally& tov, const THCTally& etr,
               const std::array<THCTally, 4>& ati, bool dPasses) {
  // These families count passes directly, while the intermediate targets get theirs inside
  // WriteIntermediateKeys, where D is a remainder.
  WriteTallyKeys(keys, QStringLiteral("UPSR"), upsr, upsr.Passes(dPasses));
  WriteTallyKeys(keys, QStringLiteral("TOV"), tov, tov.Passes(dPasses));
  WriteTallyKeys(keys, QStringLiteral("ETR"), etr, etr.Passes(dPasses));
  for (int k = 0; k < 4; ++k) WriteTallyKeys(keys, QStringLiteral("AT%1").arg(k + 1), ati[k], ati[k].Passes(dPasses));
  WriteIntermediateKeys(keys, tov, etr, dPasses);
}

THCSumData::THCSumData(QObject* owner) : rows_(QStringLiteral("tblSummary"), owner) {}

THCSumData::~THCSumData() = default;

MemDataset* THCSumData::Rows() const { return rows_.Table(); }

void THCSumData::Build(DbConnection& db, const THCountCriteria& c) {
  CheckHCRanges(c.FromClass, c.ToClass, c.FromSubject, c.ToSubject, QStringLiteral("Subject"));
  missing_.clear();
  FillOrEmpty({Rows()}, [&] { fill(db, c); });
  Rows()->First();
}

void THCSumData::fill(DbConnection& db, const THCountCriteria& c) {
  // Only the lower end of the subject range is used; the upper end matters just for the range
  // check in Build.
  const QString subj = c.FromSubject;
  THCRepSource src(db, c.Year, c.FromClass, c.ToClass);
  const bool byClass = c.Order != QLatin1String("Standard");
  THCTally upsr, tov, etr;
  std::array<THCTally, 4> ati{};
  QString lastStd;  // the standard last met: its pass grades, the label of the row by standard
  // A negative mark is left out of its tally altogether, so the totals of the families can differ
  // for the same class: a student with a starting mark but no second tracked test raises tov and
  // not ati[1].
  const auto countLine = [&](const QString& standard, const THCRepStudent& s, double t, double e) {
    if (t >= 0) tov.Add(src.Grade(standard, t));
    if (e >= 0) etr.Add(src.Grade(standard, e));
    for (int k = 1; k <= 4; ++k)
      if (const double m = src.TrackedMark(standard, k, s.Code, subj); m >= 0) ati[k - 1].Add(src.Grade(standard, m));
    // The sheet order decides which paper supplies the UPSR grade when the subject is set for more
    // than one.
    const THCPaperDef* p = FirstPaper(src.HeadCount(standard), subj, hcorder::Sheet);
    if (const QString g = p ? s.Upsr.value(p->Paper).trimmed() : QString(); !g.isEmpty()) upsr.Add(g);
  };
  const auto row = [&](const QString& standard, const QString& cls, const QString& desc, const QString& cdesc) {
    THCKeyList keys;
    HCSumKeys(keys, upsr, tov, etr, ati, src.DPasses(standard));
    rows_.Append(src, standard, cls, subj, desc, cdesc, keys);
    // Without this reset the next class would also contain the students of the classes before it.
    upsr = tov = etr = {};
    ati = {};
  };

  // ---- The stored sheets.
  {
    QSqlQuery sheets = db.Execute(QStringLiteral("SELECT m.Class, s.Description, s.CDesc FROM HeadCnt m, Subject s "
                                                 "WHERE m.Subject = s.Code AND m.Class >= ? AND m.Class <= ? AND m.Subject = ? "
                                                 "AND m.TestYear = ? ORDER BY m.Class"),
                                  {c.FromClass, c.ToClass, subj, c.Year});
    // The left join keeps sheet lines whose student has no Student record; their starting and
    // target marks still count.
    const QString linesSQL = QStringLiteral("SELECT m.StuID, m.TOV, m.ETR, s.Name, s.CName, s.Sex, s.ResultGrp, ") +
                             THCRepSource::UpsrColumns() +
                             QStringLiteral(" FROM HeadCntD m LEFT JOIN Student s ON m.StuID = s.Code "
                                            "WHERE m.Class = ? AND m.Subject = ? AND m.TestYear = ? ORDER BY m.ItemNo");
    while (sheets.next()) {
      const QString cls = sheets.value(0).toString().trimmed();
      const QString standard = cls.left(1);
      if (!src.Usable(standard)) continue;
      lastStd = standard;
      QSqlQuery lines = db.Execute(linesSQL, {cls, subj, c.Year});
      while (lines.next()) {
        THCRepStudent s = THCRepSource::StudentOf(lines);
        // The query selects no code from Student, so it is taken from the sheet line; TrackedMark
        // needs it.
        s.Code = lines.value(0).toString().trimmed();
        countLine(standard, s, lines.value(1).toDouble(), lines.value(2).toDouble());  // empty reads as 0
      }
      if (byClass) row(standard, cls, sheets.value(1).toString(), sheets.value(2).toString());
    }
  }

  // ---- The classes without a sheet, computed from the marks.
  QSqlQuery subject = db.Execute(QStringLiteral("SELECT Description, CDesc FROM Subject WHERE Code = ?"), {subj});
  QString desc, cdesc;
  if (subject.next()) {
    desc = subject.value(0).toString();
    cdesc = subject.value(1).toString();
    const QList<THCRepStudent> students = src.Students(c.FromClass, c.ToClass);
    // Takes one class per round and relies on classmates standing next to each other in the list.
    for (qsizetype i = 0; i < students.size();) {
      const QString cls = students[i].Class;
      const QString standard = students[i].Standard();
      const bool usable = src.Usable(standard);
      if (usable) lastStd = standard;
      // A class with a sheet was already counted above; counting it again would double its
      // students in the row by standard.
      const bool skip = !usable || src.HasSheet(cls, subj);
      const THCPaperDef* paper = usable ? FirstPaper(src.HeadCount(standard), subj, hcorder::Sheet) : nullptr;
      // The index must move on for skipped students too, or the outer loop would never end.
      for (; i < students.size() && students[i].Class == cls; ++i) {
        if (skip) continue;
        const double t = src.ComputedTov(standard, students[i].Code, subj);
        countLine(standard, students[i], t, THCRepSource::ComputedEtr(t, paper ? paper->Rate : 0));
      }
      if (byClass && usable) row(standard, cls, desc, cdesc);
    }
  }
  // An empty lastStd means that no usable class was met, and then no row is written. Otherwise the
  // pass rule of that last standard applies to the whole row.
  if (!byClass && !lastStd.isEmpty()) row(lastStd, QStringLiteral("-"), desc, cdesc);
  missing_ = src.Missing();
}
