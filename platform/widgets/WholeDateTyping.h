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
    auto* box = qobject_cast<QDateEdit*>(watched);
    if (!box || e->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->matches(QKeySequence::SelectAll)) {
      box->setSelectedSection(QDateTimeEdit::DaySection);
      digitSection_ = QDateTimeEdit::NoSection;
      return true;
    }
    const QString text = key->text();
    if (text.size() == 1 && text[0].isDigit()) {
      digitSection_ = box->currentSection();
      return false;
    }
    // A stroke after a day or month whose digits already moved the box on is the stroke the box
    // put in itself: it does not move on again.
    const bool stroke = text == u"/" || text == u"." || text == u"-";
    const bool movedOn = digitSection_ != QDateTimeEdit::NoSection && box->currentSection() != digitSection_;
    digitSection_ = QDateTimeEdit::NoSection;
    return stroke && movedOn;
  }

 private:
  using QObject::QObject;
  QDateTimeEdit::Section digitSection_ = QDateTimeEdit::NoSection;
};

}  // namespace qv::widgets
