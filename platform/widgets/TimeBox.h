#pragma once
// The program's time box (a QTimeEdit): a time typed whole is that time. Ctrl+A, or a digit typed
// in the hour, starts the typing: "0745", "745", "7:45", "07:45:00", "07:45:00 AM", "7.45 pm" or
// "19:30" typed next is taken as one time, shown as soon as it can be read. (Left to the box, the
// digits went into one section after another as the box judged them, and "07:45:00 AM" after
// Ctrl+A became 12:45:00 AM.) Enter or Tab ends the typing: a text that is no time is refused,
// "Invalid Time !", the time stays as it was and the clerk types again; leaving the box by the
// mouse with such a text keeps the time as it was. A modifier key pressed on its own (the Shift a
// keyboard sends before ":", AltGr, Caps Lock) belongs to the next character: it never ends the
// typing. Every other key ends the typing and works as in any time box (the arrows step the
// section under the cursor).
#include <QLineEdit>
#include <QTime>
#include <QTimeEdit>

namespace qv::widgets {

class TimeBox : public QTimeEdit {
 public:
  explicit TimeBox(QWidget* parent = nullptr);

  // The time of a typed text (see above), or an invalid time when it reads as none.
  static QTime Typed(const QString& text);
  // Whether a typing is under way (Ctrl+A or an hour digit, until it ends).
  bool Typing() const { return typing_; }
  // Whether a key is a modifier (Shift, Ctrl, Alt, AltGr, Caps Lock ...): pressed alone it types
  // nothing.
  static bool IsModifierKey(int key);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void start();
  // Ends the typing: false when the text typed reads as no time (the time is put back).
  bool finish();
  bool keyPress(class QKeyEvent* key);

  bool typing_ = false;
  QString typed_;
  QTime before_;  // the time when the typing started
};

// The time box of a time of day kept as text that may be left blank (a setting such as a class's
// start time): a line edit without a picture, so that what the clerk types stays as typed ("7:45",
// "0745", "7:45 pm", "19:30") until the box is left; the window then reads it as the time box
// reads a typed text and shows it in its own format (a text that is no time is the window's to
// refuse).
class TimeTextBox : public QLineEdit {
 public:
  explicit TimeTextBox(QWidget* parent = nullptr);
  // The time typed; an invalid time for a blank box or a text that reads as none.
  QTime Time() const;
  // Whether the box is blank (nothing but blanks and separators).
  bool Blank() const;
};

}  // namespace qv::widgets
