#pragma once
// The file controls the export windows share: the read-only file box with its "..." button and
// the "File Type" choice between a workbook (XLSX) and CSV.
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWidget;

// Names the file box "edtDataBase" (read-only, at least 360 wide) and its button "btnDataBase" ("...").
void NameFileBox(QLineEdit* edit, QToolButton* button);
// Makes the named file box and button on `parent` and answers them side by side, the box stretching.
QHBoxLayout* MakeFileBox(QLineEdit*& edit, QToolButton*& button, QWidget* parent);
// The "File Type" group "rgrpFile" with "XLSX" (rbXls, checked) and "CSV" (rbCsv) in a row: the
// choice is named after the file it writes (an Office Open workbook, .xlsx).
QGroupBox* MakeFileTypeBox(QRadioButton*& xls, QRadioButton*& csv, QWidget* parent);
