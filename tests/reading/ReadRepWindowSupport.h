#pragma once
// The reading report windows on a test school: a school with reading settings, award ranges,
// weekly readings of March 2025 and a loan, the factory layouts in the layout store, and the
// main window's menu to open them from. Preview renders the window's report to a PDF and answers
// its text (or "<...>" saying why nothing was previewed).
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "framework/RbRepIO.h"
#include "framework/kvRBRep.h"
#include "platform/report/RenderedReport.h"
#include "reading/ReadingForms.h"
#include "framework/kvMainDm.h"
#include "shell/kdMain.h"
#include "tests/reading/ReadRepTestSupport.h"
#include "tests/reading/ReadingTestSupport.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ReportPdf.h"

namespace readrep {

inline void SeedReports(TdmMain& main) {
  const Fixture f{main};
  for (const char* s : {"1", "2", "3"}) f.def(QLatin1String(s), 0, 0, 1, 4);
  for (const char* t : {"NilamRew", "Nilam2020Rew"}) {
    f.rew(QLatin1String(t), QStringLiteral("3"), QStringLiteral("1"), 1, 3);
    f.rew(QLatin1String(t), QStringLiteral("3"), QStringLiteral("2"), 4, 9);
  }
  f.read(QStringLiteral("3A"), QStringLiteral("25031"), QStringLiteral("S01"), {{"Mal_Bk", 3}, {"Digital", 1}, {"TotFict", 3}});
  f.read(QStringLiteral("3A"), QStringLiteral("25031"), QStringLiteral("S02"), {{"Chi_Bk", 5}, {"TotFict", 5}});
  f.read(QStringLiteral("3B"), QStringLiteral("25031"), QStringLiteral("S11"), {{"Ing_nBk", 1}});
  f.book(QStringLiteral("B1"), QStringLiteral("M"), true, 40);
  f.loan(QStringLiteral("S03"), QStringLiteral("B1"), QDateTime(QDate(2025, 3, 3), QTime(10, 0)));
  SeedReportLayouts(*main.db, QString());
  RegisterReadingForms();
}

// Clicks Preview; the rendered text of the layout chosen, or why nothing was previewed.
inline QString Preview(TrepRbRep& r, qvtest::MessageRecorder& msgs, const QString& pdf) {
  bool previewed = false;
  r.ppReport.PreviewHook = [&](const qv::report::RenderedReport&) { previewed = true; };
  r.btnPreview->click();
  if (!previewed) return QStringLiteral("<not previewed: ") + msgs.Texts.join(u';') + u'>';
  if (r.ppReport.TemplateName != QStringLiteral("*") + r.windowTitle())
    return QStringLiteral("<layout ") + r.ppReport.TemplateName + u'>';
  // A heading or figure wider than its column runs into the next one: no sheet to hand out.
  if (const QStringList wide = qvtest::OverflowingTexts(r); !wide.isEmpty())
    return QStringLiteral("<too wide: ") + wide.join(u';') + u'>';
  return qvtest::RenderToPdf(r, pdf);
}

}  // namespace readrep

// The reading school with the reports' data, the supervisor logged in, and its menu.
#define READ_REPORTS(var, file)   \
  READ_SCHOOL(var, file);         \
  readrep::SeedReports(main);     \
  qvtest::MenuWindow menu(var);   \
  menu.Main().MainModule()->Session.WorkDate = QDate(2025, 3, 31); \
  QTemporaryDir pdfs
