#pragma once
// The bar at the top of the record and document windows: the editing navigator, the moving
// navigator, and the Search, Print, Set User Rights and Close buttons.
#include <QFrame>
#include <QToolButton>

#include "platform/widgets/DBNavigator.h"

struct TRecordBar {
  QFrame* Panel = nullptr;  // "Panel1"
  qv::widgets::DBNavigator* Edit = nullptr;  // "DBNavigator1"
  qv::widgets::DBNavigator* Move = nullptr;  // "DBNavigator2"
  QToolButton* Search = nullptr;
  QToolButton* Print = nullptr;
  QToolButton* SetRights = nullptr;
  QToolButton* Close = nullptr;
};

TRecordBar BuildRecordBar(QWidget* parent);
