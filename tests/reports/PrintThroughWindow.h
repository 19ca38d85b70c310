#pragma once
// A factory layout printed as a clerk prints it: from its own report window, "Print to file"
// ticked, the file a PDF.
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "framework/RbRepIO.h"
#include "framework/kvRBRep.h"

class TdmMain;

namespace qvtest {

// A report window of the form registry by its class name, kept open when closed; null when the
// name makes no report window.
std::unique_ptr<TrepRbRep> OpenReportWindow(const QString& form, TdmMain& main);
// The report window that prints each layout folder, by folder name.
QMap<QString, QString> ReportWindowsByFolder(TdmMain& main);

struct PrintedLayout {
  QString Failure;                 // why nothing was printed: no window, a box not set, a bad layout
  QStringList Messages;            // the boxes the window showed while it printed
  std::unique_ptr<TrepRbRep> Rep;  // the window; its ppReport.LastOutput() holds the pages
};
// Opens the layout's window (windowOfFolder from ReportWindowsByFolder, or the listing setup's
// own), sets the boxes a clerk sets (and then what `choose` sets, when given), loads the layout
// and prints it to pdf (or to a workbook, when the file's name ends in ".xlsx") through Print.
PrintedLayout PrintThroughWindow(TdmMain& main, const QMap<QString, QString>& windowOfFolder, const TRbLayoutEntry& layout,
                                 const QString& pdf, const std::function<void(TrepRbRep&)>& choose = {});

}  // namespace qvtest
