#pragma once
// Printing a listing window to the printer in a test: the window's factory layout, made to ask
// for the print dialog, is loaded; Print sends the job into a PDF file (no printer is installed
// here) and the print dialog is watched.
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include "framework/RbRepIO.h"
#include "framework/kvRBRep.h"
#include "platform/report/ReportLayout.h"
#include "tests/support/MessageRecorder.h"

class TdmMain;

namespace recordstest {

struct TListingPrint {
  bool loaded = false;    // the factory layout was found and loaded
  int dialogs = 0;        // how often the print dialog was asked
  bool printed = false;   // the PDF file was written
};

inline TListingPrint PrintWithAskingLayout(TrepRbRep& rep, const QString& folder, const QString& layoutName,
                                           const QString& pdf) {
  TListingPrint result;
  for (const TRbLayoutEntry& e : BuiltInFactoryLayouts()) {
    if (e.Folder != folder || e.Name != layoutName) continue;
    auto layout = qv::report::ReportLayout::fromJsonBytes(e.Template);
    if (!layout) break;
    layout->printDialog = true;
    result.loaded = rep.ppReport.LoadTemplate(layout->toJsonBytes(), e.Name) && rep.PrintDialog();
  }
  if (!result.loaded) return result;
  rep.ppReport.PrinterHook = [pdf](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(pdf);
  };
  rep.ppReport.PrintDialogHook = [&result](QPrinter&) {
    ++result.dialogs;
    return true;
  };
  rep.btnPrint->click();
  rep.ppReport.PrintDialogHook = nullptr;
  rep.ppReport.PrinterHook = nullptr;
  QFile f(pdf);
  result.printed = f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
  return result;
}

// The listing window `Rep` made on `main` prints its factory layout `layoutName` (of `folder`,
// made to ask for the print dialog) to the chosen printer without the dialog and without a
// message, and its first page shows `shows`. Fails the running test function otherwise.
template <class Rep>
void CheckPrintsWithoutTheDialog(TdmMain& main, const QString& folder, const QString& layoutName, const QString& shows) {
  qvtest::MessageRecorder msgs;
  Rep rep(main);
  rep.setAttribute(Qt::WA_DeleteOnClose, false);
  QTemporaryDir out;
  const TListingPrint job = PrintWithAskingLayout(rep, folder, layoutName, out.filePath(QStringLiteral("listing.pdf")));
  QVERIFY(job.loaded);
  QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(QStringLiteral("; "))));
  QCOMPARE(job.dialogs, 0);
  QVERIFY(job.printed);
  QVERIFY(rep.ppReport.LastOutput().pageLines(0).join(u'\n').contains(shows));
}

}  // namespace recordstest
