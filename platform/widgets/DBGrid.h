#pragma once
// The data grid: a table view over the dataset model, with
//  - a column list (SetColumns: field, width in characters, title, read-only, and optionally the
//    picture mask its cells are typed through, as SetPictureMask); the stored
//    layouts and the older text form ("Selected") write a column as one line
//    "field<TAB>width<TAB>title<TAB>flag", flag "T" for a read-only column (else "F");
//  - fixed columns (the first FixedCols columns: never edited, shown like titles, and kept in
//    place while the other columns scroll sideways, a whole column at a time, so that no column
//    is half hidden behind them and the cell cursor never moves into one out of sight);
//  - editors in cells chosen by the field's type (a date picker "dd/MM/yyyy", a time edit, a
//    check box for Booleans), by a picture mask (SetPictureMask) or by a control type
//    (SetComboItems), by a drop-down list of texts that store their own values (SetComboMap:
//    "Normal" stores N and the cell shows "Normal"), by a check box storing two values in a column
//    that is no Boolean (SetCheckBoxField: 1 / 0), by a time format (SetTimeFormat), or by an
//    editor of the caller's own (SetCellEditor: a lookup control);
//  - a cell-cursor API (Col, SetCol, SelectedField, SetSelectedField, Row);
//  - keys: Insert adds a row at the end (a new row left untouched goes again), Ctrl+Delete deletes one (after "Delete Record ?"), Esc cancels a
//    row being edited, Enter moves to the next cell when EnterMovesCells; every change goes
//    through the dataset, so the per-form rights and events apply and a refusal is shown;
//  - moving to another row while a row is edited posts it and keeps the editing option on, so
//    the next row is typed or ticked at once (it goes into edit with its first change);
//  - an open cell editor is committed before its dataset posts (from anywhere: the navigator,
//    code), a refused text stopping the post; when the row is posted or cancelled elsewhere the
//    editor closes without writing to it afterwards;
//  - a popup menu (SetPopupMenu);
//  - a stored column layout (order, widths, titles, hidden columns) in a settings store section,
//    written by SaveLayout and read by LoadLayout (a layout never adds a column the grid does not
//    design; see LoadGridLayout in the framework). A title is kept in English, whatever language
//    the header shows: the translator translates the header from it at every show;
//  - a column is never narrower than its title (a translated title widens its column).
#include <QColor>
#include <QHash>
#include <QPair>
#include <QPointer>
#include <functional>
#include <QStringList>
#include <QTableView>

#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"
#include "platform/widgets/Translatable.h"

#include <QMenu>
namespace qv::settings {
class SettingsStore;
}

namespace qv::widgets {

class DBGrid;
class GridDelegate;

// The grid's model: the dataset model with the grid's titles, fixed columns and read-only flags.
class GridModel : public DatasetModel {
  Q_OBJECT
 public:
  GridModel(Dataset* dataset, DBGrid* grid);
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 private:
  friend class DBGrid;
  QString displayText(const QModelIndex& index, Field& field) const;
  DBGrid* grid_;
};

class DBGrid : public QTableView, public Translatable {
  Q_OBJECT
 public:
  struct Column {
    Column() = default;
    Column(QString f, int w = 10, QString t = {}, bool ro = false, QString m = {})
        : field(std::move(f)), width(w), title(std::move(t)), readOnly(ro), mask(std::move(m)) {}
    QString field;
    int width = 10;  // characters
    QString title;  // in English, as designed: what a stored layout keeps
    bool readOnly = false;
    QString mask;  // non-empty: the column's picture mask (SetPictureMask); empty: left as set
    QString shown;  // the title as the screen shows it (translated); empty: the title
  };

  explicit DBGrid(QWidget* parent = nullptr);
  ~DBGrid() override;

  void SetDataSource(DataSource* source);
  DataSource* GetDataSource() const { return source_; }
  Dataset* DataSet() const { return source_ ? source_->DataSet() : nullptr; }
  GridModel* Model() const { return model_; }

  // The column list (see above); empty = every visible field with its label.
  void SetColumns(const QList<Column>& columns);
  // The same as text lines (stored layouts).
  void SetSelected(const QStringList& lines);
  QStringList Selected() const;
  // One column from and to its text line ("CODE\t12\tStudent ID\tT").
  static Column ColumnFromLine(const QString& line);
  static QString ColumnLine(const Column& column);
  QList<Column> Columns() const { return columns_; }
  int ColumnCount() const;
  QString ColumnTitle(int col) const;
  Field* ColumnField(int col) const;

  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int n);

  // Cell cursor.
  int Col() const;
  void SetCol(int col);
  int Row() const;
  Field* SelectedField() const;
  void SetSelectedField(const QString& fieldName);

  // The editing option: cells open an editor only while it is on.
  void SetEditing(bool on);
  bool Editing() const { return editing_; }
  bool EnterMovesCells = false;
  bool AllowInsert = true;
  bool AllowDelete = true;
  bool ConfirmDelete = true;

  // The text colour of a cell, asked with the visible row and the column's field; an invalid
  // colour keeps the default.
  std::function<QColor(int row, Field& field)> CellTextColor;

  void SetPictureMask(const QString& field, const QString& mask);
  QString PictureMaskOf(const QString& field) const { return masks_.value(field.toUpper()); }
  void SetComboItems(const QString& field, const QStringList& items);
  QStringList ComboItemsOf(const QString& field) const { return combos_.value(field.toUpper()); }

  // A drop-down list of texts, each storing its value; the cell shows the text of the stored value.
  void SetComboMap(const QString& field, const QList<QPair<QString, QString>>& textValues);
  QList<QPair<QString, QString>> ComboMapOf(const QString& field) const { return comboMaps_.value(field.toUpper()); }
  // The same list when its texts are texts of the program ("Uniform Troop", "Normal"), not data:
  // given in English and shown, in the cells and the drop-down, in the language of the interface.
  void SetFixedComboMap(const QString& field, const QList<QPair<QString, QString>>& englishValues);
  // A check box that stores `checked` / `unchecked` (a small integer column holding 1 / 0).
  void SetCheckBoxField(const QString& field, const QVariant& checked = 1, const QVariant& unchecked = 0);
  bool IsCheckBoxField(const QString& field) const { return checks_.contains(field.toUpper()); }
  QPair<QVariant, QVariant> CheckBoxValuesOf(const QString& field) const { return checks_.value(field.toUpper()); }
  // The format of a time column's cell and editor ("hh:mm AP").
  void SetTimeFormat(const QString& field, const QString& format);
  QString TimeFormatOf(const QString& field) const { return timeFormats_.value(field.toUpper()); }
  // An editor of the caller's own: made by create, given the field's text by setText, read by
  // text when the cell is committed (text may throw to refuse the value: the cell keeps the
  // field's value and the message is shown).
  struct CellEditor {
    std::function<QWidget*(QWidget* parent)> create;
    std::function<void(QWidget* editor, const QString& text)> setText;
    std::function<QString(QWidget* editor)> text;
  };
  void SetCellEditor(const QString& field, CellEditor editor);
  const CellEditor* CellEditorOf(const QString& field) const;

  void SetPopupMenu(QMenu* menu);
  QMenu* PopupMenu() const { return popup_; }

  // Column layout in a settings store section ("Columns" = count, "Column<n>" = line).
  void SaveLayout(qv::settings::SettingsStore& store, const QString& section) const;
  bool LoadLayout(const qv::settings::SettingsStore& store, const QString& section);
  // Where the layout is kept; when set, the grid writes its layout when it is destroyed.
  void SetLayoutStorage(bool useRegistry, const QString& section);
  void SaveLayoutToStorage() const;

  // Translatable: the column titles, then the texts of the fixed drop-down lists, shown
  // translated, kept in English.
  int TranslatableCount() const override;
  QString TranslatableText(int i) const override;
  void SetTranslatedText(int i, const QString& text) override;
  QString TranslatableKey(int i) const override;
  QString TranslatableField(int i) const override { return columns_.value(i).field; }
  // Forgets the translations given so far (the language changes: what the grid shows now is
  // translated again, and columns or lists given later ask for theirs).
  void ClearTranslations() { translated_.clear(); }

  // Commits an open cell editor (the grid does it on its own before its dataset posts); false
  // when its text was refused (the message has been shown and the editor stays open with it).
  bool CommitEditor();
  // The cell editor open now, or none.
  QWidget* OpenEditor() const { return openEditor(); }

  // The text a cell shows, asked with the visible row, the column's field and the text the field
  // gives; unset, or an empty answer, keeps that text.
  std::function<QString(int row, Field& field, const QString& shown)> CellText;

 Q_SIGNALS:
  void ColEnter();
  void ColExit();
  // Columns or a fixed list were set with texts the grid has no translation of yet (the window
  // may be up, shown in another language).
  void TranslatableTextsAdded();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void updateGeometries() override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 protected Q_SLOTS:
  // The editor's text goes through the grid's own commit: an editor the view no longer holds
  // writes nothing, and a refused text keeps its editor open where it was typed.
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = {}) override;

 private:
  friend class GridModel;
  friend class GridDelegate;
  QWidget* openEditor() const;
  // Closes an open cell editor without writing its text.
  void discardEditor();
  // Writes a drop-down cell's choice as soon as it is made.
  void watchEditor(QWidget* editor);
  // Writes the open editor's text to its cell; false when it was refused.
  bool writeEditor();
  void noteRefused(QWidget* editor);  // the editor's text was refused (and told)
  // The open editor still holds the text refused last.
  bool refusedAgain() const;
  // Puts the keyboard back into the editor of a refused text.
  void refocusEditor();
  void applyColumns();
  // Widens a column whose title the header cannot show whole.
  void fitTitle(int col);
  QList<Column> headerColumns() const;
  void moveToCell(int row, int col);
  void setupFrozen();
  void placeFrozen();
  bool frozenShown() const;
  int frozenWidth() const;
  // The sideways scroll positions at which a scrolling column begins at the fixed columns' edge.
  QList<int> columnStops() const;
  void keepColumnsWhole(int value);
  int scrolledTo_ = 0;     // the sideways scroll position last kept
  bool snapping_ = false;
  QTableView* frozen_ = nullptr;  // the fixed columns, over the left edge
  QPointer<DataSource> source_;
  QList<QMetaObject::Connection> sourceConns_;
  bool rowEditing_ = false;    // the dataset was editing a row at its last state change
  bool raiseRefusal_ = false;  // committing for a post: a refused text throws to the post
  QPointer<QWidget> editor_;      // the cell editor made last, and its cell
  QPersistentModelIndex editorAt_;
  bool committing_ = false;       // an editor's text is being written
  bool closePending_ = false;     // the editor was asked to close while its text was written
  QAbstractItemDelegate::EndEditHint pendingHint_ = QAbstractItemDelegate::NoHint;
  bool applying_ = false;
  int lastCol_ = 0;               // the cursor's column when last placed         // the column list is being given to the model
  bool refused_ = false;          // the last text written was refused
  QPointer<QWidget> refusedEditor_;  // an editor whose text was refused (and shown so), and
  QVariant refusedValue_;            // that text: it is not written, nor told, again
  bool refusedMarked_ = false;       // ... unless it was refused for a key its picture refused,
                                     // and the clerk has typed it again since
  GridModel* model_ = nullptr;
  QList<Column> columns_;
  bool explicitColumns_ = false;
  int fixedCols_ = 0;
  bool editing_ = true;
  bool syncing_ = false;
  // The cell a left button went down on, and whether the rows were made anew meanwhile (the row
  // left was posted and the table re-read its order).
  int pressRow_ = -1, pressCol_ = -1;
  bool pressing_ = false, rebuiltInPress_ = false;
  QHash<QString, QString> masks_;
  QHash<QString, QStringList> combos_;
  QHash<QString, QList<QPair<QString, QString>>> comboMaps_;
  // The translations the grid has been given, by what they translate ("<field>\t<title>" of a
  // column, "<field>\n<text>" of a fixed list's item): columns and lists set again while the
  // window is up show in its language at once.
  QHash<QString, QString> translated_;
  // The fields of the fixed lists, in the order they were given, and each one's English texts.
  QStringList fixedComboFields_;
  QHash<QString, QStringList> fixedComboEnglish_;
  // The fixed list's text at a translatable index past the column titles: its field and item.
  bool fixedComboItem(int i, QString& field, int& item) const;
  QHash<QString, QPair<QVariant, QVariant>> checks_;
  QHash<QString, QString> timeFormats_;
  QHash<QString, CellEditor> cellEditors_;
  QPointer<QMenu> popup_;
  bool storageSet_ = false;
  bool storageRegistry_ = true;
  QString storageSection_;
};

}  // namespace qv::widgets
