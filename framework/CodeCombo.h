#pragma once
// TCodeCombo, the code box of the report criteria: an editable combo of the codes on file whose
// text is kept in upper case as it is typed (the cursor stays where it was) and may be limited to
// the code's width.
#include <QComboBox>

class TCodeCombo : public QComboBox {
  Q_OBJECT
 public:
  explicit TCodeCombo(QWidget* parent = nullptr, const QString& name = {}, int maxLength = 0);
  // The code typed or chosen, without surrounding blanks.
  QString Code() const { return currentText().trimmed(); }
  void SetCode(const QString& code) { setEditText(code); }
  void SetMaxLength(int maxLength);
  // Upper-cases what is typed (on by default).
  void SetUpperCase(bool on);

 private:
  void upperCase(const QString& text);
  bool upper_ = true;
};
