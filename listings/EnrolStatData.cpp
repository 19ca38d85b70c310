/*
 * Counts the students on the roll at a month's end into ten cells per report row, five for sex "M"
 * and then five for "F", and writes each row with its sums to the work table. Build lists the rows
 * first, then takes the cells either from one grouped query, sorted by RaceCell or ReligionCell,
 * or from ten count queries per row with conditions from CellCondition. Both ways state the same
 * rules, so a change to one belongs in the other too. Values are bound by position, so each piece
 * of SQL adds its values in the order of its question marks.
 */
#include "EnrolStatData.h"

#include <QHash>
#include <QSqlQuery>
#include <array>

#include "StuRow.h"
#include "framework/ClassLimit.h"
#include "framework/General.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "listings/ListingFieldTypes.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
using namespace listingtypes;
using Counts = std::array<int, 10>;

bool IsRace(TEnrolStatKind k) { return k != TEnrolStatKind::ReligionByClass; }

// A cell's number is its place in these lists, which must keep step with kRaces and kReligions:
// place 0 of each half takes the rest, places 1 and up follow the codes. Race cell 7 lies in the
// "F" half with 7 % 5 = 2, so it takes kRaces[1], "C", and is named "PC".
const char* const kRaceCells[] = {"LO", "LM", "LC", "LI", "LWNA", "PO", "PM", "PC", "PI", "PWNA"};
const char* const kReligionCells[] = {"LO", "LI", "LB", "LH", "LC", "PO", "PI", "PB", "PH", "PC"};
const char* const kRaces[] = {"M", "C", "I"};
const char* const kReligions[] = {"I", "B", "H", "C"};
const QString kCitizen = QStringLiteral("MALAYSIA%");

// The condition of a cell (within a sex) with its values: for the race members 0 other race,
// 1-3 a race, 4 non-citizens; for the religion member 0 other religion, 1-4 a religion.
QString CellCondition(bool race, int cell, QVariantList& params) {
  // COALESCE stands before each <> and NOT LIKE because SQL does not hold such a test true for
  // NULL, and a student with a blank field would then drop out of the count. The equality tests do
  // without it, as a NULL belongs in cell 0 or 4 anyway.
  QStringList parts;
  if (race) {
    if (cell == 4) {
      params << kCitizen;
      return QStringLiteral("COALESCE(Nation, '') NOT LIKE ?");
    }
    params << kCitizen;
    parts << QStringLiteral("COALESCE(Nation, '') LIKE ?");
    if (cell == 0) {
      for (const char* r : kRaces) {
        parts << QStringLiteral("COALESCE(Race, '') <> ?");
        params << QString::fromLatin1(r);
      }
    } else {
      parts << QStringLiteral("Race = ?");
      params << QString::fromLatin1(kRaces[cell - 1]);
    }
  } else if (cell == 0) {
    for (const char* r : kReligions) {
      parts << QStringLiteral("COALESCE(Religion, '') <> ?");
      params << QString::fromLatin1(r);
    }
  } else {
    parts << QStringLiteral("Religion = ?");
    params << QString::fromLatin1(kReligions[cell - 1]);
  }
  return parts.join(QStringLiteral(" AND "));
}

// The absence clause: an absence of the month not late, representing or permitted, on a school
// day of its class (the days the count of school days leaves out, the semester break and the
// standard's holidays, hold no absence that counts).
QString AbsentClause(const TMonthWindow& m, const TSchoolYear& year, QVariantList& params) {
  // The subquery yields student codes, so a pupil absent on several days still counts once. An
  // absence with a NULL AbsType is left out, since NOT IN is not true for NULL. The class tested
  // for school days is the one on the absence record.
  params << m.First << m.Last;
  return QStringLiteral(" AND Code IN (SELECT a.StuID FROM AbsentD a WHERE a.AbsType NOT IN ('L','W','K') "
                        "AND a.AbsDate >= ? AND a.AbsDate <= ?") +
         year.SchoolDaySql(QStringLiteral("a.AbsDate"), QStringLiteral("a.Class"), params) + u')';
}

// The roll rule's clauses after the row condition, and the absence clause.
QString RollTail(const TMonthWindow& m, const TSchoolYear* absentYear, QVariantList& params) {
  // The brackets are needed because AND binds tighter than OR. The two dates treat the last day
  // differently: for March, a student who quit on the 31st is off the roll, while one transferred
  // on the 31st is on it. The text starts without AND, so the caller's condition must end with
  // one.
  QString sql = QStringLiteral("(QDate is Null OR QDate > ?) AND (TDate is Null OR TDate <= ?)");
  params << m.Last << m.Last;
  if (absentYear) sql += AbsentClause(m, *absentYear, params);
  return sql;
}

// A report row before it is counted: Key and Session find its counts, and Values fills its own
// columns.
struct Row {
  QString Key;                 // class, standard digit or school code
  QString Session;             // by standard
  QVariantList Values;         // the row's own fields, in the order Build sets them
};

// Cells are looked up by name because the same name has another number in each list: "LC" is 2 by
// race and 4 by religion. A name passed to v must be in cells, since a missing one would index
// outside the array.
void SetTotals(Dataset& w, TEnrolStatKind kind, const Counts& c, const QStringList& cells) {
  auto v = [&](const char* f) { return c[std::size_t(cells.indexOf(QString::fromLatin1(f)))]; };
  auto set = [&](const char* f, int n) { w.FieldByName(QString::fromLatin1(f)).SetValue(n); };
  for (int i = 0; i < 10; ++i) set(cells[i].toLatin1().constData(), c[std::size_t(i)]);
  if (IsRace(kind)) {
    set("MJum", v("LM") + v("PM"));
    set("CJum", v("LC") + v("PC"));
    set("IJum", v("LI") + v("PI"));
    set("OJum", v("LO") + v("PO"));
    set("JUMWNA", v("LWNA") + v("PWNA"));
    // These sums hold citizens only, and non-citizens are added for the full totals. With LM 10,
    // LC 5, LI 2, LO 1 and LWNA 3, LWN is 18 and JumL is 21.
    const int lwn = v("LM") + v("LC") + v("LI") + v("LO"), pwn = v("PM") + v("PC") + v("PI") + v("PO");
    set("LWN", lwn);
    set("PWN", pwn);
    set("JUMWN", lwn + pwn);
    set("JumL", lwn + v("LWNA"));
    set("JumP", pwn + v("PWNA"));
    set("JumLP", lwn + v("LWNA") + pwn + v("PWNA"));
  } else {
    for (const char* r : {"I", "B", "H", "C", "O"})
      set((QString::fromLatin1(r) + QStringLiteral("Jum")).toLatin1().constData(),
          v(("L" + QByteArray(r)).constData()) + v(("P" + QByteArray(r)).constData()));
    // The religion cells are not split by citizenship, so the five of a sex already make its
    // total.
    const int l = v("LI") + v("LB") + v("LH") + v("LC") + v("LO"), p = v("PI") + v("PB") + v("PH") + v("PC") + v("PO");
    set("JumL", l);
    set("JumP", p);
    set("JumLP", l + p);
  }
}
}  // namespace

TMonthWindow TMonthWindow::Of(int month, int year) {
  // The last day is the day before the first of the next month, which gets leap years right:
  // February 2024 ends on 1 March less one day, the 29th.
  const QDate first(year, month, 1);
  if (!first.isValid()) throw EQuorvelError(QStringLiteral("Invalid Date !"));
  return {first, AddMonthsToDate(first, 1, true).addDays(-1)};
}

QStringList EnrolStatCells(TEnrolStatKind kind) {
  QStringList out;
  for (const char* c : IsRace(kind) ? kRaceCells : kReligionCells) out << QString::fromLatin1(c);
  return out;
}

// Citizenship is tested before race, so a non-citizen's race plays no part. Sex "F", race "I" and
// a Nation starting with "MALAYSIA" give 5 + 1 + 2 = 8, "PI".
int RaceCell(const QVariant& sex, const QVariant& race, const QVariant& nation) {
  const int base = sex.isNull() ? -1 : sex.toString() == u"M" ? 0 : sex.toString() == u"F" ? 5 : -1;
  if (base < 0) return -1;
  if (!nation.toString().startsWith(QLatin1String("MALAYSIA"))) return base + 4;
  const QString r = race.toString();
  for (int i = 0; i < 3; ++i)
    if (r == QLatin1String(kRaces[i])) return base + 1 + i;
  return base;
}

// Sex "M" with religion "H" gives 0 + 1 + 2 = 3, "LH"; a code not in kReligions, or none, stays at
// the base cell.
int ReligionCell(const QVariant& sex, const QVariant& religion) {
  const int base = sex.isNull() ? -1 : sex.toString() == u"M" ? 0 : sex.toString() == u"F" ? 5 : -1;
  if (base < 0) return -1;
  const QString r = religion.toString();
  for (int i = 0; i < 4; ++i)
    if (r == QLatin1String(kReligions[i])) return base + 1 + i;
  return base;
}

// The columns are fixed here once for the kind, and Build only empties and refills them. Build and
// SetTotals write them by name, so a column renamed here must be renamed there.
TEnrolStatData::TEnrolStatData(TdmMain& main, TEnrolStatKind kind) : main_(main), kind_(kind), work_(std::make_unique<MemDataset>()) {
  work_->Name = QStringLiteral("tblMaster");
  Dataset& w = *work_;
  w.AddField(QStringLiteral("MonthTitle"), S, 20);
  auto counts = [&](const QStringList& names) {
    for (const QString& n : names) w.AddField(n, I);
  };
  switch (kind) {
    case TEnrolStatKind::RaceByClass:
      w.AddField(QStringLiteral("Standard"), S, 1);
      w.AddField(QStringLiteral("CLASS"), S, 2);
      w.AddField(QStringLiteral("CDesc"), S, 50);
      w.AddField(QStringLiteral("SchDay"), I);
      break;
    case TEnrolStatKind::RaceByStandard:
      w.AddField(QStringLiteral("Standard"), S, 1);
      w.AddField(QStringLiteral("Session"), S, 20);
      w.AddField(QStringLiteral("TotClass"), FieldType::Smallint);
      break;
    case TEnrolStatKind::RaceBySecSchool:
      w.AddField(QStringLiteral("SecdrSch"), S, 20);
      w.AddField(QStringLiteral("SecdrSchDesc"), S, 40);
      break;
    case TEnrolStatKind::ReligionByClass:
      w.AddField(QStringLiteral("Standard"), S, 1);
      w.AddField(QStringLiteral("CLASS"), S, 2);
      break;
  }
  if (IsRace(kind))
    counts({"LM", "PM", "MJum", "LC", "PC", "CJum", "LI", "PI", "IJum", "LO", "PO", "OJum", "JumL", "JumP", "JumLP", "LWN", "PWN",
            "JUMWN", "LWNA", "PWNA", "JUMWNA"});
  else
    counts({"LI", "PI", "IJum", "LB", "PB", "BJum", "LH", "PH", "HJum", "LC", "PC", "CJum", "LO", "PO", "OJum", "JumL", "JumP", "JumLP"});
  if (kind == TEnrolStatKind::ReligionByClass) w.AddField(QStringLiteral("CDesc"), S, 50);
  work_->CreateDataSet();
}

TEnrolStatData::~TEnrolStatData() = default;

void TEnrolStatData::Build(const TEnrolStatCriteria& c, TEnrolCount how) {
  const TMonthWindow m = TMonthWindow::Of(c.Month, c.Year);
  DbConnection& db = *main_.db;
  Dataset& w = *work_;
  work_->EmptyDataSet();
  const bool race = IsRace(kind_);
  // The absence condition is dropped for the other kinds even when the criteria ask for it, and
  // the school year is loaded only when it is needed.
  const bool absent = c.WithAbsent && kind_ == TEnrolStatKind::RaceByClass;
  const TSchoolYear year = absent ? TSchoolYear::Load(db) : TSchoolYear{};
  const QStringList cells = EnrolStatCells(kind_);
  const QString title = MalayMonthName(c.Month) + QStringLiteral(", ") + QString::number(c.Year);

  // A user limited to his classes counts their pupils, and them, alone.
  const TClassLimit limit = TClassLimit::Of(main_);

  // The rows.
  QList<Row> rows;
  if (kind_ == TEnrolStatKind::RaceByStandard) {
    // Twelve rows always come out, standards 1 to 6 with sessions "M" and "A", also where TotClass
    // is 0.
    for (int s = 1; s <= 6; ++s)
      for (const char* session : {"M", "A"}) {
        const QString std = QString::number(s), ses = QString::fromLatin1(session);
        QVariantList params{std, ses};
        // This has a statement of its own so that params is complete before the query call reads
        // it.
        const QString mine = limit.And(QStringLiteral("Code"), params);
        const int classes =
            db.Scalar(QStringLiteral("SELECT Count(*) FROM Class WHERE COALESCE(Closed, 0) = 0 AND ClassStd=? AND Session=?") + mine, params)
                .toInt();
        rows.append({std, ses, {std, ses == u"M" ? QStringLiteral("Pagi") : QStringLiteral("Petang"), classes}});
      }
  } else if (kind_ == TEnrolStatKind::RaceBySecSchool) {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Description FROM SecdrSch ORDER BY Code"));
    while (q.next()) rows.append({q.value(0).toString(), {}, {q.value(0), q.value(1)}});
  } else {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, CDesc, ClassStd FROM Class WHERE COALESCE(Closed, 0) = 0 ORDER BY ClassStd, ClassPos"));
    while (q.next()) {
      // Values follows the column order of the row, not of the query: ClassStd, Code, CDesc. The
      // limit does not narrow this list, so every open class keeps its row.
      Row r{q.value(0).toString(), {}, {q.value(2), q.value(0), q.value(1)}};
      if (kind_ == TEnrolStatKind::RaceByClass) r.Values << CountSchoolDays(db, q.value(2).toString(), m.First, m.Last);
      rows.append(r);
    }
  }

  // The counts: per row key (and session by standard).
  QHash<QString, Counts> grouped;
  const QString rowColumn = kind_ == TEnrolStatKind::RaceBySecSchool ? QStringLiteral("SecdrSch") : QStringLiteral("Class");
  if (how == TEnrolCount::Grouped) {
    QHash<QString, QString> classSession;
    if (kind_ == TEnrolStatKind::RaceByStandard) {
      // Closed classes are read too, as the per-cell subquery on Session does not leave them out
      // either; only TotClass is confined to open ones.
      QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Session FROM Class"));
      while (q.next())
        if (!q.value(1).isNull()) classSession.insert(q.value(0).toString(), q.value(1).toString());
    }
    // The first value is for RegDate; RollTail and the limit add theirs behind it.
    QVariantList params{m.Last};
    const QString values = race ? QStringLiteral("Sex, Race, Nation") : QStringLiteral("Sex, Religion");
    QString sql = QStringLiteral("SELECT %1, %2, Count(*) FROM Student WHERE RegDate <= ? AND ").arg(rowColumn, values);
    sql += RollTail(m, absent ? &year : nullptr, params);
    sql += limit.And(QStringLiteral("Class"), params) + QStringLiteral(" GROUP BY %1, %2").arg(rowColumn, values);
    QSqlQuery q = db.Execute(sql, params);
    while (q.next()) {
      // A student without a class or school belongs to no row, just as the equality or LIKE test
      // of the per-cell query passes over NULL.
      if (q.value(0).isNull()) continue;
      const int cell = race ? RaceCell(q.value(1), q.value(2), q.value(3)) : ReligionCell(q.value(1), q.value(2));
      if (cell < 0) continue;
      QString key = q.value(0).toString();
      if (kind_ == TEnrolStatKind::RaceByStandard) {
        // A class with no session, or not in the Class table, has no row to go to.
        if (!classSession.contains(key)) continue;
        // The standard is the first character of the class code, matching the LIKE test of the
        // per-cell query: class "3A" in session "M" goes under "3", a tab and "M".
        key = key.left(1) + u'\t' + classSession.value(key);
      }
      // Several groups can meet in one cell, such as a blank race and an unlisted one, so the
      // counts are added. The count is the last column, at 4 after three value columns or 3 after
      // two.
      grouped[key][std::size_t(cell)] += q.value(race ? 4 : 3).toInt();
    }
  }

  for (const Row& r : rows) {
    Counts counts{};
    if (how == TEnrolCount::Grouped) {
      // A key without a group yields ten zeros. Groups whose key matches no row, such as those of
      // a closed class in the lists by class, are not printed.
      counts = grouped.value(kind_ == TEnrolStatKind::RaceByStandard ? r.Key + u'\t' + r.Session : r.Key);
    } else {
      for (int cell = 0; cell < 10; ++cell) {
        QVariantList params{m.Last};
        QString sql = QStringLiteral("SELECT Count(*) Cnt FROM Student WHERE RegDate <= ? AND ");
        if (kind_ == TEnrolStatKind::RaceByStandard) {
          sql += QStringLiteral("Class LIKE ? AND ");
          params << r.Key + u'%';
        } else {
          sql += rowColumn + QStringLiteral(" = ? AND ");
          params << r.Key;
        }
        // RollTail gets no school year here because the absence clause is appended further down,
        // after the cell and its values.
        sql += RollTail(m, nullptr, params) + QStringLiteral(" AND Sex = ? AND ");
        params << QString::fromLatin1(cell < 5 ? "M" : "F");
        sql += CellCondition(race, cell % 5, params);
        if (kind_ == TEnrolStatKind::RaceByStandard) {
          sql += QStringLiteral(" AND Class IN (SELECT Code FROM Class WHERE Session = ?)");
          params << r.Session;
        }
        if (absent) sql += AbsentClause(m, year, params);
        sql += limit.And(QStringLiteral("Class"), params);
        counts[std::size_t(cell)] = db.Scalar(sql, params).toInt();
      }
    }
    w.Append();
    SetCut(w, QStringLiteral("MonthTitle"), title);
    // These names pair off by position with the Values set when the rows were listed, so both must
    // change together.
    const QStringList own = kind_ == TEnrolStatKind::RaceByStandard    ? QStringList{"Standard", "Session", "TotClass"}
                            : kind_ == TEnrolStatKind::RaceBySecSchool ? QStringList{"SecdrSch", "SecdrSchDesc"}
                            : kind_ == TEnrolStatKind::RaceByClass     ? QStringList{"Standard", "CLASS", "CDesc", "SchDay"}
                                                                       : QStringList{"Standard", "CLASS", "CDesc"};
    for (int i = 0; i < own.size(); ++i) SetCut(w, own[i], r.Values.value(i));
    SetTotals(w, kind_, counts, cells);
    w.Post();
  }
  w.First();
}
