/*
 * Keeps an editable combo's text in upper case by rewriting it whenever it changes, whether typed
 * or set by code.
 */
#include "CodeCombo.h"

#include <QLineEdit>

TCodeCombo::TCodeCombo(QWidget* parent, const QString& name, int maxLength) : QComboBox(parent) {
  if (!name.isEmpty()) setObjectName(name);
  // Must come before SetMaxLength, since a combo has no line edit until it is editable.
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  SetMaxLength(maxLength);
  connect(this, &QComboBox::editTextChanged, this, &TCodeCombo::upperCase);
}

void TCodeCombo::SetMaxLength(int maxLength) {
  if (maxLength > 0) lineEdit()->setMaxLength(maxLength);
}

void TCodeCombo::SetUpperCase(bool on) {
  upper_ = on;
  if (on) upperCase(currentText());
}

void TCodeCombo::upperCase(const QString& text) {
  if (!upper_) return;
  const QString upper = text.toUpper();
  if (upper == text) return;
  const int pos = lineEdit()->cursorPosition();
  // This emits editTextChanged again; the nested call finds the text already upper case and
  // returns.
  setEditText(upper);
  lineEdit()->setCursorPosition(pos);
}
