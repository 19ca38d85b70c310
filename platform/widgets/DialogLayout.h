#pragma once
// Small pieces every dialog of the program is laid out with.
#include <QHBoxLayout>
#include <QValidator>
#include <QWidget>
#include <initializer_list>

namespace qv::widgets {

// A row of buttons: the `left` widgets, a stretch, then the `right` ones (OK/Save before Cancel).
inline QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> right, std::initializer_list<QWidget*> left = {}) {
  auto* row = new QHBoxLayout;
  for (QWidget* w : left) row->addWidget(w);
  row->addStretch();
  for (QWidget* w : right) row->addWidget(w);
  return row;
}

// Turns what is typed into capitals (user codes, school codes).
class UpperCaseValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

}  // namespace qv::widgets
