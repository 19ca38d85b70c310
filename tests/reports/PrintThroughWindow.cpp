/*
 * Opens a report window, sets its boxes, loads a layout and presses the window's print button,
 * with a hook answering the save dialog. A folder reaches its window through a map built by
 * opening the registered report forms. A missing window, an unset box or a layout that does not
 * load fills Failure and returns early, so Messages is filled only once the button has been
 * pressed.
 */
#include "tests/reports/PrintThroughWindow.h"

#include <QCheckBox>
#include <QPushButton>

#include "shell/FormRegistry.h"
#include "tests/reports/SeedListingData.h"
#include "tests/reports/SeedResultData.h"
#include "tests/support/MessageRecorder.h"

namespace qvtest {

std::unique_ptr<TrepRbRep> OpenReportWindow(const QString& form, TdmMain& main) {
  const FormFactory make = FindFormClass(form, main);
  if (!make) return {};
  std::unique_ptr<QWidget> w(make(nullptr));
  auto* rep = qobject_cast<TrepRbRep*>(w.get());
  if (!rep) return {};
  w.release();
  // The unique_ptr owns the window: if Qt deleted it on close as well, it would be freed twice.
  rep->setAttribute(Qt::WA_DeleteOnClose, false);
  return std::unique_ptr<TrepRbRep>(rep);
}

QMap<QString, QString> ReportWindowsByFolder(TdmMain& main) {
  QMap<QString, QString> windows;
  for (const QString& form : RegisteredFormClasses()) {
    if (!form.startsWith(QStringLiteral("rep"), Qt::CaseInsensitive)) continue;
    MessageRecorder quiet;
    // insert replaces, so of two windows with one FolderName the later in registry order stays.
    if (const std::unique_ptr<TrepRbRep> rep = OpenReportWindow(form, main)) windows.insert(rep->FolderName, form);
  }
  return windows;
}

PrintedLayout PrintThroughWindow(TdmMain& main, const QMap<QString, QString>& windowOfFolder, const TRbLayoutEntry& layout,
                                 const QString& pdf, const std::function<void(TrepRbRep&)>& choose) {
  PrintedLayout printed;
  const QString folder = layout.Folder.trimmed();  // a caption may end in a blank, its folder does not
  const ListingWindowSetup setup = ListingSetupOf(folder, layout.Name);
  const QString form = windowOfFolder.value(folder);
  MessageRecorder msgs;
  printed.Rep = setup.Make        ? std::unique_ptr<TrepRbRep>(setup.Make(main))
                : form.isEmpty() ? reportstest::OpenOutsideTheMenu(folder)
                                 : OpenReportWindow(form, main);
  if (!printed.Rep) {
    printed.Failure = QStringLiteral("no report window prints this folder");
    return printed;
  }
  TrepRbRep& rep = *printed.Rep;
  rep.setAttribute(Qt::WA_DeleteOnClose, false);
  if (const QString unset = SetListingBoxes(rep, setup); !unset.isEmpty()) {
    printed.Failure = QStringLiteral("boxes not set: ") + unset;
    return printed;
  }
  reportstest::ChooseResultCriteria(rep, folder, layout.Name);
  if (choose) choose(rep);
  if (QString error; !rep.ppReport.LoadTemplate(layout.Template, layout.Name, &error)) {
    printed.Failure = error;
    return printed;
  }
  rep.chkPrnToFile->setChecked(true);
  // The path is captured by value, since the window goes back to the caller with this hook still
  // set.
  rep.SaveDialogHook = [pdf](QString& file, int& type) {
    file = pdf;
    // The type the file's name ends in (a workbook, "xlsx"), or PDF.
    const QString ext = pdf.endsWith(QStringLiteral(".xlsx")) ? QStringLiteral("xlsx") : QStringLiteral("pdf");
    // Counts up to the type with this extension; nothing else ends the loop, so SaveTypeExtension
    // must know both "pdf" and "xlsx".
    for (type = 0; TrepRbRep::SaveTypeExtension(type) != ext;) ++type;
    return true;
  };
  rep.btnPrint->click();
  printed.Messages = msgs.Texts;
  return printed;
}

}  // namespace qvtest
