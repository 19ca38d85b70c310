/*
 * Arithmetic and text rules for reading records, ending in one database routine, MentorBooks, that
 * combines several of them. The functions share no state, so they can be called in any order. Week
 * keys are fixed-width text, so comparing them as strings orders them by time within a century;
 * the query in MentorBooks relies on this. Conversions from pages to books test CountsPages first,
 * which also keeps the divisor above zero.
 */
#include "kvReadFuc.h"

#include <QDateTime>
#include <QSqlQuery>
#include <algorithm>

#include "platform/db/Connection.h"

int NilamTotalR1(const TNilamRecordSums& sums) {
  long long total = 0;
  for (std::size_t i = 0; i < 5; ++i) total += 10LL * (long long)(i + 1) * sums.R[i];
  return int(total);
}

int NilamTotalG(const TNilamRecordSums& sums) {
  long long total = 0;
  for (std::size_t i = 0; i < 5; ++i) total += (long long)(i + 1) * sums.G[i];
  return int(total);
}

int NilamPoints(const TNilamRecordSums& sums) {
  // One R1_20 and three G3 give 20 + 9 = 29, so 2 points.
  return int(((long long)NilamTotalR1(sums) + NilamTotalG(sums)) / 10);
}

int ReadingWeekOfMonth(const QDate& date) {
  if (!date.isValid()) return 0;
  // Moves at most three days either way. Friday 1 March 2024 goes to Thursday 29 February, so the
  // result is (29 - 1) / 7 + 1 = 5.
  const QDate thursday = date.addDays(4 - date.dayOfWeek());
  return (thursday.day() - 1) / 7 + 1;
}

QString ReadingPeriod(int year, int month, int week) {
  return QStringLiteral("%1%2%3")
      .arg(((year % 100) + 100) % 100, 2, 10, QLatin1Char('0'))
      .arg(month, 2, 10, QLatin1Char('0'))
      .arg(week);
}

TReadingPeriod SplitPeriod(const QString& yymmw, const QDate& workDate) {
  TReadingPeriod p;
  const QString t = yymmw.trimmed();
  if (t.size() != 5) return p;
  bool okY = false, okM = false, okW = false;
  const int yy = t.left(2).toInt(&okY);
  p.Month = t.mid(2, 2).toInt(&okM);
  p.Week = t.mid(4, 1).toInt(&okW);
  // With a work date in 2024, "99121" reads as 2099, not 1999.
  const int century = (workDate.isValid() ? workDate.year() : QDate::currentDate().year()) / 100 * 100;
  p.Year = century + yy;
  p.Valid = okY && okM && okW && p.Month >= 1 && p.Month <= 12 && p.Week >= 1 && p.Week <= 5;
  return p;
}

bool CountsPages(int cntPage, int pageTot) { return cntPage > 0 && pageTot > 0; }

int PagesToBooks(int count, int cntPage, int pageTot) { return CountsPages(cntPage, pageTot) ? count / pageTot : count; }

int ReaderMark(int listener, int numSess, int activityMarks) { return numSess * std::min(listener, activityMarks); }

QString ReadingYearPrefix(int year) { return QString::number(year).mid(2); }

// The suffix is month 01, week 1: 2024 gives "24011", and the last key of 2023, "23125", sorts
// below it.
QString ReadingYearStart(int year) { return ReadingYearPrefix(year) + QStringLiteral("011"); }

int LoanBooks(int loans, int pages, const TReadingSettings& s) {
  return CountsPages(s.CntPage, s.PageTot) ? pages / s.PageTot : loans;
}

int ReadingLanguageSlot(const QString& language) {
  const QString l = language.trimmed().toUpper();
  if (l == u"C") return 0;
  if (l == u"M") return 1;
  if (l == u"E") return 2;
  if (l == u"O" || l == u"T") return 3;
  return -1;
}

QString NilamRewardName(int level) {
  static const char* const names[] = {"GANGSA", "PERAK", "EMAS", "NILAM"};
  return level >= 1 && level <= 4 ? QString::fromLatin1(names[level - 1]) : QString();
}

int RewardLevelOf(const QList<QPair<int, int>>& bands, int value) {
  for (int i = 0; i < bands.size(); ++i) {
    const auto [from, to] = bands[i];
    // A skipped band still keeps its place: with (0,0) and (10,19), the value 12 is level 2.
    if (from == 0 && to == 0) continue;
    if (from <= value && value <= to) return i + 1;
  }
  return 0;
}

int MentorBooks(DbConnection& db, const QString& stuId, const TReadingSettings& s, int year) {
  const QString fiction = QStringLiteral(
      "SUM(COALESCE(Mal_Bk,0)+COALESCE(Ing_Bk,0)+COALESCE(Chi_Bk,0)+COALESCE(Oth_Bk,0))");
  int books = db.Scalar(QStringLiteral("SELECT ") + fiction +
                            QStringLiteral(" FROM ReadBk WHERE YyMmW >= ? AND YyMmW <= ? AND StuID=?"),
                        {QStringLiteral("00011"), ReadingPeriod(year, 12, 5), stuId})
                  .toInt();
  // Divides the sum, not each record: two records of 60 pages at 100 pages a book make 1 book.
  books = PagesToBooks(books, s.CntPage, s.PageTot);
  books += db.Scalar(QStringLiteral("SELECT ") + fiction + QStringLiteral(" FROM ReadBkH WHERE StuID=?"), {stuId}).toInt();
  if (s.CountsLoans()) {
    // The inner join leaves a loan without a Book row out of both the count and the pages.
    QSqlQuery q = db.Execute(
        QStringLiteral("SELECT COUNT(*), SUM(b.PageNo) FROM BkTrx t JOIN Book b ON b.Code=t.BookID "
                       "WHERE t.StuID=? AND t.TrxType='S' AND t.DateOut >= ? AND t.DateOut < ?"),
        {stuId, QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QDateTime(QDate(year + 1, 1, 1), QTime(0, 0))});
    if (q.next()) books += LoanBooks(q.value(0).toInt(), q.value(1).toInt(), s);
  }
  return books;
}
