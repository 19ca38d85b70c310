/*
 * Builds the file row and the file type choice, handing the new controls back through reference
 * parameters so that the caller can connect them; no signal is connected here.
 */
#include "FileBox.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

void NameFileBox(QLineEdit* edit, QToolButton* button) {
  edit->setObjectName(QStringLiteral("edtDataBase"));
  edit->setReadOnly(true);
  edit->setMinimumWidth(360);
  button->setObjectName(QStringLiteral("btnDataBase"));
  button->setText(QStringLiteral("..."));
}

QHBoxLayout* MakeFileBox(QLineEdit*& edit, QToolButton*& button, QWidget* parent) {
  edit = new QLineEdit(parent);
  button = new QToolButton(parent);
  NameFileBox(edit, button);
  // The row has no parent yet: the caller must put it in a layout or on a widget, which then owns
  // it.
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(edit, 1);
  row->addWidget(button);
  return row;
}

QGroupBox* MakeFileTypeBox(QRadioButton*& xls, QRadioButton*& csv, QWidget* parent) {
  auto* box = new QGroupBox(QStringLiteral("File Type"), parent);
  box->setObjectName(QStringLiteral("rgrpFile"));
  xls = new QRadioButton(QStringLiteral("XLSX"), box);
  xls->setObjectName(QStringLiteral("rbXls"));
  csv = new QRadioButton(QStringLiteral("CSV"), box);
  csv->setObjectName(QStringLiteral("rbCsv"));
  xls->setChecked(true);
  // Owned by the box, the group is exclusive by default, so checking CSV unchecks XLSX.
  auto* types = new QButtonGroup(box);
  types->addButton(xls);
  types->addButton(csv);
  auto* row = new QHBoxLayout(box);
  row->addWidget(xls);
  row->addWidget(csv);
  row->addStretch();
  return box;
}
