#pragma once
// TfrmClsFE, "Class Fast Edit": the form teacher and the two monitors of every class in one grid
// over the class module's CLASS table (TdmClass::tblClass). No class is added or deleted here;
// each row is written straight to CLASS. The monitors offered are the scrolled class's students.
#include <QPointer>

#include "framework/kvFrm.h"
#include "platform/data/Dataset.h"

class TdmClass;
class QPushButton;
namespace qv::widgets {
class DBGrid;
class DBNavigator;
}  // namespace qv::widgets

class TfrmClsFE : public Tfrm {
  Q_OBJECT
 public:
  // Works on the class window's data module, which outlives it.
  explicit TfrmClsFE(TdmClass& dm, QWidget* owner = nullptr);
  ~TfrmClsFE() override;

  DbConnection* Connection() const override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void monitorItems();
  TdmClass& dm_;
  QPointer<TdmClass> alive_;
  Dataset::Event savedScroll_;
  // The controls (tests find them by these object names).
  qv::widgets::DBGrid* grdClass = nullptr;
  qv::widgets::DBNavigator* DBNavigator1 = nullptr;  // Edit, Post, Cancel, Refresh
  qv::widgets::DBNavigator* DBNavigator2 = nullptr;  // First, Prior, Next, Last
  QPushButton* btnClose = nullptr;
};
