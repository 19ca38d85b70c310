#pragma once
// The eight papers of the national primary-school examination (UPSR) as the student record keeps
// them: each paper's short code, its caption, the Student column holding the student's grade and
// its place in the order every UPSR listing, analysis and chart uses. The grade letters of the
// examination are "A" to "E", "T" and "R"; an empty column means the paper was not taken.
#include <QList>
#include <QString>

struct TUpsrPaper {
  QString Code;     // "B1", "B2", "C1", "C2", "E1", "E", "M", "S"
  QString Caption;  // "BM (Penulisan)" ...
  QString Field;    // the Student column: "UPSRB1" ...
  int Order = 0;    // 1..8
  // The Malay-language papers, whose takers come in two code groups (UPSRKod "1" and "2").
  bool IsBM() const { return Field == QLatin1String("UPSRB1") || Field == QLatin1String("UPSRB2"); }
  // The paper's columns of the head-count settings (HEADCDEF): "UPSR" + code + suffix (S, T, A..E,
  // R, AR, BR, CR, PR, SR), "TOV" + code + suffix (AR, BR, CR, PR) and "TotStu" + code.
  QString SettingColumn(const QString& suffix) const { return QStringLiteral("UPSR") + Code + suffix; }
  QString TovColumn(const QString& suffix) const { return QStringLiteral("TOV") + Code + suffix; }
  QString TotStuColumn() const { return QStringLiteral("TotStu") + Code; }
};

// The eight papers in their order.
const QList<TUpsrPaper>& UpsrPapers();
// The paper of a code, caption or Student column (case as written); null when none.
const TUpsrPaper* FindUpsrPaper(const QString& codeCaptionOrField);
// The examination's grade letters in their order: "ABCDETR".
QString UpsrGradeLetters();
