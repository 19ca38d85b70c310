/*
 * Builds the toolbar shared by the record windows and guards their closing. Set User Rights can be
 * reached by the button or by the system command, and both end in sBtnSetRightsClick. Closing
 * first settles unsaved work through fdsMaster, then detaches the data sources, then lets the base
 * class close.
 */
#include "RecordFrm.h"

#include <QCloseEvent>
#include <QHBoxLayout>

#include "FormFuc.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DataLink.h"

using qv::widgets::DBNavigator;
using qv::widgets::NavBtn;

TfrmRecord::TfrmRecord(QWidget* owner) : Tfrm(owner) {
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  DBNavigator1 = new DBNavigator(Panel1);
  DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
  // Editing and moving are split over two navigators, so a window can treat them separately.
  DBNavigator1->SetVisibleButtons(
      {NavBtn::nbInsert, NavBtn::nbDelete, NavBtn::nbEdit, NavBtn::nbPost, NavBtn::nbCancel, NavBtn::nbRefresh});
  DBNavigator2 = new DBNavigator(Panel1);
  DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
  DBNavigator2->SetVisibleButtons({NavBtn::nbFirst, NavBtn::nbPrior, NavBtn::nbNext, NavBtn::nbLast});
  auto button = [this](const char* name, const QString& hint) {
    auto* t = new QToolButton(Panel1);
    t->setObjectName(QString::fromLatin1(name));
    t->setText(hint);
    t->setToolTip(hint);
    return t;
  };
  sBtnSearch = button("sBtnSearch", QStringLiteral("Search"));
  sBtnPrint = button("sBtnPrint", QStringLiteral("Print"));
  sBtnSetRights = button("sBtnSetRights", QStringLiteral("Set User Rights"));
  sBtnClose = button("sBtnClose", QStringLiteral("Close"));
  auto* row = new QHBoxLayout(Panel1);
  row->setContentsMargins(2, 2, 2, 2);
  for (QWidget* w : std::initializer_list<QWidget*>{DBNavigator1, DBNavigator2, sBtnSearch, sBtnPrint, sBtnSetRights,
                                                    sBtnClose})
    row->addWidget(w);
  row->addStretch();
  connect(sBtnSetRights, &QToolButton::clicked, this, &TfrmRecord::sBtnSetRightsClick);
  connect(sBtnClose, &QToolButton::clicked, this, &TfrmRecord::sBtnCloseClick);
}

// The window's objectName() is handed over as it stands at the click, so renaming a window changes
// the name its rights are set under.
void TfrmRecord::sBtnSetRightsClick() { ShowSetUserRights(Connection(), objectName()); }

void TfrmRecord::sBtnCloseClick() { close(); }

void TfrmRecord::SystemCommand(int id) {
  if (id == SC_SETUSERRIGHTS) sBtnSetRightsClick();
  else Tfrm::SystemCommand(id);
}

// A client dataset is tried first, then an SQL dataset. A null dataset, another kind, or one with
// no connection of its own falls through to the form's connection, because qobject_cast gives null
// for each mismatch.
DbConnection* TfrmRecord::DatasetConnection(Dataset* ds) const {
  if (auto* c = qobject_cast<TIBClientDataSet*>(ds); c && c->IB_Connection) return c->IB_Connection;
  if (auto* s = qobject_cast<SqlDataset*>(ds); s && s->Connection()) return s->Connection();
  return Tfrm::Connection();
}

void TfrmRecord::closeEvent(QCloseEvent* e) {
  // Cancel (a silent abort) or a failed save keeps the window open.
  if (!qv::widgets::Guarded([this] {
        if (fdsMaster) fdsMaster->ConfirmSaveChanges(this);
      })) {
    e->ignore();
    return;
  }
  // Detached only once closing can no longer be refused here; done earlier, a cancelled close
  // would leave a window cut off from its data.
  DetachFormDataSources(this);
  Tfrm::closeEvent(e);
}
