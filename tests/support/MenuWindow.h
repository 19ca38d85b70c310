#pragma once
// The main window on a test school as a user sees it just after logging in: connected, the
// supervisor logged in and the menu rights applied. Tests open windows through its menu items:
//
//   qvtest::School school;
//   QVERIFY2(school.Create(QStringLiteral("menu.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
//   qvtest::MenuWindow menu(school);
//   QWidget* w = menu.Open(QStringLiteral("repStuCard"));   // nullptr: unavailable or nothing opened
//
// When it goes it closes every window it opened and disconnects.
#include <QString>
#include <QWidget>
#include <memory>

#include "shell/FormRegistry.h"

class TdmMain;
class TfrmMain;

namespace qvtest {

class School;

class MenuWindow {
 public:
  explicit MenuWindow(School& school);
  ~MenuWindow();
  MenuWindow(const MenuWindow&) = delete;
  MenuWindow& operator=(const MenuWindow&) = delete;

  TfrmMain& Main() { return *main_; }
  // Whether the menu item is there and enabled for the supervisor.
  bool Available(const QString& item) const;
  // Runs the menu item and answers the window of that form name (the item's name when none is
  // given: a few items open a form of another name), or nullptr when the item is unavailable or
  // opened nothing.
  QWidget* Open(const QString& item, const QString& form = {});

 private:
  std::unique_ptr<TfrmMain> main_;
};

// A window made from the form registry on `main`, without an owner and kept when closed: the test
// owns it. None when the form is not registered or is no W.
template <class W>
std::unique_ptr<W> OpenForm(TdmMain& main, const QString& form) {
  const FormFactory make = FindFormClass(form, main);
  if (!make) return nullptr;
  std::unique_ptr<W> w(qobject_cast<W*>(make(nullptr)));
  if (w) w->setAttribute(Qt::WA_DeleteOnClose, false);
  return w;
}

}  // namespace qvtest
