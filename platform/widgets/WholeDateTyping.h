#pragma once
// A date box (QDateEdit) typed as a whole date, as a clerk types one: Ctrl+A puts the box on its
// day, so that "01032026" or "01/03/2026" typed next fills the day, the month and the year in
// turn. Selecting the whole text instead left the box to read the digits as one section, which
// gave another day. Header only.
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace qv::widgets {

class WholeDateTyping : public QObject {
 public:
  // Watches the box (it owns the watcher).
  static void Install(QDateEdit* box) { box->installEventFilter(new WholeDateTyping(box)); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !static_cast<QKeyEvent*>(e)->matches(QKeySequence::SelectAll)) return false;
    auto* box = qobject_cast<QDateEdit*>(watched);
    if (!box) return false;
    box->setSelectedSection(QDateTimeEdit::DaySection);
    return true;
  }

 private:
  using QObject::QObject;
};

}  // namespace qv::widgets
