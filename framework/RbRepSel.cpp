/*
 * Settles which stored layout a report prints with and loads it into the caller's report, either
 * silently by name or through a modal dialog that can also create, edit, delete and restore
 * layouts. The dialog writes straight into that report: a save in the designer, an edit or a
 * selection each change its template before the dialog closes. The layout store is keyed here by
 * folder and name, so handlers look the identifier up from the selected text each time. The
 * identifier handed back to the caller is the one left by the last load, with -1 meaning that
 * nothing was loaded.
 */
#include "RbRepSel.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "platform/widgets/MsgDlg.h"
#include "RbRepIO.h"
#include "SysMems.h"
#include "platform/db/Connection.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/BusyCursor.h"

using qv::report::ReportDesigner;
using qv::report::ReportLayout;

// ----- choosing ---------------------------------------------------------------------------------

TRbChooserRights RbChooserRights(int rights, bool supervisor, bool serviceUser) {
  // Supervisors and the service user keep the struct's own defaults, and their mask is not looked
  // at. For others the bits decide: 5 (1 + 4) gives New and Delete but not Edit, and Default
  // follows from New; 4 alone gives Delete without Default.
  TRbChooserRights r;
  if (supervisor || serviceUser) return r;
  // This must come before the bit tests: -1 has every bit set and would otherwise grant
  // everything.
  if (rights < 0) return {false, false, false, false};  // no mask read: no rights
  r.New = (rights & 1) != 0;
  r.Edit = (rights & 2) != 0;
  r.Delete = (rights & 4) != 0;
  r.Default = r.New || r.Edit;
  return r;
}

// Tries the requested name, then the folder's own name, then the first in the list. Names are
// compared whole and with regard to case, so for folder "User Listing" with the single layout
// "*User Listing" and no request, the second step misses and the first entry is taken.
QString RbDefaultLayoutName(const QStringList& names, const QString& folderName, const QString& layoutName) {
  if (names.isEmpty()) return {};
  if (!layoutName.isEmpty() && names.contains(layoutName)) return layoutName;
  if (names.contains(folderName)) return folderName;
  return names.first();
}

namespace {
bool IsServiceUser() { return SysMem && SysMem->ServiceUser; }
bool IsSupervisor() { return SysMem && SysMem->Supervisor; }

// Loads the folder's layout of that name into the report; its ITEM_ID or -1.
int LoadByName(DbConnection& db, TRbReport& report, int folderId, const QString& name) {
  // A missing layout and an unreadable one both answer -1, but only the unreadable one shows a
  // message; a missing name returns before the report is touched.
  const int id = RbFindItem(db, folderId, name);
  if (id < 0) return -1;
  QString err;
  if (!report.LoadTemplate(RbItemTemplate(db, id), name, &err)) {
    ShowError(QStringLiteral("Report format %1 cannot be read: %2").arg(name, err));
    return -1;
  }
  return id;
}
}  // namespace

int ChooseReportFormat(DbConnection* connection, TRbReport& report, const QString& folderName, int rights,
                       bool showDialog, const QString& layoutName, QWidget* parent) {
  return ChooseReportFormatInGroup(connection, report, folderName, rights, showDialog, layoutName, -1, parent);
}

int ChooseReportFormatInGroup(DbConnection* connection, TRbReport& report, const QString& folderName, int rights,
                              bool showDialog, const QString& layoutName, int itemGroup, QWidget* parent) {
  if (!connection || !connection->Connected()) return -1;
  DbConnection& db = *connection;
  const int folderId = RbFolderFor(db, folderName);
  if (folderId < 0) return -1;
  // A report whose folder holds no layout yet (a school made before the report shipped) takes
  // its factory layouts, as "Load Default" would.
  if (RbLayoutNames(db, folderId).isEmpty()) RbLoadDefaultLayouts(db, folderId, folderName);
  // The silent path does not consult the rights. The names are read again because the factory
  // layouts may just have been added.
  if (!showDialog) {
    const QStringList names = RbLayoutNames(db, folderId);
    if (names.isEmpty()) {
      ShowError(QStringLiteral("No report format found !"));
      return -1;
    }
    return LoadByName(db, report, folderId, RbDefaultLayoutName(names, folderName, layoutName));
  }
  TfrmRbRepSel dlg(db, report, folderId, folderName, itemGroup, parent);
  dlg.FillList(layoutName);
  dlg.ApplyRights(RbChooserRights(rights, IsSupervisor(), IsServiceUser()));
  if (dlg.exec() != QDialog::Accepted) {
    // Cancel still loads the originally requested layout, since New or Edit may have put another
    // template into the report. The result can therefore be a valid identifier after a cancel. The
    // name is set first because a load that finds no such layout leaves the report alone.
    report.TemplateName = layoutName;
    return dlg.LoadLayout(layoutName);
  }
  return dlg.ItemId();
}

// ----- the dialog -------------------------------------------------------------------------------

std::function<void(ReportDesigner&)>& TfrmRbRepSel::DesignerHook() {
  // One hook shared by all instances of the dialog; while it is set, runDesigner hands it the
  // prepared designer instead of running that modally.
  static std::function<void(ReportDesigner&)> hook;
  return hook;
}

TfrmRbRepSel::TfrmRbRepSel(DbConnection& db, TRbReport& report, int folderId, const QString& folderName, int itemGroup,
                           QWidget* parent)
    : QDialog(parent), db_(db), report_(report), folderId_(folderId), folderName_(folderName), itemGroup_(itemGroup) {
  setObjectName(QStringLiteral("frmRbRepSel"));
  setWindowTitle(QStringLiteral("Select Report Format"));
  auto* lay = new QHBoxLayout(this);
  lstReport = new QListWidget(this);
  lstReport->setObjectName(QStringLiteral("lstReport"));
  lstReport->setMinimumSize(280, 260);
  lay->addWidget(lstReport, 1);
  auto* col = new QVBoxLayout;
  lay->addLayout(col);
  auto button = [&](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a dialog otherwise become the default when focused, and Enter would then
    // trigger them instead of Select.
    b->setAutoDefault(false);
    col->addWidget(b);
    return b;
  };
  btnNew = button("btnNew", QStringLiteral("&New"));
  btnEdit = button("btnEdit", QStringLiteral("&Edit"));
  btnDelete = button("btnDelete", QStringLiteral("Delete"));
  btnDefault = button("btnDefault", QStringLiteral("Load Default"));
  col->addStretch();
  btnCancel = button("btnCancel", QStringLiteral("Cancel"));
  btnSelect = button("btnSelect", QStringLiteral("&Select"));
  btnSelect->setDefault(true);
  connect(btnNew, &QPushButton::clicked, this, [this] { btnNewClick(); });
  connect(btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
  connect(btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
  connect(lstReport, &QListWidget::itemDoubleClicked, this, [this] { btnSelectClick(); });
}

// Falls back to the first row when the name is empty or gone. An empty list leaves no current
// item, so SelectedName answers an empty string and the handlers do nothing.
void TfrmRbRepSel::FillList(const QString& select) {
  lstReport->clear();
  lstReport->addItems(RbLayoutNames(db_, folderId_));
  const auto found = lstReport->findItems(select, Qt::MatchExactly);
  if (!found.isEmpty())
    lstReport->setCurrentItem(found.first());
  else if (lstReport->count() > 0)
    lstReport->setCurrentRow(0);
}

void TfrmRbRepSel::ApplyRights(const TRbChooserRights& r) {
  btnNew->setEnabled(r.New);
  btnEdit->setEnabled(r.Edit);
  btnDelete->setEnabled(r.Delete);
  btnDefault->setEnabled(r.Default);
}

QString TfrmRbRepSel::SelectedName() const {
  const auto* it = lstReport->currentItem();
  return it ? it->text() : QString();
}

// Keeps the identifier in step with the report; a failed load overwrites an earlier one with -1.
int TfrmRbRepSel::LoadLayout(const QString& name) {
  itemId_ = LoadByName(db_, report_, folderId_, name);
  return itemId_;
}

// Refusals are shown here and leave *error empty; an exception from the store passes through to
// the handler in runDesigner, which fills it. The checks work on the trimmed name, so " *X" is
// still recognised as a factory name, which the service user alone may save.
bool TfrmRbRepSel::SaveFromDesigner(const ReportLayout& layout, QString* error) {
  if (error) error->clear();
  const QString name = layout.name.trimmed();
  if (name.isEmpty()) {
    ShowError(QStringLiteral("Report name cannot be empty !"));
    return false;
  }
  if (name.size() > RbNameLength) {
    ShowError(QStringLiteral("Report name cannot be longer than %1 characters !").arg(RbNameLength));
    return false;
  }
  if (name.startsWith(u'*') && !IsServiceUser()) {
    ShowError(QStringLiteral("Report name cannot contain symbol \"*\"  !"));
    return false;
  }
  // The copy carries the trimmed name, so the name inside the stored JSON agrees with the one it
  // is stored under.
  ReportLayout saved = layout;
  saved.name = name;
  RbStoreLayout(db_, folderId_, name, saved.toJsonBytes(), itemGroup_);
  // The report is changed only after the store call has returned, so a throw leaves it as it was.
  report_.Template = saved;
  report_.TemplateName = name;
  report_.Loaded = true;
  report_.ShowPrintDialog = saved.printDialog;
  return true;
}

void TfrmRbRepSel::runDesigner(const ReportLayout& layout) {
  ReportDesigner designer(this);
  designer.setWindowTitle(QStringLiteral("Report Designer - %1").arg(folderName_));
  designer.setReportLayout(layout);
  designer.setPipelines(report_.Pipelines());
  // The preview shows the date the report prints as its date of printing.
  if (const QDate printDate = report_.PrintDate; printDate.isValid())
    designer.setRendererSetup(
        [printDate](qv::report::ReportRenderer& r) { r.setPrintDate(QDateTime(printDate, QTime::currentTime())); });
  // Exceptions are turned into a failed save with a text, because they must not travel through
  // Qt's event handling.
  designer.setSaveHandler([this](const ReportLayout& l, QString* err) {
    try {
      return SaveFromDesigner(l, err);
    } catch (const std::exception& e) {
      if (err) *err = QString::fromUtf8(e.what());
      return false;
    }
  });
  // Without the print right of the report's window the preview shows the layout but prints nothing.
  designer.setMayPrint(report_.MayPrint());
  designer.resize(1000, 700);
  if (DesignerHook())
    DesignerHook()(designer);
  else
    designer.exec();
}

void TfrmRbRepSel::btnNewClick() {
  const QString before = SelectedName();
  // The cleared name serves as a marker: SaveFromDesigner sets it, so a name still empty after the
  // designer closes means nothing was saved and the earlier selection is restored.
  report_.TemplateName.clear();
  runDesigner(ReportLayout::NewLayout(QStringLiteral("New Report")));
  QString select = before;
  if (!report_.TemplateName.isEmpty() && RbFindItem(db_, folderId_, report_.TemplateName) >= 0) select = report_.TemplateName;
  FillList(select);
}

void TfrmRbRepSel::btnEditClick() {
  const QString name = SelectedName();
  if (name.isEmpty()) return;
  // The designer is given the report's template, so the layout has to be loaded first; after a
  // failed load it would open on whatever the report held before.
  if (LoadLayout(name) < 0) return;
  runDesigner(report_.Template);
  // A save under another name changes TemplateName, and the list then selects that name.
  FillList(report_.TemplateName.isEmpty() ? name : report_.TemplateName);
}

void TfrmRbRepSel::btnDeleteClick() {
  const int row = lstReport->currentRow();
  if (row < 0) return;
  const int id = RbFindItem(db_, folderId_, lstReport->item(row)->text());
  if (id < 0) return;
  if (MessageDlg(TMsgKind::Confirmation, QStringLiteral("Delete Record ?"), QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::No) != QMessageBox::Yes)
    return;
  // The store goes first, so a throw here leaves the row in the list.
  RbDeleteItem(db_, id);
  // takeItem gives up the list's ownership of the item, hence the delete. The next layout moves up
  // into the same row: deleting row 1 of 3 selects the former row 2, while deleting the last row
  // leaves nothing selected.
  delete lstReport->takeItem(row);
  if (row < lstReport->count())
    lstReport->setCurrentRow(row);
  else
    lstReport->setCurrentRow(-1);
}

void TfrmRbRepSel::btnDefaultClick() {
  // The list is refilled only when the guarded call succeeds; the busy cursor ends with the inner
  // block, before that.
  if (!qv::widgets::Guarded([&] {
        qv::widgets::BusyCursor busy;
        RbLoadDefaultLayouts(db_, folderId_, folderName_);
      }))
    return;
  FillList({});
}

void TfrmRbRepSel::btnSelectClick() {
  const QString name = SelectedName();
  if (name.isEmpty()) return;
  report_.TemplateName = name;
  // The dialog closes only on a successful load, which also sets the identifier the caller reads;
  // otherwise it stays open for another choice.
  if (LoadLayout(name) >= 0) accept();
}
