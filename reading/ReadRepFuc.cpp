/*
 * Builds the pieces the reading reports share: period texts, date bounds, sums of readings and
 * loans, and award levels. TNilamDefs and TRewardBands read their tables once, when constructed,
 * and answer later lookups from memory. Counts travel as eight numbers in ReadLanguages() order,
 * on which the column list, the reading of rows and the callers' slots rely. The query helpers
 * take conditions as SQL text and the values apart, in the order of the '?' marks.
 */
#include "ReadRepFuc.h"

#include <QLocale>
#include <QSqlQuery>

#include "framework/General.h"
#include "platform/db/Connection.h"

const std::array<TReadLanguage, 4>& ReadLanguages() {
  // A row's place is its index in TReadCounts and the result of LoanLanguageIndex. BookCode and
  // Suffix differ in two rows, E/I and T/O, so one cannot stand in for the other.
  static const std::array<TReadLanguage, 4> langs{{
      {QStringLiteral("BM"), QStringLiteral("Mal_Bk"), QStringLiteral("Mal_nBk"), QStringLiteral("M"), QStringLiteral("M")},
      {QStringLiteral("BC"), QStringLiteral("Chi_Bk"), QStringLiteral("Chi_nBk"), QStringLiteral("C"), QStringLiteral("C")},
      {QStringLiteral("BI"), QStringLiteral("Ing_Bk"), QStringLiteral("Ing_nBk"), QStringLiteral("E"), QStringLiteral("I")},
      {QStringLiteral("LL"), QStringLiteral("Oth_Bk"), QStringLiteral("Oth_nBk"), QStringLiteral("T"), QStringLiteral("O")},
  }};
  return langs;
}

int LoanLanguageIndex(const QString& language) {
  const QString l = language.trimmed().toUpper();
  const auto& langs = ReadLanguages();
  for (int i = 0; i < int(langs.size()); ++i)
    if (langs[std::size_t(i)].BookCode == l) return i;
  return -1;
}

QString SexLabel(const QString& sex) { return sex.trimmed() == u"M" ? QStringLiteral("L") : QStringLiteral("P"); }

QString PeriodYear(int year) { return QString::number(year).mid(2); }

// The month is padded to two digits because periods are matched as text: without the zero, January
// 2024 would give "241%" and match October to December.
QString MonthPattern(int year, int month) {
  return PeriodYear(year) + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')) + u'%';
}

// Text order equals time order because year, month and week have fixed widths: November 2023 to
// February 2024 gives "23111" to "24025". With a two-digit year this holds only within one
// century.
TPeriodBounds MonthRun(int fromYear, int fromMonth, int toYear, int toMonth) {
  const auto mm = [](int m) { return QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')); };
  return {PeriodYear(fromYear) + mm(fromMonth) + u'1', PeriodYear(toYear) + mm(toMonth) + u'5'};
}

QList<int> HalfYearMonths(const QString& half) {
  const int first = half.trimmed() == u"7-12" ? 7 : 1;
  QList<int> months;
  for (int m = first; m < first + 6; ++m) months << m;
  return months;
}

TLoanDates MonthDates(int year, int month) { return MonthRunDates(year, month, year, month); }

TLoanDates MonthRunDates(int fromYear, int fromMonth, int toYear, int toMonth) {
  // Adding a month to the first day carries over the year end: December 2024 gives 1 December 2024
  // and 1 January 2025, the latter excluded.
  return {QDate(fromYear, fromMonth, 1), QDate(toYear, toMonth, 1).addMonths(1)};
}

QString LongMonthYear(int month, int year) {
  return QLocale::system().monthName(month, QLocale::LongFormat) + u' ' + QString::number(year);
}

QString MonthRunText(int fromYear, int fromMonth, int toYear, int toMonth) {
  return LongMonthYear(fromMonth, fromYear) + QStringLiteral("  To  ") + LongMonthYear(toMonth, toYear);
}

QStringList HalfYearMonthNames(const QString& half) {
  QStringList names;
  for (int m : HalfYearMonths(half)) names << MalayMonthName(m);
  return names;
}

TNilamDefs::TNilamDefs(DbConnection& db) {
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Standard, CntPage, PageTot, ImpLib, BlwSatfy FROM NilamDef"));
  while (q.next()) {
    TStdReading r;
    r.Settings.CntPage = q.value(1).toInt();
    r.Settings.PageTot = q.value(2).toInt();
    r.Settings.ImpLib = q.value(3).toInt();
    r.BlwSatfy = q.value(4).toInt();
    // The key is trimmed here and again in Find and Has, so padding in the database cannot hide a
    // standard. If two rows share a standard, the later one read replaces the earlier.
    rows_.insert(q.value(0).toString().trimmed(), r);
  }
}

std::optional<TStdReading> TNilamDefs::Find(const QString& standard) const {
  const auto it = rows_.constFind(standard.trimmed());
  if (it == rows_.constEnd()) return std::nullopt;
  return *it;
}

QStringList NilamStandards(const TNilamDefs& defs) {
  QStringList out;
  // Stops at the first gap: rows for 1, 2 and 4 give "1", "2". Find on the same defs has a row for
  // each standard returned.
  for (int s = 1; s <= 9 && defs.Has(QString::number(s)); ++s) out << QString::number(s);
  return out;
}

int TReadCounts::FictionTotal() const { return Fiction[0] + Fiction[1] + Fiction[2] + Fiction[3]; }
int TReadCounts::NonFictionTotal() const { return NonFiction[0] + NonFiction[1] + NonFiction[2] + NonFiction[3]; }

TReadCounts& TReadCounts::operator+=(const TReadCounts& o) {
  for (std::size_t i = 0; i < 4; ++i) {
    Fiction[i] += o.Fiction[i];
    NonFiction[i] += o.NonFiction[i];
  }
  return *this;
}

TReadCounts TReadCounts::Books(const TStdReading& s) const {
  TReadCounts b;
  for (std::size_t i = 0; i < 4; ++i) {
    b.Fiction[i] = s.Books(Fiction[i]);
    b.NonFiction[i] = s.Books(NonFiction[i]);
  }
  return b;
}

namespace {
// Four fiction sums, then four non-fiction sums; CountsAt reads them back by position, so the two
// must change together.
QString SumColumns() {
  QStringList cols;
  for (const TReadLanguage& l : ReadLanguages()) cols << QStringLiteral("sum(") + l.Fiction + u')';
  for (const TReadLanguage& l : ReadLanguages()) cols << QStringLiteral("sum(") + l.NonFiction + u')';
  return cols.join(QStringLiteral(", "));
}
TReadCounts CountsAt(const QSqlQuery& q, int off) {
  TReadCounts c;
  for (int i = 0; i < 4; ++i) {
    c.Fiction[std::size_t(i)] = q.value(off + i).toInt();
    c.NonFiction[std::size_t(i)] = q.value(off + 4 + i).toInt();
  }
  return c;
}
}  // namespace

TReadCounts SumReadings(DbConnection& db, const QString& table, const QString& where, const QVariantList& params) {
  QSqlQuery q = db.Execute(QStringLiteral("SELECT ") + SumColumns() + QStringLiteral(" FROM ") + table +
                               QStringLiteral(" WHERE ") + where,
                           params);
  // Without GROUP BY the query gives one row even when nothing matches; its sums are then NULL,
  // which toInt turns into 0.
  return q.next() ? CountsAt(q, 0) : TReadCounts{};
}

QHash<QString, TReadCounts> SumReadingsByStudent(DbConnection& db, const QString& table, const QString& where,
                                                 const QVariantList& params) {
  QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID, ") + SumColumns() + QStringLiteral(" FROM ") + table +
                               QStringLiteral(" WHERE ") + where + QStringLiteral(" GROUP BY StuID"),
                           params);
  QHash<QString, TReadCounts> out;
  while (q.next()) out.insert(q.value(0).toString().trimmed(), CountsAt(q, 1));
  return out;
}

QString CurrentStudentsOfClass() {
  return QStringLiteral("StuID IN (SELECT Code FROM Student WHERE Class=? AND QDate is null AND GYear=0)");
}

// Grows the SQL and the parameter list side by side: the key first, then the limit's values, then
// the two dates. A '?' added to the text needs its value added at the same point. Loans whose book
// is not on file drop out through the join.
QList<TLoanCount> LoanCounts(DbConnection& db, TLoanScope scope, const QString& key, const TLoanDates& dates,
                             TLoanKind kind, bool byStudent, const TClassLimit& limit) {
  QString sql = QStringLiteral("SELECT ");
  if (byStudent) sql += QStringLiteral("t.StuID, ");
  sql += QStringLiteral("b.Language, count(*) TotBk, sum(b.PageNo) TotPg FROM BkTrx t JOIN Book b ON b.Code=t.BookID");
  QVariantList params;
  switch (scope) {
    case TLoanScope::ClassPattern:
      sql += QStringLiteral(" JOIN Student s ON s.Code=t.StuID WHERE s.QDate is null AND s.Class LIKE ?");
      break;
    case TLoanScope::Class:
      sql += QStringLiteral(" JOIN Student s ON s.Code=t.StuID WHERE s.QDate is null AND s.Class=?");
      break;
    case TLoanScope::Student: sql += QStringLiteral(" WHERE t.StuID=?"); break;
  }
  params << key;
  if (scope != TLoanScope::Student) sql += limit.And(QStringLiteral("s.Class"), params);
  // A book whose ClassNo is NULL passes neither this test nor the next, so its loans are counted
  // only under All.
  if (kind == TLoanKind::Fiction) sql += QStringLiteral(" AND b.ClassNo = 'F00'");
  if (kind == TLoanKind::NonFiction) sql += QStringLiteral(" AND b.ClassNo <> 'F00'");
  sql += QStringLiteral(" AND t.TrxType = 'S' AND t.DateOut >= ? AND t.DateOut < ?");
  // A loan of 31 March at 15:20 lies before 1 April 00:00 and counts in March; an upper bound of
  // 31 March 00:00 would lose it.
  params << QDateTime(dates.First, QTime(0, 0)) << QDateTime(dates.After, QTime(0, 0));
  sql += byStudent ? QStringLiteral(" GROUP BY t.StuID, b.Language") : QStringLiteral(" GROUP BY b.Language");
  QList<TLoanCount> out;
  QSqlQuery q = db.Execute(sql, params);
  const int off = byStudent ? 1 : 0;
  while (q.next()) {
    TLoanCount c;
    if (byStudent) c.StuID = q.value(0).toString().trimmed();
    c.Language = q.value(off).toString().trimmed();
    c.Loans = q.value(off + 1).toInt();
    c.Pages = q.value(off + 2).toInt();
    out << c;
  }
  return out;
}

QString TRewardBands::Table(TRewardScheme scheme) {
  return scheme == TRewardScheme::Jauhari ? QStringLiteral("NilamRew") : QStringLiteral("Nilam2020Rew");
}

TRewardBands::TRewardBands(DbConnection& db, TRewardScheme scheme, TRewardBasis basis) : scheme_(scheme) {
  const QString cols = basis == TRewardBasis::Marks ? QStringLiteral("RFrom, RTo") : QStringLiteral("JFrom, JTo");
  // Level reports a band's place in its list, so the Prize order here decides the levels.
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Standard, ") + cols + QStringLiteral(" FROM ") + Table(scheme) +
                           QStringLiteral(" ORDER BY Standard, Prize"));
  while (q.next()) bands_[q.value(0).toString().trimmed()].append({q.value(1).toInt(), q.value(2).toInt()});
}

int TRewardBands::Level(const QString& standard, int total) const {
  return RewardLevelOf(bands_.value(standard.trimmed()), total);
}

QString TRewardBands::Label(int level, const QString& zeroText) const {
  // Tested before the scheme, so NilamRewardName gets only 1 to 4: level 5 gives zeroText under
  // Jauhari but "5 Bintang" under Nilam2020.
  if (level < 1 || level > Levels()) return zeroText;
  if (scheme_ == TRewardScheme::Jauhari) return NilamRewardName(level);
  return QString::number(level) + QStringLiteral(" Bintang");
}

int CurrentStudents(DbConnection& db, const QString& classPattern, const TClassLimit& limit) {
  QVariantList params;
  QString sql = QStringLiteral("SELECT Count(*) FROM Student WHERE QDate is null AND GYear=0");
  // An empty pattern adds no LIKE test, which would also leave out students whose Class is NULL.
  if (!classPattern.isEmpty()) {
    sql += QStringLiteral(" AND Class LIKE ?");
    params << classPattern;
  }
  sql += limit.And(QStringLiteral("Class"), params);
  return db.Scalar(sql, params).toInt();
}

int LibraryBooks(DbConnection& db) {
  return db.Scalar(QStringLiteral("SELECT Count(*) FROM Book WHERE BalQty>=0")).toInt();
}

// The cast makes the division fractional: 1500 books for 400 students give 3.75, not 3.
double BookFraction(int books, int students) { return students > 0 ? double(books) / students : 0.0; }
