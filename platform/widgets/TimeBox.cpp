#include "TimeBox.h"

#include <QEvent>
#include <QKeyEvent>

#include "platform/core/TimeText.h"
#include "platform/widgets/MsgDlg.h"

namespace qv::widgets {

TimeBox::TimeBox(QWidget* parent) : QTimeEdit(parent) { installEventFilter(this); }

bool TimeBox::IsModifierKey(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
      return true;
    default:
      return false;
  }
}

QTime TimeBox::Typed(const QString& text) { return qv::ReadTypedTime(text); }

void TimeBox::start() {
  typing_ = true;
  typed_.clear();
  before_ = time();
  // Ahead of every watcher installed since (a grid's editor watch): the typing ends before the
  // key that ends it is taken as the box's answer.
  installEventFilter(this);
}

bool TimeBox::finish() {
  typing_ = false;
  if (typed_.isEmpty()) return true;
  const QTime t = Typed(typed_);
  typed_.clear();
  if (!t.isValid()) {
    setTime(before_);
    return false;
  }
  setTime(t);
  setCurrentSection(sectionAt(sectionCount() - 1));  // Tab then leaves the box
  return true;
}

bool TimeBox::keyPress(QKeyEvent* key) {
  if (key->matches(QKeySequence::SelectAll)) {
    if (typing_) finish();
    start();
    selectAll();
    return true;
  }
  // A modifier key pressed on its own (Shift before ":" or "P", AltGr, Caps Lock) is part of
  // typing the next character: it neither ends nor starts the typing.
  if (IsModifierKey(key->key())) return typing_;
  const QString text = key->text();
  const bool typed = text.size() == 1 && (text[0].isDigit() || QStringLiteral(":. aApPmM").contains(text[0]));
  if (!typing_ && typed && text[0].isDigit() && currentSection() == HourSection) start();
  if (!typing_) return false;
  if (typed) {
    typed_ += text;
  } else if (key->key() == Qt::Key_Backspace) {
    typed_.chop(1);
  } else if (key->key() == Qt::Key_Escape) {
    typing_ = false;
    typed_.clear();
    setTime(before_);
    return false;
  } else {
    const bool ending = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab ||
                        key->key() == Qt::Key_Backtab;
    if (finish() || !ending) return false;
    MessageDlg(TMsgKind::Error, QStringLiteral("Invalid Time !"));
    start();
    selectAll();
    return true;
  }
  if (const QTime t = Typed(typed_); t.isValid()) setTime(t);
  selectAll();
  return true;
}

bool TimeBox::eventFilter(QObject* watched, QEvent* e) {
  if (watched != this) return QTimeEdit::eventFilter(watched, e);
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (e->type() == QEvent::ShortcutOverride) {
      // Ctrl+A and the typed keys are the box's, not a window's short cuts.
      if (key->matches(QKeySequence::SelectAll) || (typing_ && !key->text().isEmpty())) e->accept();
      return false;
    }
    return keyPress(key);
  }
  if (e->type() == QEvent::FocusOut && typing_) finish();  // a text that is no time: as it was
  return false;
}

TimeTextBox::TimeTextBox(QWidget* parent) : QLineEdit(parent) { setMaxLength(12); }

QTime TimeTextBox::Time() const { return TimeBox::Typed(text()); }

bool TimeTextBox::Blank() const {
  QString t = text();
  return t.remove(u':').remove(u'.').trimmed().isEmpty();
}

}  // namespace qv::widgets
