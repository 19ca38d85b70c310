#pragma once
// Presses the program's real message boxes as a clerk does, for the tests where the box's own
// event loop matters: no message hook is installed (any is removed), every box is shown modal and
// runs its loop, and a timer finds it as the active modal window, keeps its text and clicks its
// button with the mouse (OK, or the one given when the box offers it). Header only.
//   qvtest::MessageBoxPresser boxes;
//   ... type a refused value, Tab ...
//   QCOMPARE(boxes.Texts.size(), 1);
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "platform/widgets/MsgDlg.h"

namespace qvtest {

class MessageBoxPresser {
 public:
  explicit MessageBoxPresser(QMessageBox::StandardButton press = QMessageBox::Ok) : press_(press) {
    SetMessageHook({});
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }
  ~MessageBoxPresser() { timer_.stop(); }
  MessageBoxPresser(const MessageBoxPresser&) = delete;
  MessageBoxPresser& operator=(const MessageBoxPresser&) = delete;

  QStringList Texts;  // every box pressed, in order

  // Waits until n boxes have been pressed (or the time is up); true when they were.
  bool WaitFor(int n, int ms = 5000) {
    return QTest::qWaitFor([&] { return Texts.size() >= n; }, ms);
  }

 private:
  void poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("qvtestPressed").toBool()) return;
    QAbstractButton* button = box->button(press_);
    if (!button) button = box->button(QMessageBox::Ok);
    if (!button) button = box->defaultButton();
    if (!button) return;
    box->setProperty("qvtestPressed", true);
    Texts << box->text();
    QTest::mouseClick(button, Qt::LeftButton);
  }

  QMessageBox::StandardButton press_;
  QTimer timer_;
};

}  // namespace qvtest
