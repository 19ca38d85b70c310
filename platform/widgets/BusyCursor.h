#pragma once
// BusyCursor: the wait cursor for the lifetime of a scope (also when the scope is left by an
// exception, so a message shown after it has the normal cursor).
#include <QGuiApplication>

namespace qv::widgets {

class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace qv::widgets
