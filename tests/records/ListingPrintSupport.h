#pragma once
// Printing a listing window to the printer in a test: the window's factory layout, made to ask
// for the print dialog, is loaded; Print sends the job into a PDF file (no printer is installed
// here) and the print dialog is watched.
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QString>

#include "framework/RbRepIO.h"
#include "framework/kvRBRep.h"
#include "platform/report/ReportLayout.h"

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

}  // namespace recordstest
