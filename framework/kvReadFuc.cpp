#include "kvReadFuc.h"

#include <algorithm>

int NilamPoints(const TNilamRecordSums& sums) {
  long long points = 0;
  for (std::size_t i = 0; i < 5; ++i) points += 10LL * (long long)(i + 1) * sums.R[i] + (long long)(i + 1) * sums.G[i];
  return int(points / 10);
}

bool CountsPages(int cntPage, int pageTot) { return cntPage > 0 && pageTot > 0; }

int PagesToBooks(int count, int cntPage, int pageTot) { return CountsPages(cntPage, pageTot) ? count / pageTot : count; }

int ReaderMark(int listener, int numSess, int activityMarks) { return numSess * std::min(listener, activityMarks); }

QString ReadingYearPrefix(int year) { return QString::number(year).mid(2); }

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
