/*
 * Assembles the shared top part of a settings window and supplies the behaviour that goes with it.
 * BuildStdBar comes first, because it creates the fdsMaster that ShowStdBarSource and
 * ChangeStdBarStandard work through. The form owns the widgets as their Qt parent, and the
 * returned TStdBar only points to them.
 */
#include "StdBar.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "FormFuc.h"
#include "RecordFrm.h"
#include "kdStdDm.h"
#include "kvDBFrm.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Translatable.h"

using qv::widgets::DBGrid;
using qv::widgets::NavBtn;

TStdBar BuildStdBar(TfrmRecord* form, std::function<void()> stateChange, TStdBarOptions options) {
  TStdBar out;
  QFrame* panel = form->Panel1;
  // The cast is unchecked, so Panel1 must already carry a horizontal box layout.
  auto* bar = static_cast<QHBoxLayout*>(panel->layout());
  out.cboStd = new QComboBox(panel);
  out.cboStd->setObjectName(QStringLiteral("cboStd"));
  for (int s = 1; s <= 6; ++s) out.cboStd->addItem(QString::number(s));
  bar->insertWidget(0, new QLabel(QStringLiteral("Standard"), panel));
  bar->insertWidget(1, out.cboStd);
  out.sBtnGen = new QToolButton(panel);
  out.sBtnGen->setObjectName(QStringLiteral("sBtnGen"));
  out.sBtnGen->setText(QStringLiteral("Generate ALL"));
  if (options.genToolTip) out.sBtnGen->setToolTip(QStringLiteral("Generate ALL"));
  // The position is looked up after the two inserts at the front, which have moved the navigator;
  // an index taken earlier would put the button in the wrong place.
  bar->insertWidget(bar->indexOf(form->DBNavigator1) + 1, out.sBtnGen);

  // A widget takes only one layout, so the form must not have its own before this runs, and the
  // bar is built once per form.
  auto* lay = new QVBoxLayout(form);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(panel);
  out.PageControl1 = new QTabWidget(form);
  out.PageControl1->setObjectName(QStringLiteral("PageControl1"));
  lay->addWidget(out.PageControl1);

  form->fdsMaster = new TFormDataSource(form);
  form->fdsMaster->setObjectName(QStringLiteral("fdsMaster"));
  form->fdsMaster->OnStateChange = [stateChange = std::move(stateChange)](DataSource&) { stateChange(); };
  form->NavHotKey()->SetDbNavigator(form->DBNavigator1);
  if (options.printKey) form->NavHotKey()->SetPrintButton(form->sBtnPrint);
  form->NavHotKey()->SetSecurityButton(form->sBtnSetRights);
  form->DBNavigator1->BeforeAction = [](NavBtn b) {
    if (b == NavBtn::nbRefresh) RefreshSharedDataSets();
  };
  AddSystemMenuItem(form, SC_SETUSERRIGHTS, QStringLiteral("Set User Rights"));
  return out;
}

void ShowStdBarSource(TfrmRecord* form, DataSource* src) {
  TFormDataSource* fds = form->fdsMaster;
  // The link state is remembered so that a source that was unlinked on entry stays unlinked.
  const bool linked = fds->Linked();
  if (linked) fds->SetLinked(false);
  fds->SetDataSource(src);
  if (linked) fds->SetLinked(true);
  form->DBNavigator1->SetDataSource(src);
}

void WatchStdGridExit(TfrmRecord* form, std::function<void(DBGrid*)> exit, std::function<QList<DBGrid*>()> grids) {
  // With the form as context object the connection ends when the form is destroyed, so the
  // captured pointer is not used after that.
  QObject::connect(qApp, &QApplication::focusChanged, form,
                   [form, exit = std::move(exit), grids = std::move(grids)](QWidget* old, QWidget* now) {
                     // Qt passes a null widget when focus enters or leaves the application. Those
                     // moves, moves to another window and moves while a modal dialog is up do not
                     // count as leaving a grid.
                     if (!old || !now || now->window() != form || QApplication::activeModalWidget()) return;
                     // The list is fetched at each focus change, so grids created later are
                     // covered too. Moving between a grid and its own cell editor is no exit,
                     // since both ends lie within the same grid.
                     for (DBGrid* g : grids ? grids() : form->findChildren<DBGrid*>())
                       if ((old == g || g->isAncestorOf(old)) && now != g && !g->isAncestorOf(now) && g->isVisible())
                         exit(g);
                   });
}

void ChangeStdBarStandard(TfrmRecord* form, QComboBox* cboStd, TdmStdSub* dm, std::function<void()> then) {
  using qv::widgets::Guarded;
  if (Dataset* ds = form->fdsMaster->DataSet(); ds && ds->IsEditing() && !Guarded([ds] { ds->Post(); })) {
    // Setting the combo back would otherwise emit its change signals and could start this change
    // again. The data module still holds the former standard here, as SetStandard has not run.
    const QSignalBlocker block(cboStd);
    cboStd->setCurrentText(dm->Standard());
    return;
  }
  // The order matters: the data module has the new standard before the rows are read, and the
  // callback comes last. An exception in one step skips the steps after it.
  Guarded([form, cboStd, dm, &then] {
    dm->SetStandard(qv::widgets::CurrentDesignText(cboStd));
    if (Dataset* ds = form->fdsMaster->DataSet()) ds->Active() ? ds->Refresh() : ds->Open();
    if (then) then();
  });
}

bool ConfirmGenerateAll(const QString& copies) {
  QString text = QStringLiteral("Generate ALL base on current record setting ?");
  if (!copies.isEmpty()) text += QStringLiteral("\n\n") + copies;
  // Closing the box without choosing Ok counts as a refusal.
  return MessageDlg(TMsgKind::Information, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}
