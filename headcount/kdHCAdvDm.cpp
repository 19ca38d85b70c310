/*
 * Rebuilds the head-count sheets of a year (HeadCnt) and their lines (HeadCntD) from the starting
 * grades in StuHeadC. Regenerate reads the rows and the settings, PlanHeadCountAdvance turns them
 * into sheets and lines without the database, and the plan then replaces the old rows in one
 * transaction. Each grade below A gets one common increase per subject and standard, large enough
 * to lift the needed number of students into the next grade. The planner depends on the order of
 * the rows: by subject, then by class.
 */
#include "kdHCAdvDm.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

#include "framework/ProcessRun.h"
#include "framework/General.h"
#include "framework/StdSettings.h"
#include "framework/kvCalendar.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "framework/kvStdFuc.h"

namespace {
int RoundedUp(double x) { return int(std::trunc(RoundUpDecimals(x, 0))); }

// Highest first, because HCAdvIncrease picks students from the top of the list.
QList<double> MarksOf(const QList<THCAdvRow>& rows, const QStringList& grades) {
  QList<double> marks;
  for (const THCAdvRow& r : rows)
    if (grades.contains(r.TOVGrd)) marks << r.TOV;
  std::sort(marks.begin(), marks.end(), std::greater<double>());
  return marks;
}
}  // namespace

// Keeps the lowest marks of A, B and C, the three grades students are lifted into. Other grades
// are passed over.
THCAdvBands THCAdvBands::From(const QList<TGradeBand>& bands) {
  THCAdvBands b;
  for (const TGradeBand& band : bands) {
    if (band.Grade == QLatin1String("A")) b.MinA = band.MarkFrom;
    else if (band.Grade == QLatin1String("B")) b.MinB = band.MarkFrom;
    else if (band.Grade == QLatin1String("C")) b.MinC = band.MarkFrom;
  }
  return b;
}

// Picks the best students up to the limit, plus those tied with the last one picked, and returns
// what the lowest of them lacks to reach min. With min 80, limit 2 and marks 78, 75, 75, 70, the
// second 75 is picked as a tie, 70 ends the loop, and the increase is 80 - 75 = 5.
int HCAdvIncrease(double min, const QList<double>& marksDesc, int limit) {
  double ref = 0;
  int i = 1;
  for (const double m : marksDesc) {
    if (!(i <= limit || m == ref)) break;
    ref = m;
    ++i;
  }
  // No student picked (none needed, or the rate already met): nobody is lifted, rather than every
  // student of the grade lifted by the whole lower mark.
  if (i == 1) return 0;
  return RoundedUp(min - ref);
}

THCAdvFigures HCAdvFiguresOf(const THeadCountDef& def, const THCAdvBands& bands, const QString& subject,
                             const QList<THCAdvRow>& candidates) {
  THCAdvFigures f;
  if (const THCPaperDef* p = FirstPaper(def, subject, hcorder::Advance)) {
    // The settings hold percentages, so the gap is turned into students: a target rate of 30
    // against 22 now, with 90 students, is 7.2 and needs 8. The product is made a double before
    // the division, or the fraction would be lost before rounding.
    f.NeedA = RoundedUp(double((p->RateA - p->TovA) * p->TotStu) / 100);
    f.NeedB = RoundedUp(double((p->RateB - p->TovB) * p->TotStu) / 100);
    f.NeedPass = RoundedUp(double((p->RatePass - p->TovPass) * p->TotStu) / 100);
    f.DefRate = p->RateDefault;
  }
  f.IncB = HCAdvIncrease(bands.MinA, MarksOf(candidates, {QStringLiteral("B")}), f.NeedA);
  // The B students who move up to A leave places to refill, so C must supply both numbers: with 3
  // more A and 4 more B needed, 7 students of C are to reach B.
  f.IncC = HCAdvIncrease(bands.MinB, MarksOf(candidates, {QStringLiteral("C")}), f.NeedA + f.NeedB);
  // D and E are taken as one group, since either must reach the lowest mark of C to pass.
  f.IncD = HCAdvIncrease(bands.MinC, MarksOf(candidates, {QStringLiteral("D"), QStringLiteral("E")}), f.NeedPass);
  return f;
}

// Walks the rows once and starts new figures when the subject or the standard changes, and a new
// sheet when the class changes. Rows in another order would give the same sheet twice.
THCAdvPlan PlanHeadCountAdvance(const QList<THCAdvRow>& rows, const QMap<QString, THeadCountDef>& defs,
                                const QMap<QString, THCAdvBands>& bands) {
  THCAdvPlan plan;
  QString subject, cls, standard;
  THCAdvFigures f;
  bool usable = false;
  for (const THCAdvRow& r : rows) {
    if (!r.HasStudent) continue;
    if (r.Subject != subject || r.Class.left(1) != standard) {
      // Each standard of a subject has its own figures (the default rate included).
      subject = r.Subject;
      standard = r.Class.left(1);
      // Forces a new sheet for the new subject even when its first class is the one the last
      // subject ended with.
      cls.clear();
      usable = defs.value(standard).Found;
      if (!usable) {
        // A standard comes up again with each subject, but is named once.
        if (!plan.SkippedStandards.contains(standard)) plan.SkippedStandards << standard;
      } else {
        // Gathered over all classes of the standard, so the increase is the same in each of them.
        QList<THCAdvRow> candidates;
        for (const THCAdvRow& c : rows)
          if (c.Subject == subject && c.Standard == standard) candidates << c;
        f = HCAdvFiguresOf(defs.value(standard), bands.value(standard), subject, candidates);
      }
    }
    if (!usable) continue;
    if (r.Class != cls) {
      cls = r.Class;
      plan.Sheets.append({cls, subject});
    }
    // The increase of D also serves E and any other grade text. Only A students are raised by a
    // rate of their own mark: 85 at a default rate of 5 gives 4.25, rounded up to 5.
    int inc = f.IncD;
    if (r.TOVGrd == QLatin1String("A")) inc = HCIncrease(r.TOV, f.DefRate);
    else if (r.TOVGrd == QLatin1String("B")) inc = f.IncB;
    else if (r.TOVGrd == QLatin1String("C")) inc = f.IncC;
    // The target stops at 100 but the increase is kept as worked out: 97 with an increase of 5 is
    // stored as target 100, increase 5.
    plan.Lines.append({r.Class, r.Subject, r.StuID, r.SeqNo, r.TOV, HCTarget(r.TOV, inc), inc});
  }
  return plan;
}

// Returns the reason to refuse the run, or an empty text when it may go ahead. It changes nothing,
// so the window can call it before the run starts.
QString TdmHCAdv::CheckRun(int standard, int year) const {
  if (standard < 0 || standard > 6) return QStringLiteral("Standard must be 0 (all) to 6 !");
  if (year < 1900 || year > 2900) return QStringLiteral("Invalid Test Year !");
  QStringList without;
  if (standard > 0) {
    const QString s = QString::number(standard);
    if (db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM StuHeadC WHERE Standard = ?"), {s}).toInt() == 0) without << s;
  } else {
    QSet<QString> have;
    QSqlQuery q = db_.Execute(QStringLiteral("SELECT DISTINCT Standard FROM StuHeadC"));
    while (q.next()) have.insert(q.value(0).toString().trimmed());
    QSet<QString> sheets;
    QSqlQuery s = db_.Execute(QStringLiteral("SELECT DISTINCT Class FROM HeadCnt WHERE TestYear = ?"), {year});
    while (s.next()) sheets.insert(s.value(0).toString().trimmed().left(1));
    for (int n = 1; n <= 6; ++n) {
      const QString code = QString::number(n);
      // In a run for all, a standard without starting grades matters only if the year has sheets
      // of it, which the run would delete. With grades for 4 to 6, a stored sheet of standard 3
      // refuses the run, while no sheets of 1 to 3 lets it pass. With no grades at all, the six
      // standards are all named.
      if (!have.contains(code) && (have.isEmpty() || sheets.contains(code))) without << code;
    }
  }
  if (without.isEmpty()) return {};
  return QStringLiteral("No Head Count (5) starting grades for Standard ") + without.join(QStringLiteral(", ")) +
         QStringLiteral(" ! Run report Head Count (5) ordered by Standard first. Nothing is changed.");
}

THCAdvPlan TdmHCAdv::Regenerate(int standard, int year) {
  RequireProcessRight(db_, session_, QStringLiteral("frmHCAdv"));
  // Needs its name: an unnamed object would end on this line instead of lasting until the method
  // returns.
  const TProcessRun running(db_, session_, QStringLiteral("The Head Count Process"));
  // Checked again here because the data may have changed since the window asked, and a caller may
  // not have asked at all.
  if (const QString e = CheckRun(standard, year); !e.isEmpty()) throw EQuorvelError(e);
  const auto progress = [&](int percent, const QString& text) {
    if (OnProgress) OnProgress(percent, text);
  };
  progress(0, QStringLiteral("Preparing......"));
  const QString stdCode = QString::number(standard);
  QList<THCAdvRow> rows;
  {
    QString sql = QStringLiteral("SELECT h.StuID, h.Subject, h.Standard, h.Class, h.TOV, h.TOVGrd, s.SeqNo, s.Code "
                                 "FROM StuHeadC h LEFT JOIN Student s ON h.StuID = s.Code ");
    QVariantList params;
    if (standard > 0) {
      sql += QStringLiteral("WHERE h.Standard = ? ");
      params << stdCode;
    }
    // The planner needs subject and class in this order; the seat number sets the order of the
    // lines inside a sheet.
    sql += QStringLiteral("ORDER BY h.Subject, h.Class, s.SeqNo");
    QSqlQuery q = db_.Execute(sql, params);
    while (q.next()) {
      THCAdvRow r;
      r.StuID = q.value(0).toString().trimmed();
      r.Subject = q.value(1).toString().trimmed();
      r.Standard = q.value(2).toString().trimmed();
      r.Class = q.value(3).toString().trimmed();
      r.TOV = q.value(4).toDouble();
      r.TOVGrd = q.value(5).toString().trimmed();
      r.SeqNo = q.value(6).toInt();
      // The code is null when the join finds no student, and the planner then leaves the row out.
      r.HasStudent = !q.value(7).isNull();
      rows << r;
    }
  }
  const QMap<QString, THeadCountDef> defs = THeadCountDef::LoadAll(db_);
  QMap<QString, THCAdvBands> bands;
  const QMap<QString, TStandardSettings> settings = TStandardSettings::LoadAll(db_);
  for (auto it = settings.cbegin(); it != settings.cend(); ++it) bands.insert(it.key(), THCAdvBands::From(it->Grades));
  // The plan is complete before the transaction opens, so a failure in reading or working it out
  // comes before any row is deleted.
  const THCAdvPlan plan = PlanHeadCountAdvance(rows, defs, bands);

  TransactionGuard tx(db_);
  // Lines go before their sheets, and below the sheets are inserted before their lines, so no line
  // stands without its sheet. A table name cannot be a bound value, so it is put into the text
  // from this fixed list.
  for (const char* table : {"HeadCntD", "HeadCnt"}) {
    if (standard > 0)
      db_.ExecuteNonQuery(QStringLiteral("DELETE FROM %1 WHERE Class LIKE ? AND TestYear = ?").arg(QLatin1String(table)),
                          {stdCode + u'%', year});
    else
      db_.ExecuteNonQuery(QStringLiteral("DELETE FROM %1 WHERE TestYear = ?").arg(QLatin1String(table)), {year});
  }
  progress(0, QStringLiteral("Processing......"));
  // Each insert is prepared once and run for every row, inside the one transaction.
  const auto run = [this](QSqlQuery& q, const QString& sql, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) {
      const QSqlError err = q.lastError();
      q.finish();
      db_.Fail(err, sql);
    }
    q.finish();
  };
  const QString sheetSQL = QStringLiteral("INSERT INTO HeadCnt (Class, Subject, TestYear) VALUES (?, ?, ?)");
  QSqlQuery& insertSheet = db_.Prepared(sheetSQL);
  for (const THCAdvSheet& s : plan.Sheets) run(insertSheet, sheetSQL, {s.Class, s.Subject, year});
  const QString lineSQL = QStringLiteral("INSERT INTO HeadCntD (Class, Subject, TestYear, ItemNo, StuID, TOV, ETR, Increase) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  QSqlQuery& insertLine = db_.Prepared(lineSQL);
  const qsizetype total = plan.Lines.size();
  // With no lines the loop does not run, so the division by total never meets 0. Of 200 lines the
  // first reports 0 percent and the last 100.
  for (qsizetype i = 0; i < total; ++i) {
    const THCAdvLine& l = plan.Lines[i];
    progress(int((i + 1) * 100 / total), QStringLiteral("Class: ") + l.Class + QStringLiteral(", Student ID: ") + l.StuID);
    run(insertLine, lineSQL, {l.Class, l.Subject, year, l.ItemNo, l.StuID, l.TOV, l.ETR, l.Increase});
  }
  tx.Commit();
  return plan;
}
