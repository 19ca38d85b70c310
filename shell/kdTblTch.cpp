/*
 * Puts several code tables on the tabs of one window, while the base class works on one master
 * table at a time. A tab change posts the row being edited, then hands the new page's definition
 * and grid to SetMaster. The tab index, defs_ and grids_ run in parallel, and page_ holds the page
 * whose table is the master.
 */
#include "kdTblTch.h"

#include <QLayout>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/data/Dataset.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"

TfrmTblTch::TfrmTblTch(TdmMain& main, QWidget* owner)
    : TfrmTbl(main, TCodeModule::Tbl, QStringLiteral("frmTblTch"), QStringLiteral("Table Maintenance (Teacher)"),
              owner) {
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setDocumentMode(true);
  for (const char* ds : {"tblTchPos", "tblTchSess", "tblTscJob", "tblTccJob", "tblHemJob", "tblTchAbr"}) {
    // The result is used without a null test, so each name in this list must have a code-table
    // definition.
    const TCodeTableDef* def = FindCodeTableDef(QLatin1String(ds));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ts") + QLatin1String(def->listing));
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    qv::widgets::DBGrid* grid = MakeGrid(*def, page, QStringLiteral("grd") + QLatin1String(def->listing));
    lay->addWidget(grid);
    PageControl1->addTab(page, QLatin1String(def->caption));
    defs_ << def;
    grids_ << grid;
  }
  layout()->addWidget(PageControl1);
  // Connected after the tabs are added, because adding the first tab already changes the current
  // index. The first page is made master directly below, matching page_ = 0.
  connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmTblTch::PageControl1Change);
  SetMaster(*defs_.first(), grids_.first());
  FormCreate();
}

void TfrmTblTch::PageControl1Change(int index) {
  // Qt reports index -1 when no tab is current.
  if (index < 0 || index >= defs_.size() || index == page_) return;
  // A row being edited on the page left is posted first; a refusal keeps its page.
  Dataset* old = MasterDataSet();
  if (old && old->IsEditing()) {
    // page_ still names the page being left; the text in its open cell must reach the row before
    // Post.
    grids_[page_]->CommitEditor();
    if (!qv::widgets::Guarded([old] { old->Post(); })) {
      // Signals are held so that putting the old tab back is not handled as another page change.
      const QSignalBlocker block(PageControl1);
      PageControl1->setCurrentIndex(page_);
      return;
    }
  }
  page_ = index;
  SetMaster(*defs_[index], grids_[index]);
}
