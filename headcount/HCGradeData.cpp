/*
 * Builds a grade analysis: one line per student with the tally of grades A to E for two marks, TOV
 * and ETR, and one summary row that counts the students by grade pattern. Build checks the ranges
 * and calls fill, which collects the lines from stored sheets, adds the subjects computed from
 * marks, and writes both tables once the tallies are complete. HCGradeClasses names the patterns
 * of a tally, and those names are also field names of the summary, so it shares Combination with
 * SummaryCounters and SummaryPercents.
 */
#include "HCGradeData.h"

#include <QSqlQuery>
#include <algorithm>

#include "framework/General.h"
#include "headcount/HCRepSource.h"
#include "headcount/HCountCalc.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
constexpr int kSubjects = 7;
const char kLetters[] = "ABCDE";

// The combination of `high` grades of one letter among n with the rest of the next letter:
// "P<prefix><k><hi><n-k><lo>s", all of the higher "P<prefix><n><hi>s", none "P<prefix><n><lo>s".
QString Combination(const QString& prefix, int k, int n, QChar hi, QChar lo) {
  // With more than seven grades k can exceed the places left; the cap keeps n - k from going
  // negative. Prefix "2A" with k 3 and n 5 gives "P2A3B2Cs".
  k = std::min(k, n);
  if (k == n) return QStringLiteral("P%1%2%3s").arg(prefix).arg(n).arg(hi);
  if (k == 0) return QStringLiteral("P%1%2%3s").arg(prefix).arg(n).arg(lo);
  return QStringLiteral("P%1%2%3%4%5s").arg(prefix).arg(k).arg(hi).arg(n - k).arg(lo);
}
}  // namespace

QStringList HCGradeClasses(const THCGradeCounts& c) {
  const auto [a, b, cc, d, e] = c;
  QStringList out;
  // A tally of 2 A, 3 B and 2 C gives PassAll, Pass2A and P2A3B2Cs. This test comes first, so a
  // student with seven passes counts as PassAll even if further grades are D or E.
  if (a + b + cc >= kSubjects) {
    out << QStringLiteral("PassAll");
    if (a >= kSubjects) {
      out << QStringLiteral("Pass7A");
    } else if (a > 0) {
      out << QStringLiteral("Pass%1A").arg(a) << Combination(QStringLiteral("%1A").arg(a), b, kSubjects - a, u'B', u'C');
    } else {
      out << Combination(QString(), b, kSubjects, u'B', u'C');
    }
  } else if (d + e >= kSubjects) {
    out << QStringLiteral("FailAll") << Combination(QString(), d, kSubjects, u'D', u'E');
  } else {
    // Reached also by a student with fewer than seven grades: six A and nothing else lands here as
    // PassFail alone, without a Fail2T6 or P1 name.
    out << QStringLiteral("PassFail");
    // The branch above has taken seven or more, so the sum here is at most 6.
    if (d + e >= 2) out << QStringLiteral("Fail2T6");
    if (d + e == 1) out << (d == 1 ? QStringLiteral("P1Ds") : QStringLiteral("P1Es"));
  }
  return out;
}

// Writes the five counts side by side, so 2 A, 3 B and 2 C become "23200". The ByStd index sorts
// on this text, which compares the number of A grades first, then B and so on.
QString HCGradeDigits(const THCGradeCounts& c) {
  QString s;
  for (const int n : c) s += QString::number(n);
  return s;
}

QString HCGradeText(const THCGradeCounts& c) {
  QString s;
  // Grades with a zero count are left out and each part ends in a space: "2A 3B 2C ".
  for (int g = 0; g < 5; ++g)
    if (c[g] != 0) s += QString::number(c[g]) + QLatin1Char(kLetters[g]) + u' ';
  return s;
}

int HCGradePoints(const THCGradeCounts& c) {
  int points = 0;
  // An A is worth 5 and an E 1, so 2 A, 3 B and 2 C make 10 + 12 + 6 = 28.
  for (int g = 0; g < 5; ++g) points += c[g] * (5 - g);
  return points;
}

// ---- THCGradeData

namespace {
// Collects one student's tallies over the subjects. It is filled by position in fill, so the order
// of the fields must not change without changing those lists.
struct TGradeLine {
  QString Standard, Class, StuID, Name, CName, Sex, ResultGrp;
  int Year = 0, SeqNo = 0;
  THCGradeCounts Tov{}, Etr{};
};

void CountGrade(THCGradeCounts& counts, const QString& grade) {
  const int g = int(QStringLiteral("ABCDE").indexOf(grade));
  // The length test is needed because indexOf finds an empty string at 0 and would also accept a
  // piece such as "AB". Grades outside A to E are not counted.
  if (!grade.isEmpty() && grade.size() == 1 && g >= 0) ++counts[g];
}

void SetText(Dataset& t, const QString& field, const QString& value) {
  Field& f = t.FieldByName(field);
  // Cuts the text to the field's declared size; a size of 0 means no limit.
  f.SetValue(f.Size() > 0 ? value.left(f.Size()) : value);
}

// The number is padded to eight digits because the map sorts keys as text: 00000002 comes before
// 00000010, whereas "10" would come before "2".
QString GradeKey(const QString& standard, const QString& cls, int seq) {
  return standard + u'\t' + cls + u'\t' + QStringLiteral("%1").arg(seq, 8, 10, QLatin1Char('0'));
}
}  // namespace

// These names become the counter fields of tblSummary, and fill copies only the counters listed
// here. A pattern added to HCGradeClasses must be added here too, or its count never reaches the
// summary.
QStringList THCGradeData::SummaryCounters() {
  QStringList names = {"PassAll", "PassFail", "FailAll", "Fail2T6", "Pass7A"};
  for (int a = 6; a >= 1; --a) names << QStringLiteral("Pass%1A").arg(a);
  for (int a = 6; a >= 1; --a)
    for (int b = 7 - a; b >= 0; --b) names << Combination(QStringLiteral("%1A").arg(a), b, 7 - a, u'B', u'C');
  for (int b = 7; b >= 0; --b) names << Combination(QString(), b, 7, u'B', u'C');
  for (int d = 7; d >= 0; --d) names << Combination(QString(), d, 7, u'D', u'E');
  names << QStringLiteral("P1Ds") << QStringLiteral("P1Es") << QStringLiteral("AllAs");
  return names;
}

namespace {
// The percentage fields of the summary and the counter each is of.
QList<QPair<QString, QString>> SummaryPercents() {
  QList<QPair<QString, QString>> p = {{"PassAllP", "PassAll"}, {"FailAllP", "FailAll"}, {"Pass7AP", "Pass7A"}};
  for (int a = 6; a >= 1; --a) p.append({QStringLiteral("Pass%1AP").arg(a), QStringLiteral("Pass%1A").arg(a)});
  for (int d = 7; d >= 0; --d) {
    QString n = Combination(QString(), d, 7, u'D', u'E');
    // The closing "s" gives way to "P", so the share of "P4D3Es" is stored in "P4D3EP".
    QString pct = n.left(n.size() - 1) + u'P';
    p.append({pct, n});
  }
  return p;
}
}  // namespace

THCGradeData::THCGradeData(QObject* owner) {
  tblTestD = new MemDataset(owner);
  tblTestD->setObjectName(QStringLiteral("tblTestD"));
  MemDataset& t = *tblTestD;
  const auto s = [&](const char* n, int size) { t.AddField(QLatin1String(n), FieldType::String, size); };
  const auto i = [&](const QString& n) { t.AddField(n, FieldType::Smallint); };
  s("Standard", 1);
  i(QStringLiteral("TestYear"));
  s("Class", 2);
  t.AddField(QStringLiteral("SeqNo"), FieldType::Integer);
  s("StuID", 10);
  s("StuName", 70);
  s("StuCName", 20);
  s("Sex", 1);
  s("Resultgrp", 20);
  i(QStringLiteral("Marks"));
  // Makes the count fields TOVGA to TOVGE and ETRGA to ETRGE. The letters are walked as a byte
  // array, since a plain string literal would also yield its terminating zero.
  for (const char* fam : {"TOV", "ETR"})
    for (const char g : QByteArrayLiteral("ABCDE")) i(QLatin1String(fam) + QStringLiteral("G") + QLatin1Char(g));
  s("TOVG", 20);
  s("ETRG", 20);
  s("TOVGrd", 20);
  s("ETRGrd", 20);
  t.CreateDataSet();
  t.AddIndex(QStringLiteral("ByClass"), QStringLiteral("Standard;Class;SeqNo"));
  t.AddIndex(QStringLiteral("ByStd"), QStringLiteral("Standard;TOVG"), true);
  t.SetIndexName(QStringLiteral("ByClass"));

  tblSummary = new MemDataset(owner);
  tblSummary->setObjectName(QStringLiteral("tblSummary"));
  tblSummary->AddField(QStringLiteral("TotStu"), FieldType::Smallint);
  for (const QString& n : SummaryCounters()) tblSummary->AddField(n, FieldType::Smallint);
  for (const auto& [pct, n] : SummaryPercents()) tblSummary->AddField(pct, FieldType::Float);
  tblSummary->CreateDataSet();
}

THCGradeData::~THCGradeData() {
  // With an owner, Qt deletes the tables as its children; without one they belong to this object.
  if (!tblTestD->parent()) delete tblTestD;
  if (!tblSummary->parent()) delete tblSummary;
}

void THCGradeData::Build(DbConnection& db, const THCountCriteria& c) {
  // Checked before anything is cleared, so a range refused by an exception leaves the earlier
  // result in place.
  CheckHCRanges(c.FromClass, c.ToClass, c.FromSubject, c.ToSubject, QStringLiteral("Subject"));
  missing_.clear();
  tblTestD->SetIndexName(QStringLiteral("ByClass"));
  FillOrEmpty({tblTestD, tblSummary}, [&] { fill(db, c); });
  // The requested order is applied after filling, and First() then moves to the first line in that
  // order.
  tblTestD->SetIndexName(c.Order == QLatin1String("Standard") ? QStringLiteral("ByStd") : QStringLiteral("ByClass"));
  tblTestD->First();
}

void THCGradeData::fill(DbConnection& db, const THCountCriteria& c) {
  THCRepSource src(db, c.Year, c.FromClass, c.ToClass);
  QMap<QString, TGradeLine> lines;
  const auto count = [&](TGradeLine& l, double tov, double etr) {
    // A negative mark stands for no mark and adds no grade.
    if (tov >= 0) CountGrade(l.Tov, src.Grade(l.Standard, tov));
    if (etr >= 0) CountGrade(l.Etr, src.Grade(l.Standard, etr));
  };

  // ---- 1. The stored sheets.
  QList<QPair<QString, QString>> stored;
  {
    // The list of sheets is read to its end, and its query released, before the queries for the
    // single sheets begin.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Class, Subject FROM HeadCnt WHERE Class >= ? AND Class <= ? AND Subject >= ? AND "
                                            "Subject <= ? AND TestYear = ? ORDER BY Class, Subject"),
                             {c.FromClass, c.ToClass, c.FromSubject, c.ToSubject, c.Year});
    while (q.next()) stored.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
  }
  for (const auto& [cls, subject] : stored) {
    // The first character of the class code is taken as the standard, so class "3A" belongs to
    // "3".
    const QString standard = cls.left(1);
    if (!src.Usable(standard)) continue;
    // The left join keeps a sheet line whose student has no Student row; its name, sex and group
    // are then empty.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT m.ItemNo, m.StuID, m.TOV, m.ETR, m.TestYear, s.Name, s.CName, s.Sex, s.ResultGrp "
                                            "FROM HeadCntD m LEFT JOIN Student s ON m.StuID = s.Code "
                                            "WHERE m.Class = ? AND m.Subject = ? AND m.TestYear = ? ORDER BY m.ItemNo"),
                             {cls, subject, c.Year});
    while (q.next()) {
      const int seq = q.value(0).toInt();
      // Indexing the map creates an empty line for a new key, so later subjects of the same class
      // and item number add to the same tallies.
      TGradeLine& l = lines[GradeKey(standard, cls, seq)];
      if (l.StuID.isEmpty()) {
        // Resets both tallies, so it has to run before count().
        l = {standard, cls, q.value(1).toString().trimmed(), q.value(5).toString(), q.value(6).toString(),
             q.value(7).toString().trimmed(), q.value(8).toString(), q.value(4).toInt(), seq, {}, {}};
      }
      // A null mark in a stored sheet is graded as 0 instead of being skipped.
      count(l, q.value(2).isNull() ? 0 : q.value(2).toDouble(), q.value(3).isNull() ? 0 : q.value(3).toDouble());
    }
  }

  // ---- 2. The classes without a sheet, computed from the marks.
  src.ForEachUnsheeted(c.FromClass, c.ToClass, c.FromSubject, c.ToSubject, [&](const THCRepStudent& s, const THCRepSubject& subj) {
    const double tov = src.ComputedTov(s.Standard(), s.Code, subj.Code);
    const THCPaperDef* paper = FirstPaper(src.HeadCount(s.Standard()), subj.Code, hcorder::Listing);
    // Uses the same key as the stored sheets, so a computed subject joins the line of a student
    // who already has stored ones when the class and number agree.
    TGradeLine& l = lines[GradeKey(s.Standard(), s.Class, s.SeqNo)];
    if (l.StuID.isEmpty()) l = {s.Standard(), s.Class, s.Code, s.Name, s.CName, s.Sex, s.ResultGrp, c.Year, s.SeqNo, {}, {}};
    count(l, tov, THCRepSource::ComputedEtr(tov, paper ? paper->Rate : 0));
  });
  missing_ = src.Missing();

  // ---- 3. The lines, their classes into the summary.
  QMap<QString, int> counters;
  Dataset& d = *tblTestD;
  for (const TGradeLine& l : std::as_const(lines)) {
    // The summary is built from the ETR grades, while Marks below takes its points from the TOV
    // grades.
    for (const QString& n : HCGradeClasses(l.Etr)) ++counters[n];
    d.Append();
    SetText(d, QStringLiteral("Standard"), l.Standard);
    d.FieldByName(QStringLiteral("TestYear")).SetValue(l.Year);
    SetText(d, QStringLiteral("Class"), l.Class);
    d.FieldByName(QStringLiteral("SeqNo")).SetValue(l.SeqNo);
    SetText(d, QStringLiteral("StuID"), l.StuID);
    SetText(d, QStringLiteral("StuName"), l.Name);
    SetText(d, QStringLiteral("StuCName"), l.CName);
    // "M" becomes "L"; any other value, an empty one included, becomes "P".
    SetText(d, QStringLiteral("Sex"), l.Sex == QLatin1String("M") ? QStringLiteral("L") : QStringLiteral("P"));
    SetText(d, QStringLiteral("Resultgrp"), l.ResultGrp);
    d.FieldByName(QStringLiteral("Marks")).SetValue(HCGradePoints(l.Tov));
    for (int g = 0; g < 5; ++g) {
      d.FieldByName(QStringLiteral("TOVG") + QLatin1Char(kLetters[g])).SetValue(l.Tov[g]);
      d.FieldByName(QStringLiteral("ETRG") + QLatin1Char(kLetters[g])).SetValue(l.Etr[g]);
    }
    SetText(d, QStringLiteral("TOVG"), HCGradeDigits(l.Tov));
    SetText(d, QStringLiteral("ETRG"), HCGradeDigits(l.Etr));
    SetText(d, QStringLiteral("TOVGrd"), HCGradeText(l.Tov));
    SetText(d, QStringLiteral("ETRGrd"), HCGradeText(l.Etr));
    d.Post();
  }

  // ---- 4. The summary row.
  const int total = int(lines.size());
  tblSummary->Append();
  tblSummary->FieldByName(QStringLiteral("TotStu")).SetValue(total);
  // value() gives 0 for a pattern no student had, so each counter field gets a number.
  for (const QString& n : SummaryCounters()) tblSummary->FieldByName(n).SetValue(counters.value(n));
  // Without students the row is still written, with zero counters and no percentages, which avoids
  // dividing by zero. Otherwise 1 student of 3 gives 33.33.
  if (total > 0)
    for (const auto& [pct, n] : SummaryPercents())
      tblSummary->FieldByName(pct).SetValue(RoundCurrency(Currency::FromDouble(counters.value(n) * 100.0 / total), 2).ToDouble());
  tblSummary->Post();
}
