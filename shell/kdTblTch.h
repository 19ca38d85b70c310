#pragma once
// TfrmTblTch: the six teacher code tables on one window ("Table Maintenance (Teacher)"), one
// page and grid each: Teacher Title, Teacher Session, School Job, Co-Curriculum Job, Hem Job and
// Absent Reason. The navigator, the rights, Print (the listing of the page's table) and the
// state of the grid follow the page shown; a page is read (or re-read) when it is shown. A row
// that cannot be posted keeps its page.
#include <QList>

#include "shell/kdTbl.h"

class QTabWidget;

class TfrmTblTch : public TfrmTbl {
  Q_OBJECT
 public:
  explicit TfrmTblTch(TdmMain& main, QWidget* owner = nullptr);

  QTabWidget* Pages() const { return PageControl1; }

 private:
  void PageControl1Change(int index);
  QTabWidget* PageControl1;
  QList<const TCodeTableDef*> defs_;
  QList<qv::widgets::DBGrid*> grids_;
  int page_ = 0;
};
