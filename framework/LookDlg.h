#pragma once
// The lookup dialog: a searchable list of the rows of a dataset from which the user picks one
// row, or several (MultiSelect: Space or Ctrl+click picks and unpicks the current row; the rows
// are answered in the order they were picked). Every data-entry window's Search button uses one
// over its record or document list.
//
// Searching a query: the typed text reaches SQL as a bound parameter (":LookupSearch") of the
// condition " Upper(<expression>)  LIKE CAST(:LookupSearch AS VARCHAR(8191)) ESCAPE '\'" (typed
// wider than any column, so a text longer than the column finds nothing), the text upper-cased and its
// LIKE wildcards (% and _) and the escape character itself escaped, then "%" appended (and put in
// front with "Partial Match"); the query is re-run with the condition added and ordered by the
// search column (AddWhereAndOrder). Other datasets are searched with Locate (case-insensitive,
// partial). Date and time columns cannot be searched ("Sorry, Date cannot be search.").
// Every search runs under the window's guard: a database error is shown, the list stays empty.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "platform/data/Dataset.h"
#include "platform/widgets/DBGrid.h"

// One column of the lookup grid: field, width in characters, title.
using TLookupColumn = qv::widgets::DBGrid::Column;

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class DataSource;
class TfrmLookupDlg;

using TLookupDialogEvent = std::function<void(TfrmLookupDlg&)>;

// "ALIAS=EXPRESSION" entries of a SELECT's column list (upper case); empty for "*".
QStringList ParseSelectFields(const QString& sql);
// The text with \, % and _ escaped by '\' for LIKE ... ESCAPE '\'.
QString EscapeLike(const QString& text);
// The search condition on an expression and the value of its :LookupSearch parameter; an empty
// text gives no condition.
inline constexpr int MaxLookupText = 4000;     // the search edit's limit (escaped, it fits the parameter)
inline constexpr int MaxLookupPattern = 8191;  // the parameter's width (UTF8 VARCHAR limit)
struct TLookupSearch {
  QString Condition;
  QVariant Pattern;
};
TLookupSearch BuildLookupSearch(const QString& expression, const QString& text, bool partial);
// Locates the row whose fields (";" list) hold the values; Null values and fields that are
// missing, calculated, lookup, memo or Tag 99 are left out; none left: false.
bool LocateByKeyValues(Dataset& ds, const QString& fieldNames, const QVariantList& values, LocateOptions options = 0);

class TfrmLookupDlg : public QDialog {
  Q_OBJECT
 public:
  TfrmLookupDlg(Dataset* dataset, const QList<TLookupColumn>& selected, QWidget* parent = nullptr);
  ~TfrmLookupDlg() override;

  QLabel* lblSearchChr;
  QLineEdit* edtSearchChr;
  QLabel* lblSearchBy;
  QComboBox* cboSearchBy;
  qv::widgets::DBGrid* grdLookup;
  QCheckBox* chkPartial;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnUser1;
  QPushButton* btnUser2;
  QLabel* lblPicked;

  Dataset* DataSet() const { return dataset_; }
  bool MultiSelect = false;
  TLookupDialogEvent OnInitDialog, OnCloseDialog;

  // The search field list and the current search.
  QStringList SearchFields() const { return searchFields_; }
  void SelectSearchField(int index);
  void SetSearchText(const QString& text);
  QString SearchCondition() const { return condition_; }
  QString BaseSQL() const { return baseSQL_; }
  // Takes the query's current text as the base SQL (after an init or user-button handler).
  void TakeBaseSQL();

  // Picks or unpicks the current row (MultiSelect); the rows answered, in pick order.
  void TogglePick();
  QList<QVariantList> PickedRows() const { return picked_; }
  QStringList FieldNames() const;
  // OK: closes with OK unless the dataset is empty.
  void Ok();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void done(int r) override;

 private:
  void runSearch();
  void search();
  void selectSearchField(int index);
  void updatePicked();
  QVariantList currentValues() const;
  Dataset* dataset_;
  DataSource* source_;
  QStringList searchFields_;
  QStringList parsed_;
  QString baseSQL_;
  QString expression_;
  QString condition_;
  QList<QVariantList> picked_;
  bool shown_ = false;
};

struct TLookupDialogOptions {
  QList<TLookupColumn> Selected;  // the grid's columns; empty = every visible field
  QString Caption;
  // The dictionary's row of the caption when its English word means something else elsewhere
  // ("Position (post)"); empty: the caption's own.
  QString CaptionKey;
  // Where the list's rows are made, said after "No Record Found !" when it has none (in the
  // language of the interface, as given).
  QString EmptyHint;
  QString User1Caption, User2Caption;
  TLookupDialogEvent OnUserButton1Click, OnUserButton2Click, OnInitDialog, OnCloseDialog;
  bool MultiSelect = false;
};

// Shows the dialog over the dataset; true when a row was chosen. FieldNames and Values receive
// the chosen row (the first picked, with MultiSelect); Picked every picked row in pick order.
// Afterwards a query is back on its base SQL, positioned on the chosen row (or the one current
// before).
bool ShowLookupDialog(Dataset* dataset, const TLookupDialogOptions& options, QVariantList& values,
                      QStringList& fieldNames, QList<QVariantList>* picked = nullptr);

// What the lookup dialog is shown with: shared by the dialog component and the code edits.
struct TLookupSettings {
  QList<TLookupColumn> Selected;
  QStringList ControlType;   // kept, not used
  QStringList PictureMasks;  // kept, not used
  QString Caption = QStringLiteral("Lookup");
  QString CaptionKey;  // as TLookupDialogOptions::CaptionKey
  QString UserButton1Caption, UserButton2Caption;
  TLookupDialogEvent OnUserButton1Click, OnUserButton2Click, OnInitDialog, OnCloseDialog;
  TLookupDialogOptions DialogOptions(bool multiSelect = false) const {
    TLookupDialogOptions o;
    o.Selected = Selected;
    o.Caption = Caption;
    o.CaptionKey = CaptionKey;
    o.User1Caption = UserButton1Caption;
    o.User2Caption = UserButton2Caption;
    o.OnUserButton1Click = OnUserButton1Click;
    o.OnUserButton2Click = OnUserButton2Click;
    o.OnInitDialog = OnInitDialog;
    o.OnCloseDialog = OnCloseDialog;
    o.MultiSelect = multiSelect;
    return o;
  }
};

class TLookupDialog : public QObject, public TLookupSettings {
  Q_OBJECT
 public:
  explicit TLookupDialog(QObject* owner = nullptr);

  void SetLookupTable(Dataset* table);
  Dataset* LookupTable() const { return table_; }
  bool MultiSelect = false;

  // "No lookup table specified !" and false without a table.
  bool Execute();
  // Locates the chosen row in another dataset; "Unable to synchronize ! Record not found in
  // destination table." when it is not there.
  bool Synchronize(Dataset& dataset, LocateOptions options = 0);

  QStringList FieldNames() const { return fieldNames_; }
  QVariantList Values() const { return values_; }
  QVariant Value(const QString& fieldName) const;
  // Every picked row (MultiSelect), in pick order; each row's values in FieldNames order.
  QList<QVariantList> PickedRows() const { return picked_; }
  QVariantList PickedValues(const QString& fieldName) const;

 private:
  QPointer<Dataset> table_;
  QStringList fieldNames_;
  QVariantList values_;
  QList<QVariantList> picked_;
};
