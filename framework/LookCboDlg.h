#pragma once
// TLookupComboDlg, the lookup code edit every module uses for codes (student, class, subject,
// teacher, fee ...): a code edit with a drop-down button that opens the lookup dialog over the
// lookup dataset. A typed code is checked against the lookup dataset; the edit keeps the whole
// row of the code it holds (LookupFieldValue), so a window can show any column of it. The code
// is read with a bound parameter: "SELECT * FROM <table> WHERE <LookupField>=?" for a table,
// the lookup query's own text with "<LookupField>=:LookupCode" added for a query, Locate for an
// in-memory dataset.
//
// Bound to a field (SetDataSource/SetDataField) it edits that field; unbound, the Unbound...
// properties give its type, label and required flag. Messages: "No lookup table/lookup field
// specified !", "<text> Is Not a Valid Integer Value !", "<text> Is Not a Valid Floating Point
// Value !", "<text> Is Not a Valid Date !", "<label> <text> Not Found !", "<label> Must Have
// Value !".
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "LookDlg.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Translatable.h"

class TLookupComboDlg : public QWidget,
                        public qv::widgets::DataAware,
                        public qv::widgets::EmptyListHint,
                        public TLookupSettings {
  Q_OBJECT
 public:
  explicit TLookupComboDlg(QWidget* parent = nullptr);

  qv::widgets::FieldLink& Link() override { return *link_; }
  void SetDataSource(DataSource* s) { link_->SetDataSource(s); }
  void SetDataField(const QString& f) { link_->SetDataField(f); }

  void SetLookupTable(Dataset* table) { table_ = table; }
  Dataset* LookupTable() const { return table_; }
  QString LookupField;
  bool UnboundRequired = false;
  QString UnboundDisplayLabel;
  FieldType UnboundFieldType = FieldType::String;
  bool Validation = true;
  // The typed code is checked when the focus leaves the control. Off in a grid cell, where the
  // grid checks it once as the cell is written (a message box taking the focus would tell again).
  bool ValidateOnExit = true;
  QString NotFoundLabel;  // the label of the "Not Found" message when not the field's ("Code")
  QString NotFoundHint;   // a line after the "Not Found" message: which codes the control takes, and where they are set
  // SetEmptyHint: where the codes of the lookup are made ("No positions yet: add them in ..."),
  // said after "No Record Found !" when the control is opened on an empty list.

  std::function<void()> OnDropDown;
  std::function<void(TLookupComboDlg&, Dataset* fillTable, bool modified)> OnCloseUp;

  QLineEdit* Edit() const { return edit_; }
  QToolButton* Button() const { return button_; }
  QString Text() const { return edit_->text(); }
  // Sets the text and reads its row (as AssignText).
  void SetText(const QString& text);
  void AssignText(const QString& text);
  // The value of a column of the held row; unchanged when no row is held.
  bool LookupFieldValue(const QString& fieldName, QVariant& value) const;
  QVariant LookupFieldValue(const QString& fieldName) const;
  bool HasRecord() const { return !values_.isEmpty(); }
  void ClearRecord();
  bool ReadOnly() const;
  void SetReadOnly(bool on);

  // Checks the text against the lookup dataset (see above); false after the message.
  bool ValidateText();
  // Opens the lookup dialog (unless read-only); true when a row was chosen.
  virtual bool DropDown();

 Q_SIGNALS:
  void Changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  // Reads the row of the current text into the held row.
  void FetchRecord();
  virtual void BeforeDropDown() {}
  void updateButton();

  QLineEdit* edit_;
  QToolButton* button_;
  qv::widgets::FieldLink* link_;
  QPointer<Dataset> table_;
  QStringList names_;
  QVariantList values_;
  bool unchecked_ = false;
  bool dialogOpen_ = false;

 private:
  FieldType valueType() const;
  bool acceptsChar(QChar c) const;
};

// A grid cell typed through a lookup control: `make` builds and sets up the control (table, field,
// caption, columns) for the cell; the cell's text is the control's, upper case. With checkKnown a
// code the table lacks is refused (the control says why, once) and the cell keeps its value.
namespace qv::widgets {
class DBEdit;
}
class QHBoxLayout;
// A lookup code edit with the description of its code beside it, as every window shows a code:
// the code edit about ten characters wide, the description (read-only, never focused, shown in
// every state) taking the rest of the row and never narrower than a short description.
QHBoxLayout* DescribedLookup(TLookupComboDlg* code, qv::widgets::DBEdit* desc);

qv::widgets::DBGrid::CellEditor LookupCellEditor(std::function<TLookupComboDlg*(QWidget* parent)> make,
                                                 bool checkKnown);
