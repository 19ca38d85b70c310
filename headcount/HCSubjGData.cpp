/*
 * Counts students' starting and target grades into one row per standard, class and paper, and
 * writes part of the result back to the database. Build checks the ranges and runs fill, which
 * clears the old starting grades, then sends first the stored sheet lines and after them the lines
 * computed from marks through the same countLine step. That step finds or appends the row in
 * tblTestD and stores the starting grade. Percentages and points come last, because they divide by
 * the final totals. A negative starting mark means that there is none.
 */
#include "HCSubjGData.h"

#include <QSet>
#include <QSqlQuery>
#include <cmath>

#include "framework/General.h"
#include "headcount/HCRepSource.h"
#include "headcount/HCountCalc.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
// The tab keeps pairs apart that would otherwise read alike when joined, such as "12" with "3" and
// "1" with "23".
QString SubjGKey(const QString& a, const QString& b) { return a + u'\t' + b; }

const char* const kGrades[] = {"A", "B", "C", "D", "E"};

void DefineRows(MemDataset& t) {
  const auto s = [&](const char* n, int size) { t.AddField(QLatin1String(n), FieldType::String, size); };
  const auto i = [&](const QString& n) { t.AddField(n, FieldType::Smallint); };
  const auto f = [&](const QString& n) { t.AddField(n, FieldType::Float); };
  s("Standard", 1);
  s("Class", 2);
  s("Subject", 10);
  s("SubjDesc", 35);
  s("SubjCDesc", 20);
  i(QStringLiteral("TestYear"));
  i(QStringLiteral("TotStu"));
  // Gives TOVGA to TOVGE and ETRGA to ETRGE. countLine and the percentage loop build the same
  // names from family and letter, so the names must change together.
  for (const char* fam : {"TOV", "ETR"})
    for (const char* g : kGrades) i(QLatin1String(fam) + QStringLiteral("G") + QLatin1String(g));
  for (const char* fam : {"TOV", "ETR"})
    for (const char* g : kGrades) f(QLatin1String(fam) + QStringLiteral("G") + QLatin1String(g) + u'p');
  i(QStringLiteral("TOVPass"));
  i(QStringLiteral("ETRPass"));
  f(QStringLiteral("TOVPassp"));
  f(QStringLiteral("ETRPassp"));
  f(QStringLiteral("TOVGP"));
  f(QStringLiteral("ETRGP"));
  t.CreateDataSet();
  // countLine looks rows up by three values in exactly this order, so the index must stand before
  // the first FindKey.
  t.SetIndexFieldNames(QStringLiteral("Standard;Class;Subject"));
}

void SetSubjGText(Dataset& t, const QString& field, const QString& value) {
  Field& f = t.FieldByName(field);
  f.SetValue(f.Size() > 0 ? value.left(f.Size()) : value);
}

// An unset count reads as 0, so a new row needs no zeros for its grade counts. The row must
// already be in edit or append state.
void Increment(Dataset& t, const QString& field) {
  Field& f = t.FieldByName(field);
  f.SetValue(f.Value().toInt() + 1);
}

// The "-" of a line without a mark is ruled out before the search, so it cannot pass whatever the
// pass grades hold.
bool IsPass(const QString& grade, const QString& passGrades) {
  return !grade.isEmpty() && grade != QLatin1String("-") && PosOf(grade, passGrades) > 0;
}
}  // namespace

// nearbyint follows the current rounding mode, which by default sends halves to the even side;
// std::round would turn 12.5 into 13.
int HCWholeRate(double percent) { return int(std::nearbyint(percent)); }

QString HCPaperCode(int place) { return QStringLiteral("MP%1").arg(place + 1); }

THCSubjGData::THCSubjGData(QObject* owner) {
  tblTestD = new MemDataset(owner);
  tblTestD->setObjectName(QStringLiteral("tblTestD"));
  DefineRows(*tblTestD);
}

THCSubjGData::~THCSubjGData() {
  // A table with a parent is left to that parent to delete. The owner must therefore outlive this
  // object, as the table is still asked for its parent here.
  if (!tblTestD->parent()) delete tblTestD;
}

// The range check stands before the clearing, so a refused range leaves the rows and missing
// standards of the previous run in place.
void THCSubjGData::Build(DbConnection& db, const THCountCriteria& c) {
  CheckHCRanges(c.FromClass, c.ToClass, c.FromSubject, c.ToSubject, QStringLiteral("Subject"));
  missing_.clear();
  FillOrEmpty({tblTestD}, [&] { fill(db, c); });
  tblTestD->First();
}

void THCSubjGData::fill(DbConnection& db, const THCountCriteria& c) {
  THCRepSource src(db, c.Year, c.FromClass, c.ToClass);
  const bool byStandard = c.Order == QLatin1String("Standard");

  TransactionGuard tx(db);
  // Runs before any insert, inside the transaction, so that starting grades of an earlier run do
  // not stay beside the new ones. The standard is the first character of a class code.
  db.ExecuteNonQuery(QStringLiteral("DELETE FROM StuHeadC WHERE Standard >= ? AND Standard <= ?"),
                     {c.FromClass.left(1), c.ToClass.left(1)});
  const QString insertSQL =
      QStringLiteral("INSERT INTO StuHeadC (StuID, Subject, Standard, Class, TOV, TOVGrd) VALUES (?, ?, ?, ?, ?, ?)");
  QSet<QString> inserted;  // student TAB subject

  // The place of the paper the subject maps to in the advance order; -1 when none.
  const auto paperPlace = [&](const QString& standard, const QString& subject) {
    // A subject set for two papers counts only for the one that comes first in the advance order.
    const THCPaperDef* p = FirstPaper(src.HeadCount(standard), subject, hcorder::Advance);
    return p ? int(hcorder::Advance.indexOf(p->Paper)) : -1;
  };
  const auto grade = [&](const QString& standard, double value) {
    return value >= 0 ? src.Grade(standard, value) : QStringLiteral("-");
  };
  // One line: positions (or appends) its row and counts it; tov below 0 has no starting grade.
  const auto countLine = [&](const QString& standard, const QString& cls, const QString& subject, int place,
                             const QString& desc, const QString& cdesc, int year, const QString& stuID, double tov,
                             double etr) {
    // With "-" as the class, lines from different classes of a standard meet in the same row.
    const QString classKey = byStandard ? QStringLiteral("-") : cls;
    const QString code = HCPaperCode(place);
    Dataset& d = *tblTestD;
    if (d.FindKey({standard, classKey, code})) {
      d.Edit();
    } else {
      d.Append();
      SetSubjGText(d, QStringLiteral("Standard"), standard);
      SetSubjGText(d, QStringLiteral("Class"), classKey);
      SetSubjGText(d, QStringLiteral("Subject"), code);
      SetSubjGText(d, QStringLiteral("SubjDesc"), desc);
      SetSubjGText(d, QStringLiteral("SubjCDesc"), cdesc);
      d.FieldByName(QStringLiteral("TestYear")).SetValue(year);
      d.FieldByName(QStringLiteral("TotStu")).SetValue(0);
    }
    const QString tovGrade = grade(standard, tov);
    // The sheets are counted before the computed classes, so for a student found in both the
    // sheet's starting grade is the one stored. The line itself is still counted in the row.
    if (tov >= 0 && !inserted.contains(SubjGKey(stuID, subject))) {
      inserted.insert(SubjGKey(stuID, subject));
      db.ExecuteNonQuery(insertSQL, {stuID, subject, standard, cls, tov, tovGrade.left(1)});
    }
    const QString etrGrade = grade(standard, etr);
    // The head count's pass rates count the grades in the standard's pass grades.
    const QString& passGrades = src.Settings(standard).PassGrd;
    Increment(d, QStringLiteral("TotStu"));
    // A grade of "-" matches no letter and no pass grade, so such a line raises only TotStu.
    for (const auto& [fam, g1] : {std::pair{QStringLiteral("TOV"), tovGrade}, std::pair{QStringLiteral("ETR"), etrGrade}}) {
      for (const char* g : kGrades)
        if (g1 == QLatin1String(g)) Increment(d, fam + QStringLiteral("G") + QLatin1String(g));
      if (IsPass(g1, passGrades)) Increment(d, fam + QStringLiteral("Pass"));
    }
    d.Post();
  };

  // ---- 1. The stored sheets.
  for (const THCRepSheet& sh : src.Sheets(c.FromClass, c.ToClass, c.FromSubject, c.ToSubject)) {
    const QString standard = sh.Class.left(1);
    if (!src.Usable(standard)) continue;
    const int place = paperPlace(standard, sh.Subject);
    if (place < 0) continue;
    QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, TOV, ETR, TestYear FROM HeadCntD WHERE Class = ? AND Subject = ? AND "
                                            "TestYear = ? ORDER BY ItemNo"),
                             {sh.Class, sh.Subject, c.Year});
    while (q.next()) {
      // An empty stored mark becomes 0 and is graded as a mark of 0; it does not become "-", which
      // needs a negative value.
      const double tov = q.value(1).isNull() ? 0 : q.value(1).toDouble();
      const double etr = q.value(2).isNull() ? 0 : q.value(2).toDouble();
      countLine(standard, sh.Class, sh.Subject, place, sh.Desc, sh.CDesc, q.value(3).toInt(), q.value(0).toString().trimmed(), tov,
                etr);
    }
  }

  // ---- 2. The classes without a sheet, computed from the marks.
  src.ForEachUnsheeted(c.FromClass, c.ToClass, c.FromSubject, c.ToSubject, [&](const THCRepStudent& s, const THCRepSubject& subj) {
    const QString standard = s.Standard();
    const int place = paperPlace(standard, subj.Code);
    if (place < 0) return;
    const double tov = src.ComputedTov(standard, s.Code, subj.Code);
    const double etr = THCRepSource::ComputedEtr(tov, src.HeadCount(standard).Papers.value(hcorder::Advance[place]).Rate);
    countLine(standard, s.Class, subj.Code, place, subj.Desc, subj.CDesc, c.Year, s.Code, tov, etr);
  });
  missing_ = src.Missing();

  // ---- 3. Percentages and points; by standard, the starting-grade rates into the settings.
  Dataset& d = *tblTestD;
  for (d.First(); !d.Eof(); d.Next()) {
    const int total = d.FieldValue(QStringLiteral("TotStu")).toInt();
    if (total <= 0) continue;
    d.Edit();
    for (const QString& fam : {QStringLiteral("TOV"), QStringLiteral("ETR")}) {
      double points = 0;
      for (int g = 0; g < 5; ++g) {
        const QString name = fam + QStringLiteral("G") + QLatin1String(kGrades[g]);
        const int n = d.FieldValue(name).toInt();
        d.FieldByName(name + u'p').SetValue(double(n) / total * 100);
        // A weighs 1 and E weighs 5, so a lower mean is better: 1 A, 2 B and 1 D give 1 + 4 + 4 =
        // 9 points, and 9 / 4 = 2.25.
        points += double(g + 1) * n;
      }
      d.FieldByName(fam + QStringLiteral("Passp")).SetValue(d.FieldValue(fam + QStringLiteral("Pass")).toDouble() / total * 100);
      d.FieldByName(fam + QStringLiteral("GP")).SetValue(points / total);
    }
    d.Post();
    if (!byStandard) continue;
    // Reverses HCPaperCode: "MP3" gives 3, less 1 is place 2 in the advance order.
    const TUpsrPaper* paper = FindUpsrPaper(hcorder::Advance[d.FieldValue(QStringLiteral("Subject")).toString().mid(2).toInt() - 1]);
    if (!paper) continue;
    const auto rate = [&](const char* f) { return HCWholeRate(d.FieldValue(QLatin1String(f)).toDouble()); };
    // Column names cannot be bound as parameters, so they are put into the text from the paper's
    // definition, while the values are bound.
    db.ExecuteNonQuery(QStringLiteral("UPDATE HeadCDef SET %1 = ?, %2 = ?, %3 = ?, %4 = ?, %5 = ? WHERE Standard = ?")
                           .arg(paper->TovColumn(QStringLiteral("AR")), paper->TovColumn(QStringLiteral("BR")),
                                paper->TovColumn(QStringLiteral("CR")), paper->TovColumn(QStringLiteral("PR")), paper->TotStuColumn()),
                       {rate("TOVGAp"), rate("TOVGBp"), rate("TOVGCp"), rate("TOVPassp"), total,
                        d.FieldValue(QStringLiteral("Standard")).toString()});
  }
  tx.Commit();
}
