#pragma once
// TfrmRecord: what the record windows (TfrmDB) and the document windows (TfrmMasterDetail) share:
// the bar at the top with the editing navigator (DBNavigator1), the moving navigator
// (DBNavigator2) and the Search, Print, Set User Rights and Close buttons; the Set User Rights
// and Close commands; the form's ear on its main data source (fdsMaster, made by the window) and
// closing over unsaved work ("<caption>: Save changes ?": Yes posts, No cancels, Cancel keeps the
// window open); and the connection of the window's main dataset.
#include <QFrame>
#include <QToolButton>

#include "FormDataSource.h"
#include "kvFrm.h"
#include "platform/widgets/DBNavigator.h"

class Dataset;

class TfrmRecord : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmRecord(QWidget* owner = nullptr);

  QFrame* Panel1;
  qv::widgets::DBNavigator* DBNavigator1;
  qv::widgets::DBNavigator* DBNavigator2;
  QToolButton* sBtnSearch;
  QToolButton* sBtnPrint;
  QToolButton* sBtnSetRights;
  QToolButton* sBtnClose;
  TFormDataSource* fdsMaster = nullptr;

 public Q_SLOTS:
  void sBtnSetRightsClick();
  void sBtnCloseClick();

 protected:
  void SystemCommand(int id) override;
  void closeEvent(QCloseEvent* e) override;
  // The connection of a window's main dataset (a client dataset's or an SQL dataset's), else the
  // program's main connection.
  DbConnection* DatasetConnection(Dataset* ds) const;
};
