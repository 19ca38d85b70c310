/*
 * Keeps the papers in one list, built at the first call and handed out by reference, and finds a
 * paper in it by a whole, case-sensitive match. The pointer FindUpsrPaper returns points into that
 * list, so it stays valid until program exit and must not be deleted.
 */
#include "UpsrPapers.h"

const QList<TUpsrPaper>& UpsrPapers() {
  static const QList<TUpsrPaper> papers = {
      {QStringLiteral("B1"), QStringLiteral("BM (Penulisan)"), QStringLiteral("UPSRB1"), 1},
      {QStringLiteral("B2"), QStringLiteral("BM (Pemahaman)"), QStringLiteral("UPSRB2"), 2},
      {QStringLiteral("C1"), QStringLiteral("BC (Penulisan)"), QStringLiteral("UPSRC1"), 3},
      {QStringLiteral("C2"), QStringLiteral("BC (Pemahaman)"), QStringLiteral("UPSRC2"), 4},
      {QStringLiteral("E1"), QStringLiteral("BI (Penulisan)"), QStringLiteral("UPSRE1"), 5},
      {QStringLiteral("E"), QStringLiteral("BI (Pemahaman)"), QStringLiteral("UPSRE"), 6},
      {QStringLiteral("M"), QStringLiteral("Matematik"), QStringLiteral("UPSRM"), 7},
      {QStringLiteral("S"), QStringLiteral("Sains"), QStringLiteral("UPSRS"), 8},
  };
  return papers;
}

const TUpsrPaper* FindUpsrPaper(const QString& key) {
  // "E" finds the paper with that code and not "E1"; an empty key finds none.
  for (const TUpsrPaper& p : UpsrPapers())
    if (p.Code == key || p.Caption == key || p.Field == key) return &p;
  return nullptr;
}

QString UpsrGradeLetters() { return QStringLiteral("ABCDETR"); }
