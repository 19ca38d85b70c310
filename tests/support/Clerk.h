#pragma once
// What a clerk does with the keyboard and the mouse, for the tests that drive the real windows:
// typing (Latin text as key presses, other scripts as an input method commits them), leaving a
// control with Tab, clicking a button, and a screen of the office's size for the offscreen
// platform. Header only.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextEdit>

namespace qvtest::clerk {

// The screen of a school office: 1366 x 768.
inline constexpr int ScreenWidth = 1366;
inline constexpr int ScreenHeight = 768;

// Gives the offscreen platform a 1366 x 768 screen (before the application object is made); a
// real display (Xvfb) is left as it is.
inline void UseOfficeScreen() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && platform != "offscreen") return;
  const QString file = QDir::temp().filePath(QStringLiteral("quorvel-office-screen-%1.json").arg(QCoreApplication::applicationPid()));
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  f.write(QStringLiteral("{\"synchronousWindowSystemEvents\": true, \"windowFrameMargins\": false, \"screens\": "
                         "[{\"name\": \"office\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                         "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
              .arg(ScreenWidth)
              .arg(ScreenHeight)
              .toUtf8());
  f.close();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file));
}

// Puts the focus on a control as a click or Tab would.
inline void Focus(QWidget* w) {
  if (!w) return;
  w->activateWindow();
  w->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
}

// Types text into the focused control: Latin-1 characters as key presses, anything else (Chinese)
// as an input method commits it.
inline void Type(QWidget* w, const QString& text) {
  if (!w) return;
  QString latin;
  auto flush = [&] {
    if (!latin.isEmpty()) QTest::keyClicks(w, latin);
    latin.clear();
  };
  for (QChar c : text) {
    if (c.unicode() < 0x80) {
      latin += c;
      continue;
    }
    flush();
    QInputMethodEvent e;
    e.setCommitString(QString(c));
    QApplication::sendEvent(w, &e);
  }
  flush();
}

// Types text as a keyboard with a US layout sends it: a character typed with Shift held (a
// capital, ":") comes between the Shift key's own press and release and carries the Shift
// modifier, as QTest sends a key with a modifier.
inline bool TypedWithShift(QChar c) {
  return c.isUpper() || QStringLiteral("~!@#$%^&*()_+{}|:\"<>?").contains(c);
}
inline void KeyboardType(QWidget* w, const QString& text) {
  if (!w) return;
  for (QChar c : text) QTest::keyClick(w, c.toLatin1(), TypedWithShift(c) ? Qt::ShiftModifier : Qt::NoModifier);
}

// Replaces a control's text as a clerk does: select all (Ctrl+A), then type.
inline void Retype(QWidget* w, const QString& text) {
  if (!w) return;
  Focus(w);
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty()) QTest::keyClick(w, Qt::Key_Delete);
  else Type(w, text);
}

// Leaves the control with Tab.
inline void Tab(QWidget* w) {
  if (w) QTest::keyClick(w, Qt::Key_Tab);
}

// Clicks a button with the mouse when it can be clicked; false when it could not.
inline bool Click(QAbstractButton* b) {
  if (!b || !b->isVisible() || !b->isEnabled()) return false;
  // A check box wider than its caption answers only on its box and caption: a clerk clicks the box.
  if (auto* box = qobject_cast<QCheckBox*>(b)) {
    QStyleOptionButton opt;
    opt.initFrom(box);
    QTest::mouseClick(b, Qt::LeftButton, {}, box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box).center());
    return true;
  }
  QTest::mouseClick(b, Qt::LeftButton);
  return true;
}

// The control of a grid's open cell editor that has the focus (none when no editor is open).
inline QWidget* FocusedCellEditor(QAbstractItemView* grid) {
  QWidget* f = QApplication::focusWidget();
  return f && grid->viewport()->isAncestorOf(f) ? f : nullptr;
}

// Types text into the grid's current cell as a clerk does (the first key typed on the grid opens
// the cell's editor) and commits it with Enter. A text refused before still stands in its editor,
// to be mended: it is typed over. With keyboard true the keys go as a keyboard sends them
// (KeyboardType).
inline void TypeCell(QAbstractItemView* grid, const QString& text, bool keyboard = false) {
  QCoreApplication::processEvents();  // a refused text's editor takes the focus back
  const auto type = [keyboard](QWidget* w, const QString& t) {
    if (keyboard) KeyboardType(w, t);
    else QTest::keyClicks(w, t);
  };
  QWidget* editor = FocusedCellEditor(grid);
  if (editor) {
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    type(editor, text);
  } else {
    grid->setFocus();
    QTest::keyClick(grid, text.at(0).toLatin1());
    editor = FocusedCellEditor(grid);
    if (!editor) {
      for (auto* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
    }
    if (!editor) return;
    type(editor, text.mid(1));
  }
  QTest::keyClick(editor, Qt::Key_Return);
}

}  // namespace qvtest::clerk
