/*
 * Puts the marks, targets and grades of a student for up to eight papers on one line, with grade
 * counts per family, and lists the classes involved. Two passes feed the same maps: the stored
 * sheets, then computed marks for the class and subject pairs without a sheet. Both go through
 * fillPapers, so a line can gather its papers from either pass. The work tables are written only
 * after both passes are done, because a line grows subject by subject. THCRepSource supplies
 * settings, marks and names throughout.
 */
#include "HCSubjData.h"

#include <QMap>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <optional>

#include "framework/General.h"
#include "framework/ResultCalc.h"
#include "framework/UpsrPapers.h"
#include "framework/kvSchema.h"
#include "headcount/HCGradeData.h"
#include "headcount/HCRepSource.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
const char kSubjLetters[] = "ABCDE";
// The order is fixed: TPaperColumn::Grades and TSubjLine::Counts use the same index, 0 for TOV, 1
// for ETR and 2 to 5 for ATI1 to ATI4. The names also build field names, as in "ATI1" + "G" + "A".
const QStringList kFamilies = {"TOV", "ETR", "ATI1", "ATI2", "ATI3", "ATI4"};

void SetSubjText(Dataset& t, const QString& field, const QString& value) {
  Field& f = t.FieldByName(field);
  f.SetValue(f.Size() > 0 ? value.left(f.Size()) : value);
}

// The widest UPSR grade the student record holds ("B+"), so no grade is cut in print.
int UpsrGradeWidth() {
  // Stays 1 if the schema has no Student table or none of the papers' fields.
  int width = 1;
  if (const TSchemaTable* t = FindSchemaTable(QStringLiteral("Student")))
    for (const TUpsrPaper& p : UpsrPapers())
      for (const TSchemaField& f : t->Fields)
        if (p.Field.compare(QLatin1String(f.Name), Qt::CaseInsensitive) == 0) width = std::max(width, f.Size);
  return width;
}

// One paper of one student. An empty Tov or Ati means no mark, and its field is then left unset
// instead of showing 0; the matching grade is an empty string.
struct TPaperColumn {
  QString Upsr;
  std::optional<double> Tov;
  double Etr = 0;
  std::array<std::optional<double>, 4> Ati{};
  std::array<QString, 6> Grades;  // TOV, ETR, ATI1..ATI4
};

// One row of tblTestD in the making. Papers follows hcorder::Listing, so index 0 becomes UPSR1 and
// the MP1 fields; an entry stays empty until a subject fills that paper.
struct TSubjLine {
  THCRepStudent Student;
  QString Standard, Class;
  int SeqNo = 0;
  std::array<std::optional<TPaperColumn>, 8> Papers;
  std::array<THCGradeCounts, 6> Counts{};  // TOV, ETR, ATI1..ATI4
};

struct TSubjClass {
  QString Standard, Class;
  int Year = 0;
};

// The seat number is padded to eight digits so that text order equals number order: 7 and 12
// become "00000007" and "00000012", while unpadded "12" would sort before "7".
QString LineKey(const QString& standard, const QString& cls, int seq) {
  return standard + u'\t' + cls + u'\t' + QStringLiteral("%1").arg(seq, 8, 10, QLatin1Char('0'));
}
}  // namespace

THCSubjData::THCSubjData(QObject* owner) {
  tblTest = new MemDataset(owner);
  tblTest->setObjectName(QStringLiteral("tblTest"));
  {
    MemDataset& t = *tblTest;
    const auto s = [&](const char* n, int size) { t.AddField(QLatin1String(n), FieldType::String, size); };
    s("Standard", 1);
    s("Class", 2);
    t.AddField(QStringLiteral("TestYear"), FieldType::Smallint);
    s("CDesc", 50);  // as long as the class table keeps it
    s("FormTch", 10);
    s("TchName", 70);
    s("TchCName", 20);
    t.CreateDataSet();
    t.SetIndexFieldNames(QStringLiteral("Standard;Class"));
  }
  tblTestD = new MemDataset(owner);
  tblTestD->setObjectName(QStringLiteral("tblTestD"));
  MemDataset& t = *tblTestD;
  const auto s = [&](const QString& n, int size) { t.AddField(n, FieldType::String, size); };
  const auto f = [&](const QString& n) { t.AddField(n, FieldType::Float); };
  s(QStringLiteral("Standard"), 1);
  s(QStringLiteral("Class"), 2);
  t.AddField(QStringLiteral("SeqNo"), FieldType::Integer);
  s(QStringLiteral("StuID"), 10);
  s(QStringLiteral("StuName"), 70);
  s(QStringLiteral("StuCName"), 20);
  s(QStringLiteral("Sex"), 1);
  s(QStringLiteral("RESULTGRP"), 20);
  for (int n = 1; n <= 8; ++n) s(QStringLiteral("UPSR%1").arg(n), UpsrGradeWidth());
  for (int n = 1; n <= 8; ++n) {
    const QString mp = QStringLiteral("MP%1").arg(n);
    f(mp + QStringLiteral("TOV"));
    f(mp + QStringLiteral("ETR"));
    s(mp + QStringLiteral("TOVG"), 1);
    s(mp + QStringLiteral("ETRG"), 1);
    for (int k = 1; k <= 4; ++k) {
      f(mp + QStringLiteral("ATI%1").arg(k));
      s(mp + QStringLiteral("ATI%1G").arg(k), 1);
    }
  }
  // Gives each family five counters, such as TOVGA to TOVGE, next to the text field TOVG. With
  // eight papers the text needs at most five parts of three characters, 15 in all, which fits its
  // 20.
  for (const QString& fam : kFamilies)
    for (int g = 0; g < 5; ++g) t.AddField(fam + u'G' + QLatin1Char(kSubjLetters[g]), FieldType::Smallint);
  for (const QString& fam : kFamilies) s(fam + u'G', 20);
  t.CreateDataSet();
  t.SetIndexFieldNames(QStringLiteral("Standard;Class;SeqNo"));
}

// Tables made with an owner are left to their Qt parent; the others are deleted here.
THCSubjData::~THCSubjData() {
  if (!tblTest->parent()) delete tblTest;
  if (!tblTestD->parent()) delete tblTestD;
}

void THCSubjData::Build(DbConnection& db, const THCSubjCriteria& c) {
  // The ranges are checked before the missing list and the tables are touched.
  CheckHCRanges(c.FromClass, c.ToClass, c.FromCode, c.ToCode, QStringLiteral("Student ID"));
  missing_.clear();
  FillOrEmpty({tblTest, tblTestD}, [&] { fill(db, c); });
  tblTest->First();
  tblTestD->First();
}

void THCSubjData::fill(DbConnection& db, const THCSubjCriteria& c) {
  THCRepSource src(db, c.Year, c.FromClass, c.ToClass);
  QMap<QString, TSubjClass> classes;  // standard TAB class
  QMap<QString, TSubjLine> lines;
  // Both passes call this repeatedly for the same class; the first call fixes the entry.
  const auto classRow = [&](const QString& standard, const QString& cls, int year) {
    const QString key = standard + u'\t' + cls;
    if (!classes.contains(key)) classes.insert(key, {standard, cls, year});
  };
  // Finds or creates the line. An empty Standard marks a fresh entry, so the student's data come
  // from the first call and later subjects only add papers. The stored pass gives the sheet's
  // ItemNo as seq and the computed pass the student's SeqNo; equal numbers in a class meet in one
  // row.
  const auto line = [&](const QString& standard, const QString& cls, int seq, const THCRepStudent& s) -> TSubjLine& {
    TSubjLine& l = lines[LineKey(standard, cls, seq)];
    if (l.Standard.isEmpty()) {
      l.Student = s;
      l.Standard = standard;
      l.Class = cls;
      l.SeqNo = seq;
    }
    return l;
  };
  // Every paper the subject maps to, from the student's TOV and the ETR the paper gives it.
  const auto fillPapers = [&](TSubjLine& l, const QString& subject, double tov, const std::function<double(int rate)>& etrOf) {
    const THeadCountDef& hc = src.HeadCount(l.Standard);
    for (int n = 0; n < 8; ++n) {
      // A paper without settings yields a default definition with an empty subject and is skipped.
      // The loop goes on after a match, since one subject may serve several papers.
      const THCPaperDef& p = hc.Papers.value(hcorder::Listing.at(n));
      if (p.Subject.isEmpty() || p.Subject != subject) continue;
      TPaperColumn col;
      col.Upsr = l.Student.Upsr.value(p.Paper);
      // The target is asked per paper because papers of the same subject can have different rates.
      // The stored pass ignores the rate and returns the sheet's own target.
      col.Etr = etrOf(p.Rate);
      if (tov >= 0) {
        col.Tov = tov;
        col.Grades[0] = src.Grade(l.Standard, tov);
      }
      if (col.Etr >= 0) col.Grades[1] = src.Grade(l.Standard, col.Etr);
      for (int k = 1; k <= 4; ++k) {
        // A semester or year average prints as the marks do: to two decimals.
        const double m = src.TrackedMark(l.Standard, k, l.Student.Code, subject);
        if (m < 0) continue;
        col.Ati[k - 1] = RoundResultMark(m).ToDouble();
        // Graded from the unrounded mark, so the rounding for print does not influence the grade.
        col.Grades[1 + k] = src.Grade(l.Standard, m);
      }
      for (int fam = 0; fam < 6; ++fam) {
        // The length test is needed because indexOf finds an empty string at position 0, which
        // would count a missing grade as an A. A longer text such as "BC" would likewise be found
        // and counted as a B.
        const qsizetype g = col.Grades[fam].size() == 1 ? QStringLiteral("ABCDE").indexOf(col.Grades[fam]) : -1;
        if (g >= 0) ++l.Counts[fam][g];
      }
      l.Papers[n] = col;
    }
  };

  // ---- The stored sheets.
  {
    struct TSheet {
      QString Class, Subject;
      int Year = 0;
    };
    QList<TSheet> sheets;
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Class, Subject, TestYear FROM HeadCnt WHERE Class >= ? AND Class <= ? AND "
                                            "Subject >= ? AND Subject <= ? AND TestYear = ? ORDER BY Class, Subject"),
                             {c.FromClass, c.ToClass, c.FromSubject, c.ToSubject, c.Year});
    while (q.next()) sheets.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toInt()});
    // The LEFT JOIN keeps a sheet line whose student record is gone; its name and UPSR grades are
    // then empty.
    const QString linesSQL = QStringLiteral("SELECT m.ItemNo, m.StuID, m.TOV, m.ETR, s.Name, s.CName, s.Sex, s.ResultGrp, ") +
                             THCRepSource::UpsrColumns() +
                             QStringLiteral(" FROM HeadCntD m LEFT JOIN Student s ON m.StuID = s.Code WHERE m.Class = ? AND "
                                            "m.Subject = ? AND m.TestYear = ? AND m.StuID BETWEEN ? AND ? ORDER BY m.ItemNo");
    for (const TSheet& sh : sheets) {
      const QString standard = sh.Class.left(1);
      if (!src.Usable(standard)) continue;
      // Added before the lines are read, so a class appears in tblTest even if its sheet has no
      // line in the student range.
      classRow(standard, sh.Class, sh.Year);
      QSqlQuery l = db.Execute(linesSQL, {sh.Class, sh.Subject, sh.Year, c.FromCode, c.ToCode});
      while (l.next()) {
        THCRepStudent s = THCRepSource::StudentOf(l);
        // Taken from the sheet line, not from Student. fillPapers looks up the tracked marks by
        // this code.
        s.Code = l.value(1).toString().trimmed();
        const double etr = l.value(3).toDouble();  // empty reads as 0
        fillPapers(line(standard, sh.Class, l.value(0).toInt(), s), sh.Subject, l.value(2).toDouble(), [etr](int) { return etr; });
      }
    }
  }

  // ---- The classes without a sheet, computed for every UPSR subject.
  const QList<THCRepStudent> students = src.Students(c.FromClass, c.ToClass, c.FromCode, c.ToCode);
  QSqlQuery subjects = db.Execute(QStringLiteral("SELECT Code FROM Subject WHERE UPSRSub = 1 ORDER BY Code"));
  while (subjects.next()) {
    const QString subject = subjects.value(0).toString().trimmed();
    for (const THCRepStudent& s : students) {
      const QString standard = s.Standard();
      // Leaves out pairs the first pass covers, so their papers are not counted twice. Usable
      // comes first, so an unusable standard is recorded even where its classes have sheets.
      if (!src.Usable(standard) || src.HasSheet(s.Class, subject)) continue;
      classRow(standard, s.Class, c.Year);
      const double tov = src.ComputedTov(standard, s.Code, subject);
      // Here the target follows from the starting mark and the rate of the paper being filled.
      fillPapers(line(standard, s.Class, s.SeqNo, s), subject, tov, [tov](int rate) { return THCRepSource::ComputedEtr(tov, rate); });
    }
  }

  // ---- The work tables.
  for (const TSubjClass& k : std::as_const(classes)) {
    Dataset& t = *tblTest;
    t.Append();
    SetSubjText(t, QStringLiteral("Standard"), k.Standard);
    SetSubjText(t, QStringLiteral("Class"), k.Class);
    t.FieldByName(QStringLiteral("TestYear")).SetValue(k.Year);
    SetSubjText(t, QStringLiteral("CDesc"), src.ClassDesc(k.Class));
    const QString tch = src.FormTeacher(k.Class);
    SetSubjText(t, QStringLiteral("FormTch"), tch);
    // A form teacher who is no longer current keeps the code in FormTch, but both names come back
    // empty.
    SetSubjText(t, QStringLiteral("TchName"), src.Teacher(tch).Name);
    SetSubjText(t, QStringLiteral("TchCName"), src.Teacher(tch).CName);
    t.Post();
  }
  for (const TSubjLine& l : std::as_const(lines)) {
    Dataset& d = *tblTestD;
    d.Append();
    SetSubjText(d, QStringLiteral("Standard"), l.Standard);
    SetSubjText(d, QStringLiteral("Class"), l.Class);
    d.FieldByName(QStringLiteral("SeqNo")).SetValue(l.SeqNo);
    SetSubjText(d, QStringLiteral("StuID"), l.Student.Code);
    SetSubjText(d, QStringLiteral("StuName"), l.Student.Name);
    SetSubjText(d, QStringLiteral("StuCName"), l.Student.CName);
    SetSubjText(d, QStringLiteral("Sex"), l.Student.SexText());
    SetSubjText(d, QStringLiteral("RESULTGRP"), l.Student.ResultGrp);
    for (int n = 0; n < 8; ++n) {
      // The fields of a paper that no subject filled stay unset.
      if (!l.Papers[n]) continue;
      const TPaperColumn& col = *l.Papers[n];
      const QString mp = QStringLiteral("MP%1").arg(n + 1);
      SetSubjText(d, QStringLiteral("UPSR%1").arg(n + 1), col.Upsr);
      if (col.Tov) d.FieldByName(mp + QStringLiteral("TOV")).SetValue(*col.Tov);
      d.FieldByName(mp + QStringLiteral("ETR")).SetValue(col.Etr);
      SetSubjText(d, mp + QStringLiteral("TOVG"), col.Grades[0]);
      SetSubjText(d, mp + QStringLiteral("ETRG"), col.Grades[1]);
      for (int k = 0; k < 4; ++k) {
        if (col.Ati[k]) d.FieldByName(mp + QStringLiteral("ATI%1").arg(k + 1)).SetValue(*col.Ati[k]);
        SetSubjText(d, mp + QStringLiteral("ATI%1G").arg(k + 1), col.Grades[2 + k]);
      }
    }
    for (int fam = 0; fam < 6; ++fam) {
      // Zero counts are not written. Starting counts of 2, 1, 0, 0, 0 set TOVGA to 2 and TOVGB to
      // 1, leave TOVGC to TOVGE unset and give TOVG the text "2A 1B ".
      for (int g = 0; g < 5; ++g)
        if (l.Counts[fam][g] != 0) d.FieldByName(kFamilies[fam] + u'G' + QLatin1Char(kSubjLetters[g])).SetValue(l.Counts[fam][g]);
      SetSubjText(d, kFamilies[fam] + u'G', HCGradeText(l.Counts[fam]));
    }
    d.Post();
  }
  // Read last because both passes can add standards. If filling throws earlier, the list stays
  // empty as Build left it.
  missing_ = src.Missing();
}
