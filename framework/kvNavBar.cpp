/*
 * Builds the record bar as one framed panel, splitting record editing and record movement between
 * two navigators, followed by four tool buttons in a single row.
 */
#include "kvNavBar.h"

#include <QHBoxLayout>

using qv::widgets::DBNavigator;
using qv::widgets::NavBtn;

// The returned struct holds plain pointers and deletes nothing: the panel belongs to parent, and
// with a null parent the caller must delete it.
TRecordBar BuildRecordBar(QWidget* parent) {
  TRecordBar b;
  b.Panel = new QFrame(parent);
  b.Panel->setObjectName(QStringLiteral("Panel1"));
  b.Edit = new DBNavigator(b.Panel);
  b.Edit->setObjectName(QStringLiteral("DBNavigator1"));
  b.Edit->SetVisibleButtons(
      {NavBtn::nbInsert, NavBtn::nbDelete, NavBtn::nbEdit, NavBtn::nbPost, NavBtn::nbCancel, NavBtn::nbRefresh});
  b.Move = new DBNavigator(b.Panel);
  b.Move->setObjectName(QStringLiteral("DBNavigator2"));
  b.Move->SetVisibleButtons({NavBtn::nbFirst, NavBtn::nbPrior, NavBtn::nbNext, NavBtn::nbLast});
  auto button = [&](const char* name, const QString& hint) {
    auto* t = new QToolButton(b.Panel);
    t->setObjectName(QString::fromLatin1(name));
    t->setText(hint);
    t->setToolTip(hint);
    return t;
  };
  b.Search = button("sBtnSearch", QStringLiteral("Search"));
  b.Print = button("sBtnPrint", QStringLiteral("Print"));
  b.SetRights = button("sBtnSetRights", QStringLiteral("Set User Rights"));
  b.Close = button("sBtnClose", QStringLiteral("Close"));
  auto* row = new QHBoxLayout(b.Panel);
  row->setContentsMargins(2, 2, 2, 2);
  // List order is the order on screen; the casts give the braced list one element type, which the
  // loop needs.
  for (QWidget* w : {static_cast<QWidget*>(b.Edit), static_cast<QWidget*>(b.Move), static_cast<QWidget*>(b.Search),
                     static_cast<QWidget*>(b.Print), static_cast<QWidget*>(b.SetRights), static_cast<QWidget*>(b.Close)})
    row->addWidget(w);
  // The stretch takes the spare width, so the widgets stay together at the leading edge.
  row->addStretch();
  return b;
}
