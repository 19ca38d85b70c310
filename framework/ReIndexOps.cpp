/*
 * Rebuilds the indexes of the named tables without the dialog and returns what was rebuilt, what
 * failed and which backups were dropped. Compacting comes first and covers the whole list, not
 * just the named tables.
 */
#include "ReIndexOps.h"

#include <QApplication>
#include <memory>

#include "ProgressDlg.h"
#include "platform/db/Connection.h"

TReIndexResult RebuildIndexes(DbConnection& connection, const TDBTableList& list, const QStringList& tables,
                              bool compact) {
  TReIndexResult result;
  std::unique_ptr<TProgressDlg> progress;
  // Widgets need a QApplication, so a console program runs without the window; each later use of
  // progress tests the pointer.
  if (DbUi().ShowProgress && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    progress = std::make_unique<TProgressDlg>();
    progress->SetCaption(QStringLiteral("Rebuild Index Files"));
    progress->SetLabel1(QStringLiteral("Database ") + connection.DatabaseName());
    progress->Show();
  }
  try {
    if (compact) result.DroppedBackups = CompactDatabase(connection, list.Names());
    const int count = list.Count();
    for (int i = 0; i < count; ++i) {
      const TDBStructure& def = list.Items(i);
      if (progress) progress->SetLabel2(QStringLiteral("Reindex Table - ") + def.TableName);
      // The loop follows the list, so a requested name that is not in it ends up in neither
      // Rebuilt nor Failed.
      if (tables.isEmpty() || tables.contains(def.TableName, Qt::CaseInsensitive)) {
        if (RebuildTableIndexes(def, connection)) {
          result.Rebuilt << def.TableName;
        } else {
          result.Failed << def.TableName;
          DbError(QStringLiteral("Unable To Rebuild ") + def.TableName + QStringLiteral(" Index File !"));
        }
      }
      if (progress) progress->SetProgress(int((i + 1) * 100 / count));
    }
  } catch (...) {
    // Takes the window down before the caller handles the exception.
    if (progress) progress->Close();
    throw;
  }
  if (progress) progress->Close();
  DbInformation(result.AllRebuilt() ? QStringLiteral("Rebuild Index Completed.") : QStringLiteral("Some Of The Index Not Build !"));
  return result;
}
