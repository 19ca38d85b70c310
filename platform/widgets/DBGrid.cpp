#include "DBGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimeEdit>
#include <algorithm>
#include <utility>

#include "platform/data/Dataset.h"
#include "platform/data/ValueMessage.h"
#include "platform/settings/SettingsStore.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/PictureMask.h"
#include "platform/widgets/TimeBox.h"

namespace qv::widgets {

// ----- GridModel --------------------------------------------------------------------------------

GridModel::GridModel(Dataset* dataset, DBGrid* grid) : DatasetModel(dataset, grid), grid_(grid) {}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < grid_->columns_.size() &&
      !grid_->columns_[section].title.isEmpty())
    return grid_->TranslatableText(section);
  return DatasetModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = DatasetModel::flags(index);
  const int c = index.column();
  if (c < grid_->fixedCols_ || (c < grid_->columns_.size() && grid_->columns_[c].readOnly))
    f &= ~Qt::ItemIsEditable;
  // A check-box cell is ticked in place (a click or Space), never through an editor of its own.
  if ((f & Qt::ItemIsEditable) && grid_->editing_)
    if (Field* field = ColumnField(c); field && grid_->IsCheckBoxField(field->FieldName())) f |= Qt::ItemIsUserCheckable;
  return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole) return DatasetModel::setData(index, value, role);
  Field* f = ColumnField(index.column());
  if (!f || !grid_->IsCheckBoxField(f->FieldName()) || !(flags(index) & Qt::ItemIsUserCheckable)) return false;
  const auto values = grid_->CheckBoxValuesOf(f->FieldName());
  const bool on = value.toInt() == Qt::Checked;
  return DatasetModel::setData(index, on ? values.first : values.second, Qt::EditRole);
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (role == Qt::BackgroundRole && index.column() < grid_->fixedCols_)
    return grid_->palette().brush(QPalette::Button);
  if (role == Qt::ForegroundRole && grid_->CellTextColor && index.isValid() && DataSet() &&
      index.row() < DataSet()->RecordCount())
    if (Field* f = ColumnField(index.column()))
      if (const QColor c = grid_->CellTextColor(index.row(), *f); c.isValid()) return c;
  if ((role == Qt::DisplayRole || role == Qt::CheckStateRole) && index.isValid() && index.row() < rowCount()) {
    if (Field* f = ColumnField(index.column())) {
      const QString name = f->FieldName().toUpper();
      if (const auto check = grid_->checks_.constFind(name); check != grid_->checks_.cend()) {
        const QVariant v = DataSet()->RowValue(index.row(), f->Index());
        if (role == Qt::DisplayRole) return QString();
        return !v.isNull() && v.toString() == check->first.toString() ? Qt::Checked : Qt::Unchecked;
      }
      if (role == Qt::DisplayRole && grid_->CellText) {
        const QString own = grid_->CellText(index.row(), *f, displayText(index, *f));
        if (!own.isEmpty()) return own;
      }
      if (role == Qt::DisplayRole) return displayText(index, *f);
    }
  }
  return DatasetModel::data(index, role);
}

QString GridModel::displayText(const QModelIndex& index, Field& f) const {
  const QString name = f.FieldName().toUpper();
  if (const auto map = grid_->comboMaps_.constFind(name); map != grid_->comboMaps_.cend()) {
    const QString stored = DatasetModel::data(index, Qt::DisplayRole).toString();
    for (const auto& [text, value] : *map)
      if (value == stored) return text;
    return stored;
  }
  if (const auto fmt = grid_->timeFormats_.constFind(name); fmt != grid_->timeFormats_.cend()) {
    const QVariant v = DataSet()->RowValue(index.row(), f.Index());
    if (v.isNull()) return QString();
    const QTime t = v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
    return t.toString(*fmt);
  }
  return DatasetModel::data(index, Qt::DisplayRole).toString();
}

// ----- the cell editors ---------------------------------------------------------------------------

class GridDelegate : public QStyledItemDelegate {
 public:
  explicit GridDelegate(DBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = makeEditor(parent, option, index);
    // The grid keeps to the editor it made last: only that one ever writes to its cell.
    grid_->editor_ = editor;
    grid_->editorAt_ = editor ? QPersistentModelIndex(index) : QPersistentModelIndex();
    grid_->refused_ = false;
    if (editor) grid_->watchEditor(editor);
    return editor;
  }

  // A check-box cell toggles where it is: a click anywhere in the cell or Space (a double click
  // is two clicks); the grid must be editing and the cell editable.
  bool editorEvent(QEvent* e, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    Field* f = grid_->ColumnField(index.column());
    if (!f || !grid_->IsCheckBoxField(f->FieldName())) return QStyledItemDelegate::editorEvent(e, model, option, index);
    if (!(model->flags(index) & Qt::ItemIsUserCheckable)) return false;
    bool toggle = false;
    switch (e->type()) {
      case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        toggle = m->button() == Qt::LeftButton && option.rect.contains(m->position().toPoint());
        break;
      }
      case QEvent::MouseButtonDblClick:
        return true;
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(e)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        break;
      }
      default:
        return false;
    }
    if (!toggle) return false;
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    Guarded([&] { model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole); });
    return true;
  }

  QWidget* makeEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    Field* f = grid_->ColumnField(index.column());
    if (!f) return QStyledItemDelegate::createEditor(parent, option, index);
    const QString name = f->FieldName();
    if (const DBGrid::CellEditor* own = grid_->CellEditorOf(name)) return own->create(parent);
    if (grid_->IsCheckBoxField(name)) return nullptr;
    if (const auto map = grid_->ComboMapOf(name); !map.isEmpty()) {
      auto* cb = new QComboBox(parent);
      cb->setEditable(false);
      for (const auto& [text, value] : map) cb->addItem(text, value);
      return cb;
    }
    if (const QStringList items = grid_->ComboItemsOf(name); !items.isEmpty()) {
      auto* cb = new QComboBox(parent);
      cb->setEditable(false);
      cb->addItems(items);
      return cb;
    }
    switch (f->DataType()) {
      case FieldType::Date:
      case FieldType::DateTime: {
        auto* de = new DateEdit(parent);
        de->setFrame(false);
        return de;
      }
      case FieldType::Time: {
        auto* te = new TimeBox(parent);
        const QString fmt = grid_->TimeFormatOf(name);
        te->setDisplayFormat(fmt.isEmpty() ? QStringLiteral("HH:mm") : fmt);
        return te;
      }
      case FieldType::Boolean:
        return new QCheckBox(parent);
      default:
        break;
    }
    auto* le = new QLineEdit(parent);
    le->setFrame(false);
    if (const QString mask = grid_->PictureMaskOf(name); !mask.isEmpty())
      le->setValidator(new PictureValidator(mask, le));
    if (IsTextType(f->DataType()) && f->Size() > 0) le->setMaxLength(f->Size());
    return le;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    Field* f = grid_->ColumnField(index.column());
    Dataset* ds = grid_->DataSet();
    const bool rowOk = f && ds && ds->CurrentRow() == index.row();
    if (const DBGrid::CellEditor* own = f ? grid_->CellEditorOf(f->FieldName()) : nullptr) {
      if (own->setText) own->setText(editor, rowOk ? f->Text() : index.data(Qt::EditRole).toString());
      return;
    }
    if (auto* cb = qobject_cast<QCheckBox*>(editor); cb && f && grid_->IsCheckBoxField(f->FieldName())) {
      cb->setChecked(rowOk && !f->IsNull() && f->Value().toString() == grid_->CheckBoxValuesOf(f->FieldName()).first.toString());
      cb->setProperty("qvLoaded", cb->isChecked());
      return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && f && !grid_->ComboMapOf(f->FieldName()).isEmpty()) {
      combo->setCurrentIndex(rowOk ? combo->findData(f->Text()) : -1);
      return;
    }
    if (auto* de = qobject_cast<DateEdit*>(editor)) {
      de->setDate(rowOk ? f->AsDate() : index.data(Qt::EditRole).toDate());
    } else if (auto* te = qobject_cast<QTimeEdit*>(editor)) {
      te->setTime(rowOk && f->AsTime().isValid() ? f->AsTime() : QTime(0, 0));
      // An empty time shows as 00:00; left as shown it stays empty.
      te->setProperty("qvEmpty", !(rowOk && f->AsTime().isValid()));
    } else if (auto* cb = qobject_cast<QCheckBox*>(editor)) {
      cb->setChecked(rowOk && f->AsBoolean());
      cb->setProperty("qvLoaded", cb->isChecked());
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      combo->setCurrentIndex(rowOk ? combo->findText(f->Text(), Qt::MatchFixedString) : -1);
    } else if (auto* le = qobject_cast<QLineEdit*>(editor)) {
      le->setText(rowOk ? f->Text() : index.data(Qt::EditRole).toString());
    } else {
      QStyledItemDelegate::setEditorData(editor, index);
    }
  }

  // Every write goes through the dataset (rights, validation); a refusal is shown and the cell
  // keeps the field's value.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    QVariant value;
    Field* column = grid_->ColumnField(index.column());
    const QString name = column ? column->FieldName() : QString();
    if (const DBGrid::CellEditor* own = column ? grid_->CellEditorOf(name) : nullptr) {
      // The editor's own read may refuse the text (shown; the cell keeps the field's value).
      QString text;
      if (grid_->raiseRefusal_) text = own->text(editor);
      else if (!Guarded([&] { text = own->text(editor); })) return void(grid_->refused_ = true);
      value = text;
    } else if (auto* cb = qobject_cast<QCheckBox*>(editor); cb && column && grid_->IsCheckBoxField(name)) {
      // A box left as it was shown writes nothing (an empty flag stays empty, no edit begins).
      if (cb->property("qvLoaded").isValid() && cb->isChecked() == cb->property("qvLoaded").toBool()) return;
      const auto values = grid_->CheckBoxValuesOf(name);
      value = cb->isChecked() ? values.first : values.second;
    } else if (auto* combo = qobject_cast<QComboBox*>(editor); combo && column && !grid_->ComboMapOf(name).isEmpty()) {
      value = combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
    } else if (auto* de = qobject_cast<DateEdit*>(editor)) {
      // A typed text that is no date is refused like a field's own check (the cell keeps its value).
      const auto check = [de, column] {
        if (de->Input()->Refused()) throw EQuorvelError(de->Input()->RefusedMessage(column ? column->DisplayLabel() : QString()));
        if (!de->IsValid())
          throw EQuorvelError(InvalidValueMessage(de->text(), QStringLiteral("date"), column ? column->DisplayLabel() : QString()));
      };
      if (grid_->raiseRefusal_) check();
      else if (!Guarded(check)) return void(grid_->refused_ = true);
      value = de->date().isValid() ? QVariant(de->date()) : QVariant();
    } else if (auto* te = qobject_cast<QTimeEdit*>(editor)) {
      if (te->property("qvEmpty").toBool() && te->time() == QTime(0, 0)) return;
      value = te->time();
    }
    else if (auto* cb = qobject_cast<QCheckBox*>(editor)) {
      if (cb->property("qvLoaded").isValid() && cb->isChecked() == cb->property("qvLoaded").toBool()) return;
      value = cb->isChecked();
    }
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
      value = combo->currentIndex() < 0 ? QString() : combo->currentText();
    else if (auto* le = qobject_cast<QLineEdit*>(editor)) {
      // A typed key the picture refused left a text that is not what was typed: kept to be mended.
      const auto check = [le, column] {
        if (const PictureValidator* v = RefusedPicture(le))
          throw EQuorvelError(v->RefusedMessage(column ? column->DisplayLabel() : QString(), le->text()));
      };
      if (grid_->raiseRefusal_) check();
      else if (!Guarded(check)) return void(grid_->refused_ = true);
      value = le->text();
    }
    // Nothing changed: no edit is started (so browsing through cells needs no edit right).
    Field* f = column;
    Dataset* ds = grid_->DataSet();
    if (f && ds && !ds->IsEditing() && ds->CurrentRow() == index.row()) {
      const bool same = value.metaType().id() == QMetaType::QString ? value.toString() == f->Text()
                                                                    : value == f->Value();
      if (same || (value.isNull() && f->IsNull())) return;
    }
    const auto write = [&] {
      if (value.isNull() && f) {
        if (ds->CurrentRow() != index.row()) grid_->Model()->SetCurrentRow(index.row());
        if (!ds->IsEditing()) ds->Edit();
        f->Clear();
      } else {
        model->setData(index, value, Qt::EditRole);
      }
    };
    // Before a post the refusal goes to the post, which shows it once and keeps the row.
    if (grid_->raiseRefusal_) write();
    else if (!Guarded(write)) grid_->refused_ = true;
  }

  // An editor that opens a dialog (a lookup) stays open while the dialog runs.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::FocusOut && QApplication::activeModalWidget()) {
      auto* w = qobject_cast<QWidget*>(watched);
      if (w && QApplication::activeModalWidget() != w->window()) return false;
    }
    return QStyledItemDelegate::eventFilter(watched, e);
  }

 private:
  DBGrid* grid_;
};

// ----- DBGrid -----------------------------------------------------------------------------------

DBGrid::DBGrid(QWidget* parent) : QTableView(parent) {
  setItemDelegate(new GridDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAlternatingRowColors(true);
  horizontalHeader()->setSectionsMovable(true);
  // Sideways by pixels whatever the style prefers: the grid stops at columns' starts itself
  // (keepColumnsWhole) where fixed columns need it.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  SetEditing(true);
}

DBGrid::~DBGrid() {
  if (storageSet_) SaveLayoutToStorage();
}

void DBGrid::SetDataSource(DataSource* source) {
  for (const auto& c : sourceConns_) disconnect(c);
  sourceConns_.clear();
  source_ = source;
  if (source_) {
    // Before a post (the navigator's, a key's, code's) the open cell's text reaches its field; a
    // refused text stops the post with its message.
    sourceConns_ << connect(source_, &DataSource::UpdateData, this, [this] {
      if (state() != EditingState || raiseRefusal_) return;
      raiseRefusal_ = true;
      try {
        CommitEditor();
      } catch (...) {
        raiseRefusal_ = false;
        throw;
      }
      raiseRefusal_ = false;
    });
    // A row posted or cancelled from outside the grid keeps no editor open: the post has taken
    // its text, the cancel drops it (it must not start an edit of the row afterwards).
    sourceConns_ << connect(source_, &DataSource::StateChanged, this, [this] {
      Dataset* ds = DataSet();
      const bool editing = ds && ds->IsEditing();
      if (rowEditing_ && !editing) discardEditor();
      rowEditing_ = editing;
    });
  }
  rowEditing_ = DataSet() && DataSet()->IsEditing();
  Dataset* ds = DataSet();
  GridModel* old = model_;
  model_ = ds ? new GridModel(ds, this) : nullptr;
  setModel(model_);
  delete old;
  if (model_) {
    connect(model_, &DatasetModel::CurrentRowChanged, this, [this](int row) {
      if (syncing_ || row < 0) return;
      syncing_ = true;
      // The column stays where it was (also when the rows were rebuilt meanwhile).
      const int col = Col() >= 0 ? Col() : lastCol_;
      if (model_->rowCount() > row) setCurrentIndex(model_->index(row, std::min(col, std::max(0, model_->columnCount() - 1))));
      syncing_ = false;
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
      if (pressing_) rebuiltInPress_ = true;
      applyColumns();
    });
  }
  applyColumns();
}

DBGrid::Column DBGrid::ColumnFromLine(const QString& line) {
  const QStringList parts = line.split(u'\t');
  Column c;
  c.field = parts.value(0).trimmed();
  c.width = parts.value(1).toInt() > 0 ? parts.value(1).toInt() : 10;
  c.title = parts.value(2);
  c.readOnly = parts.value(3).trimmed().toUpper() == QStringLiteral("T");
  return c;
}

QString DBGrid::ColumnLine(const Column& c) {
  return QStringLiteral("%1\t%2\t%3\t%4").arg(c.field).arg(c.width).arg(c.title, c.readOnly ? "T" : "F");
}

void DBGrid::SetColumns(const QList<Column>& columns) {
  columns_.clear();
  for (Column c : columns) {
    c.field = c.field.trimmed();
    if (c.field.isEmpty()) continue;
    if (c.width <= 0) c.width = 10;
    if (!c.mask.isEmpty()) SetPictureMask(c.field, c.mask);
    if (c.shown.isEmpty()) c.shown = translated_.value(c.field.toUpper() + u'\t' + c.title);
    columns_.append(c);
  }
  explicitColumns_ = !columns_.isEmpty();
  applyColumns();
  if (std::any_of(columns_.cbegin(), columns_.cend(), [](const Column& c) { return c.shown.isEmpty() && !c.title.isEmpty(); }))
    Q_EMIT TranslatableTextsAdded();
}

void DBGrid::SetSelected(const QStringList& lines) {
  QList<Column> columns;
  for (const QString& line : lines) columns << ColumnFromLine(line);
  SetColumns(columns);
}

QStringList DBGrid::Selected() const {
  QStringList lines;
  for (const Column& c : columns_) lines << ColumnLine(c);
  return lines;
}

int DBGrid::ColumnCount() const { return model_ ? model_->columnCount() : 0; }
QString DBGrid::ColumnTitle(int col) const {
  return model_ ? model_->headerData(col, Qt::Horizontal).toString() : QString();
}
Field* DBGrid::ColumnField(int col) const { return model_ ? model_->ColumnField(col) : nullptr; }

void DBGrid::applyColumns() {
  if (!model_ || applying_) return;
  Dataset* ds = DataSet();
  if (!explicitColumns_ && ds) {
    // Every visible field with its label.
    columns_.clear();
    for (int i = 0; i < ds->FieldCount(); ++i) {
      const Field& f = ds->Fields(i);
      if (!f.Visible) continue;
      columns_.append({f.FieldName(), std::clamp(f.DisplayWidth(), 4, 40), QString(), false});
    }
  }
  if (explicitColumns_ && ds && ds->FieldCount() > 0) {
    // A column whose field the dataset lacks is not shown.
    QList<Column> known;
    for (const Column& c : columns_)
      if (ds->FindField(c.field)) known.append(c);
    columns_ = known;
  }
  QStringList names;
  for (const Column& c : columns_) names << c.field;
  if (explicitColumns_) {
    // The view hears of new columns (its editors and header follow); the model's reset does not
    // come back here.
    const bool was = applying_;
    applying_ = true;
    const auto done = qScopeGuard([&] { applying_ = was; });
    model_->SetColumns(names);
  }
  // Reset the visual order to the list's order, then the widths.
  QHeaderView* h = horizontalHeader();
  for (int logical = 0; logical < h->count(); ++logical)
    if (h->visualIndex(logical) != logical) h->moveSection(h->visualIndex(logical), logical);
  const int cw = fontMetrics().horizontalAdvance(QLatin1Char('0'));
  for (int i = 0; i < columns_.size() && i < h->count(); ++i) setColumnWidth(i, columns_[i].width * cw + 8);
  for (int i = 0; i < h->count(); ++i) fitTitle(i);
  model_->headerDataChanged(Qt::Horizontal, 0, std::max(0, int(columns_.size()) - 1));
  // A field without a label of its own is named in messages by its column's title, as the clerk
  // reads it ("Description Cannot Be Blank !", not "DESCRIPTION").
  for (int i = 0; i < model_->columnCount(); ++i) {
    Field* f = model_->ColumnField(i);
    const QString title = model_->headerData(i, Qt::Horizontal).toString().trimmed();
    if (f && !title.isEmpty() && f->DisplayLabel().compare(f->FieldName(), Qt::CaseInsensitive) == 0)
      f->SetDisplayLabel(title);
  }
  if (fixedCols_ > 0) setupFrozen();
}

QList<DBGrid::Column> DBGrid::headerColumns() const {
  // The user's moves and resizes, as a column list in the order shown. The grid's own list stays
  // in the model's order: it says which model column is read-only.
  QHeaderView* h = horizontalHeader();
  const int cw = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0')));
  QList<Column> ordered;
  for (int visual = 0; visual < h->count(); ++visual) {
    const int logical = h->logicalIndex(visual);
    if (logical < 0 || logical >= columns_.size() || h->isSectionHidden(logical)) continue;
    Column c = columns_[logical];
    c.width = std::max(1, (h->sectionSize(logical) - 8 + cw / 2) / cw);
    ordered.append(c);
  }
  return ordered;
}

void DBGrid::setupFrozen() {
  if (fixedCols_ <= 0 || !model_) {
    if (frozen_) frozen_->hide();
    return;
  }
  if (!frozen_) {
    frozen_ = new QTableView(this);
    frozen_->setObjectName(QStringLiteral("frozenColumns"));
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setSectionsMovable(false);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setAlternatingRowColors(alternatingRowColors());
    frozen_->setProperty("NoTranslate", true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    // The fixed columns never scroll sideways: following the shared cursor into a column they
    // hide would scroll their own cells out of sight.
    connect(frozen_->horizontalScrollBar(), &QScrollBar::valueChanged, frozen_, [f = frozen_](int v) {
      if (v != 0) f->horizontalScrollBar()->setValue(0);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
      if (frozen_ && logical < fixedCols_) {
        frozen_->setColumnWidth(logical, size);
        placeFrozen();
      }
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) { if (frozen_) frozen_->setRowHeight(logical, size); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &DBGrid::keepColumnsWhole);
  }
  if (frozen_->model() != model_) {
    frozen_->setModel(model_);
    frozen_->setSelectionModel(selectionModel());
  }
  for (int c = 0; c < model_->columnCount(); ++c) {
    frozen_->setColumnHidden(c, c >= fixedCols_);
    if (c < fixedCols_) frozen_->setColumnWidth(c, columnWidth(c));
  }
  // The fixed rows follow the grid's own heights (placeFrozen keeps them in line); their hidden
  // header must never hold a row taller than the grid's.
  frozen_->verticalHeader()->setMinimumSectionSize(1);
  frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
  frozen_->show();
  placeFrozen();
}

void DBGrid::placeFrozen() {
  if (!frozen_ || !frozen_->isVisibleTo(this)) return;
  int width = 0;
  for (int c = 0; c < fixedCols_ && c < horizontalHeader()->count(); ++c) width += columnWidth(c);
  frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width,
                       viewport()->height() + horizontalHeader()->height());
  // Every fixed row as high as the grid's row beside it, whatever font either was given since.
  QHeaderView* rows = frozen_->verticalHeader();
  if (rows->defaultSectionSize() != verticalHeader()->defaultSectionSize())
    rows->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
  if (model_)
    for (int r = 0; r < model_->rowCount(); ++r)
      if (frozen_->rowHeight(r) != rowHeight(r)) frozen_->setRowHeight(r, rowHeight(r));
  frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void DBGrid::resizeEvent(QResizeEvent* e) {
  QTableView::resizeEvent(e);
  placeFrozen();
}

void DBGrid::updateGeometries() {
  QTableView::updateGeometries();
  placeFrozen();
  // The last scrolling column can be brought whole beside the fixed ones (what follows it is
  // the empty room after the grid).
  if (frozenShown()) {
    const QList<int> stops = columnStops();
    QScrollBar* bar = horizontalScrollBar();
    const auto it = std::lower_bound(stops.begin(), stops.end(), bar->maximum());
    if (bar->maximum() > 0) bar->setMaximum(it == stops.end() ? stops.last() : *it);
  }
}

bool DBGrid::frozenShown() const { return fixedCols_ > 0 && frozen_ && frozen_->isVisibleTo(this); }

int DBGrid::frozenWidth() const { return frozenShown() ? frozen_->width() : 0; }

QList<int> DBGrid::columnStops() const {
  QList<int> stops{0};
  const QHeaderView* h = horizontalHeader();
  const int fixedWidth = frozenWidth();
  for (int visual = 0; visual < h->count(); ++visual) {
    const int logical = h->logicalIndex(visual);
    if (logical < fixedCols_ || h->isSectionHidden(logical)) continue;
    const int at = h->sectionPosition(logical) - fixedWidth;
    if (at > stops.last()) stops << at;
  }
  return stops;
}

void DBGrid::keepColumnsWhole(int value) {
  // Under the fixed columns lies the start of the columns scrolled past: a column stopped half
  // way there showed only its end, its text (at its start) hidden. The grid scrolls to the next
  // column's start the way it was going (to the nearest while the bar's slider is dragged).
  if (snapping_ || !frozenShown()) {
    scrolledTo_ = value;
    return;
  }
  const QList<int> stops = columnStops();
  int to = value;
  if (!stops.contains(value)) {
    const auto above = std::upper_bound(stops.begin(), stops.end(), value);
    const int below = *(above - 1);
    if (above == stops.end()) to = below;
    else if (horizontalScrollBar()->isSliderDown()) to = value - below <= *above - value ? below : *above;
    else to = value > scrolledTo_ ? *above : below;
  }
  scrolledTo_ = to;
  if (to == value) return;
  snapping_ = true;
  horizontalScrollBar()->setValue(to);
  snapping_ = false;
}

void DBGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!frozenShown() || !index.isValid()) return QTableView::scrollTo(index, hint);
  QScrollBar* bar = horizontalScrollBar();
  const int kept = bar->value();
  QTableView::scrollTo(index, hint);
  // A fixed cell is always in sight: only the rows scroll to it.
  if (index.column() < fixedCols_) {
    bar->setValue(kept);
    return;
  }
  // A cell behind the fixed columns is brought out beside them.
  if (const int left = visualRect(index).left(); left < frozenWidth()) bar->setValue(bar->value() - (frozenWidth() - left));
}

void DBGrid::SetFixedCols(int n) {
  fixedCols_ = std::max(0, n);
  setupFrozen();
  if (model_) Q_EMIT model_->dataChanged(model_->index(0, 0), model_->index(model_->rowCount() - 1, model_->columnCount() - 1));
}

int DBGrid::Col() const { return currentIndex().isValid() ? currentIndex().column() : -1; }

void DBGrid::SetCol(int col) {
  if (!model_ || col < 0 || col >= model_->columnCount()) return;
  Dataset* ds = DataSet();
  const int row = ds && ds->CurrentRow() >= 0 ? ds->CurrentRow() : std::max(0, currentIndex().row());
  if (row < model_->rowCount()) setCurrentIndex(model_->index(row, col));
}

int DBGrid::Row() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

Field* DBGrid::SelectedField() const { return ColumnField(Col()); }

void DBGrid::SetSelectedField(const QString& fieldName) {
  if (model_) SetCol(model_->ColumnOf(fieldName));
}

void DBGrid::SetEditing(bool on) {
  editing_ = on;
  if (!on && state() == EditingState) {
    // A row no longer being edited (posted or cancelled) takes no text afterwards.
    if (DataSet() && DataSet()->IsEditing()) CommitEditor();
    else discardEditor();
  }
  setEditTriggers(on ? (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked)
                     : QAbstractItemView::NoEditTriggers);
}

void DBGrid::SetPictureMask(const QString& field, const QString& mask) { masks_[field.toUpper()] = mask; }
void DBGrid::SetComboItems(const QString& field, const QStringList& items) { combos_[field.toUpper()] = items; }

void DBGrid::SetComboMap(const QString& field, const QList<QPair<QString, QString>>& textValues) {
  const QString key = field.toUpper();
  if (textValues.isEmpty()) comboMaps_.remove(key);
  else comboMaps_[key] = textValues;
  fixedComboFields_.removeAll(key);
  fixedComboEnglish_.remove(key);
}

void DBGrid::SetFixedComboMap(const QString& field, const QList<QPair<QString, QString>>& englishValues) {
  const QString key = field.toUpper();
  QList<QPair<QString, QString>> shown = englishValues;
  QStringList english;
  bool unknown = false;
  for (auto& [text, value] : shown) {
    english << text;
    const auto known = translated_.constFind(key + u'\n' + text);
    if (known != translated_.cend()) text = *known;
    else unknown = unknown || !text.isEmpty();
  }
  SetComboMap(field, shown);
  if (englishValues.isEmpty()) return;
  fixedComboFields_ << key;
  fixedComboEnglish_.insert(key, english);
  if (unknown) Q_EMIT TranslatableTextsAdded();
}

bool DBGrid::fixedComboItem(int i, QString& field, int& item) const {
  int at = i - int(columns_.size());
  if (at < 0) return false;
  for (const QString& f : fixedComboFields_) {
    const int n = int(fixedComboEnglish_.value(f).size());
    if (at < n) {
      field = f;
      item = at;
      return true;
    }
    at -= n;
  }
  return false;
}
void DBGrid::SetCheckBoxField(const QString& field, const QVariant& checked, const QVariant& unchecked) {
  checks_[field.toUpper()] = {checked, unchecked};
}
void DBGrid::SetTimeFormat(const QString& field, const QString& format) { timeFormats_[field.toUpper()] = format; }
void DBGrid::SetCellEditor(const QString& field, CellEditor editor) {
  if (editor.create) cellEditors_[field.toUpper()] = std::move(editor);
  else cellEditors_.remove(field.toUpper());
}
const DBGrid::CellEditor* DBGrid::CellEditorOf(const QString& field) const {
  const auto it = cellEditors_.constFind(field.toUpper());
  return it == cellEditors_.cend() ? nullptr : &*it;
}

void DBGrid::SetPopupMenu(QMenu* menu) { popup_ = menu; }

void DBGrid::contextMenuEvent(QContextMenuEvent* e) {
  if (popup_) {
    popup_->popup(e->globalPos());
    e->accept();
    return;
  }
  QTableView::contextMenuEvent(e);
}

namespace {
// The first or the last column shown, by the order on screen; -1 for none.
int ShownColumnAtEdge(const QTableView& v, bool last) {
  const QHeaderView* h = v.horizontalHeader();
  const int n = h->count();
  for (int i = 0; i < n; ++i)
    if (const int logical = h->logicalIndex(last ? n - 1 - i : i); !h->isSectionHidden(logical)) return logical;
  return -1;
}
int LastShownColumn(const QTableView& v) { return ShownColumnAtEdge(v, true); }
int FirstShownColumn(const QTableView& v) { return ShownColumnAtEdge(v, false); }

// The cursor on the last row asked to go on past it (Tab from its last cell, or Down). A grid that
// adds rows adds one to be typed (a new row nothing was typed into yet stays the row to type), the
// cursor going to `col` of it, or to its first cell that can be typed into. Otherwise the cursor
// stays where it is: it never wraps round to the first row, where the next thing typed would
// overwrite another row.
void GoOnPastLastRow(DBGrid& g, int col) {
  Dataset* ds = g.DataSet();
  GridModel* model = g.Model();
  if (!ds || !ds->Active() || !model || !g.AllowInsert || !g.Editing()) return;
  const bool untouched = ds->State() == DataSetState::Insert && !ds->Modified();
  if (!untouched && !Guarded([&] { ds->Append(); })) return;
  const int row = ds->CurrentRow();
  if (row < 0 || row >= model->rowCount()) return;
  if (col < 0) {
    for (int c = g.FixedCols(); c < model->columnCount() && col < 0; ++c)
      if (!g.isColumnHidden(c) && (model->flags(model->index(row, c)) & Qt::ItemIsEditable)) col = c;
    if (col < 0) col = std::max(g.FixedCols(), 0);
  }
  g.setCurrentIndex(model->index(row, std::clamp(col, 0, model->columnCount() - 1)));
}
}  // namespace

QWidget* DBGrid::openEditor() const {
  // The editor this grid made last, while the view still holds it at its cell (a rebuilt model or
  // a closed editor leaves none: there is nothing to write then).
  if (!editor_ || !editorAt_.isValid() || state() != EditingState) return nullptr;
  return indexWidget(editorAt_) == editor_ ? editor_.data() : nullptr;
}

namespace {
// What an editor holds now (its user property: a line edit's text, a box's choice); invalid for
// an editor without one.
QVariant EditorValue(const QWidget* editor) {
  // An editor made of several controls is typed into through its focus proxy.
  while (editor->focusProxy()) editor = editor->focusProxy();
  const QMetaProperty p = editor->metaObject()->userProperty();
  return p.isValid() ? p.read(editor) : QVariant();
}

// Whether an editor's text is left after a key its picture refused.
bool EditorMarked(const QWidget* editor) {
  while (editor->focusProxy()) editor = editor->focusProxy();
  const auto* le = qobject_cast<const QLineEdit*>(editor);
  return le && RefusedPicture(le);
}
}  // namespace

bool DBGrid::refusedAgain() const {
  QWidget* ed = openEditor();
  if (!ed || ed != refusedEditor_) return false;
  // Refused for a key its picture refused, and typed again since: the same text is now the clerk's.
  if (refusedMarked_ && !EditorMarked(ed)) return false;
  const QVariant now = EditorValue(ed);
  return now.isValid() && now == refusedValue_;
}

void DBGrid::noteRefused(QWidget* editor) {
  refusedEditor_ = editor;
  refusedValue_ = EditorValue(editor);
  refusedMarked_ = EditorMarked(editor);
}

bool DBGrid::writeEditor() {
  QPointer<QWidget> ed = openEditor();
  if (!ed || committing_) return true;
  QAbstractItemDelegate* delegate = itemDelegateForIndex(editorAt_);
  if (!delegate) return true;
  // A text refused already (its message shown) is neither written nor told again.
  if (refusedAgain()) {
    if (raiseRefusal_) Abort();
    refused_ = true;
    return false;
  }
  const QPersistentModelIndex at = editorAt_;
  committing_ = true;
  refused_ = false;
  closePending_ = false;
  // A message shown while the text is written takes the focus: the editor must not commit and
  // close itself on losing it.
  ed->removeEventFilter(delegate);
  const auto restore = qScopeGuard([&] {
    committing_ = false;
    if (ed) ed->installEventFilter(delegate);
  });
  try {
    delegate->setModelData(ed, model_, at);
  } catch (...) {
    // Before a post: the post tells why, once.
    if (ed) noteRefused(ed);
    throw;
  }
  if (refused_ && ed) noteRefused(ed);
  // A close asked for while the text was written (the editor's own Enter, during a message's
  // event loop) is done now, unless the text was refused.
  if (closePending_) {
    closePending_ = false;
    if (!refused_ && ed && ed == openEditor()) QTableView::closeEditor(ed, pendingHint_);
  }
  return !refused_;
}

void DBGrid::refocusEditor() {
  QWidget* ed = openEditor();
  if (!ed) return;
  if (currentIndex() != QModelIndex(editorAt_)) {
    const bool was = syncing_;
    syncing_ = true;
    selectionModel()->setCurrentIndex(editorAt_, QItemSelectionModel::ClearAndSelect);
    syncing_ = was;
  }
  QWidget* typing = ed->focusProxy() ? ed->focusProxy() : ed;
  typing->setFocus(Qt::OtherFocusReason);
  if (auto* le = qobject_cast<QLineEdit*>(typing)) le->selectAll();
}

bool DBGrid::CommitEditor() {
  QPointer<QWidget> ed = openEditor();
  if (!ed) return true;
  if (!writeEditor()) {
    refocusEditor();
    return false;
  }
  if (ed && ed == openEditor()) QTableView::closeEditor(ed, QAbstractItemDelegate::NoHint);
  return true;
}

void DBGrid::watchEditor(QWidget* editor) {
  // A choice made in a drop-down list is written at once, as a check-box cell's click is: the row
  // goes into edit and the navigator's save is there to press while the list is still open.
  // (Typed text is written when the cell is left or the row saved.)
  if (auto* combo = qobject_cast<QComboBox*>(editor))
    connect(combo, &QComboBox::activated, this, [this, ed = QPointer<QWidget>(editor)] {
      if (ed && ed == editor_ && editorAt_.isValid()) writeEditor();
    });
}

void DBGrid::discardEditor() {
  if (QWidget* ed = openEditor()) {
    refused_ = false;
    QTableView::closeEditor(ed, QAbstractItemDelegate::RevertModelCache);
  }
}

void DBGrid::commitData(QWidget* editor) {
  // Only the editor open at its cell writes (a late request from one already closed, or from one
  // released when the rows were rebuilt, has nothing to write).
  if (!editor || editor != openEditor()) return;
  writeEditor();
}

void DBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (!editor || editor != openEditor()) return;
  if (committing_) {
    // Its text is being written: the editor closes (or stays, refused) when that is done.
    closePending_ = true;
    pendingHint_ = hint;
    return;
  }
  if (refused_ && hint != QAbstractItemDelegate::RevertModelCache) {
    // The refused text stays in its editor to be mended; Esc drops it.
    refused_ = false;
    QMetaObject::invokeMethod(this, [this] { refocusEditor(); }, Qt::QueuedConnection);
    return;
  }
  refused_ = false;
  const QModelIndex at = editorAt_;
  if (model_ && at.isValid() && hint == QAbstractItemDelegate::EditNextItem && at.row() == model_->rowCount() - 1 &&
      at.column() == LastShownColumn(*this)) {
    // Tab from the last cell: a new row to type, or the cursor stays (the view would wrap round
    // to the first row).
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    GoOnPastLastRow(*this, -1);
    return;
  }
  if (at.isValid() && hint == QAbstractItemDelegate::EditPreviousItem && at.row() == 0 &&
      at.column() == FirstShownColumn(*this)) {
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    return;
  }
  QTableView::closeEditor(editor, hint);
}

void DBGrid::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
  // A change of the row being typed in (the row going into edit, another field of it set) never
  // reloads the open editor from its field: what is being typed stays as typed.
  if (QWidget* ed = openEditor(); ed && topLeft.isValid() && bottomRight.isValid()) {
    const QModelIndex at(editorAt_);
    if (at.row() >= topLeft.row() && at.row() <= bottomRight.row() && at.column() >= topLeft.column() &&
        at.column() <= bottomRight.column()) {
      viewport()->update();
      return;
    }
  }
  QTableView::dataChanged(topLeft, bottomRight, roles);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (!syncing_ && previous.isValid() && current != previous) {
    // Leaving a cell writes its editor first; a refused text keeps the cursor in its cell.
    if (QWidget* ed = openEditor(); ed && QModelIndex(editorAt_) == previous && !writeEditor()) {
      QMetaObject::invokeMethod(this, [this] { refocusEditor(); }, Qt::QueuedConnection);
      return;
    }
  }
  QTableView::currentChanged(current, previous);
  if (current.isValid()) lastCol_ = current.column();
  if (previous.column() != current.column()) Q_EMIT ColExit();
  if (!syncing_ && model_ && current.isValid()) {
    Dataset* ds = DataSet();
    if (ds && ds->Active() && ds->CurrentRow() != current.row()) {
      // A row left while being edited is posted (or, new and untouched, dropped); the grid stays
      // open for typing on the row moved to, which goes into edit as soon as a cell changes.
      const bool keepEditing = editing_ && ds->IsEditing();
      const auto stayEditing = qScopeGuard([this, ds, keepEditing] {
        if (keepEditing && !editing_ && ds->Active() && !ds->IsEditing()) SetEditing(true);
      });
      // A new row left before anything was typed into it goes: leaving it asks for nothing.
      if (ds->State() == DataSetState::Insert && !ds->Modified()) {
        const int target = current.row() > ds->CurrentRow() ? current.row() - 1 : current.row();
        const int col = current.column();
        syncing_ = true;
        const bool cancelled = Guarded([&] { ds->Cancel(); });
        syncing_ = false;
        if (cancelled) {
          if (target >= 0 && target < model_->rowCount()) moveToCell(target, col);
          if (previous.column() != current.column()) Q_EMIT ColEnter();
          return;
        }
      }
      syncing_ = true;
      const bool ok = Guarded([&] { model_->SetCurrentRow(current.row()); });
      syncing_ = false;
      if (!ok && ds->CurrentRow() >= 0) {
        // The pending row could not be posted: the cursor stays on it.
        syncing_ = true;
        setCurrentIndex(model_->index(ds->CurrentRow(), std::max(0, previous.column())));
        syncing_ = false;
      } else if (ok && ds->CurrentRow() >= 0 && ds->CurrentRow() < model_->rowCount() &&
                 (!currentIndex().isValid() || currentIndex().row() != ds->CurrentRow())) {
        // Posting the row left behind rebuilt or reordered the rows (an ordered table): the
        // cursor goes to the row moved to, where it stands now.
        syncing_ = true;
        setCurrentIndex(model_->index(ds->CurrentRow(), current.column()));
        syncing_ = false;
      }
    }
  }
  if (previous.column() != current.column()) Q_EMIT ColEnter();
}

void DBGrid::mousePressEvent(QMouseEvent* e) {
  const QModelIndex at = indexAt(e->position().toPoint());
  pressRow_ = pressCol_ = -1;
  rebuiltInPress_ = false;
  pressing_ = true;
  const auto pressed = qScopeGuard([this] { pressing_ = false; });
  QTableView::mousePressEvent(e);
  if (e->button() == Qt::LeftButton && at.isValid()) {
    pressRow_ = at.row();
    pressCol_ = at.column();
  }
}

void DBGrid::mouseReleaseEvent(QMouseEvent* e) {
  const int row = std::exchange(pressRow_, -1), col = std::exchange(pressCol_, -1);
  const bool rebuilt = std::exchange(rebuiltInPress_, false);
  QTableView::mouseReleaseEvent(e);
  // Pressing on another row posted the row left and the rows were made anew: the view forgot the
  // cell pressed and took the click for none. A check box clicked there is ticked all the same.
  if (!rebuilt || e->button() != Qt::LeftButton || !model_) return;
  const QModelIndex at = indexAt(e->position().toPoint());
  if (!at.isValid() || at.row() != row || at.column() != col || at != currentIndex()) return;
  Field* f = ColumnField(at.column());
  if (!f || !IsCheckBoxField(f->FieldName()) || !(model_->flags(at) & Qt::ItemIsUserCheckable)) return;
  const bool on = at.data(Qt::CheckStateRole).toInt() == Qt::Checked;
  Guarded([&] { model_->setData(at, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole); });
}

void DBGrid::moveToCell(int row, int col) {
  if (!model_ || row < 0 || row >= model_->rowCount()) return;
  setCurrentIndex(model_->index(row, std::clamp(col, 0, model_->columnCount() - 1)));
}

void DBGrid::keyPressEvent(QKeyEvent* e) {
  Dataset* ds = DataSet();
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  // Ctrl+Delete on the grid itself deletes the row: an editor left open on it is dropped first.
  if (ds && ds->Active() && state() == EditingState && e->key() == Qt::Key_Delete && mods == Qt::ControlModifier &&
      AllowDelete && editing_) {
    if (QWidget* open = openEditor()) closeEditor(open, QAbstractItemDelegate::RevertModelCache);
  }
  if (ds && ds->Active() && state() != EditingState) {
    // Insert adds a row at the end, where it is typed (it takes its place in the order when it
    // is posted).
    if (e->key() == Qt::Key_Insert && mods == Qt::NoModifier && AllowInsert && editing_) {
      // A new row nothing was typed into yet stays the row to type.
      const bool untouched = ds->State() == DataSetState::Insert && !ds->Modified();
      if (untouched || Guarded([&] { ds->Append(); })) SetCol(fixedCols_);
      return;
    }
    if (e->key() == Qt::Key_Delete && mods == Qt::ControlModifier && AllowDelete && editing_) {
      if (ds->IsEmpty()) return;
      Guarded([&] {
        if (ds->HasRightsProvider() && (ds->RightsMask() & 4) == 0)
          throw ERightsError(QStringLiteral("You have no rights to delete record !"));
        if (ConfirmDelete && MessageDlg(TMsgKind::Confirmation, QStringLiteral("Delete Record ?"),
                                     QMessageBox::No | QMessageBox::Ok, QMessageBox::No) != QMessageBox::Ok)
          Abort();
        ds->Delete();
      });
      return;
    }
    if (e->key() == Qt::Key_Escape && ds->IsEditing()) {
      Guarded([&] { ds->Cancel(); });
      return;
    }
  }
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && EnterMovesCells && mods == Qt::NoModifier) {
    // A refused text stays in its cell.
    if (state() == EditingState && !CommitEditor()) return;
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && model_) {
      // Enter goes to the next cell that can be typed into: on along the row, then to the first
      // such cell of the next row (a column of marks is typed top to bottom). A grid without an
      // editable column moves cell by cell.
      const int cols = model_->columnCount();
      auto editable = [&](int row, int col) {
        return col >= fixedCols_ && (model_->flags(model_->index(row, col)) & Qt::ItemIsEditable);
      };
      int firstEditable = -1;
      for (int c = 0; c < cols && firstEditable < 0; ++c)
        if (editable(cur.row(), c)) firstEditable = c;
      if (firstEditable < 0) {
        if (cur.column() + 1 < cols) moveToCell(cur.row(), cur.column() + 1);
        else moveToCell(cur.row() + 1, fixedCols_);
        return;
      }
      for (int c = cur.column() + 1; c < cols; ++c)
        if (editable(cur.row(), c)) return moveToCell(cur.row(), c);
      moveToCell(cur.row() + 1, firstEditable);
    }
    return;
  }
  if (const QModelIndex cur = currentIndex(); model_ && cur.isValid()) {
    const bool lastRow = cur.row() == model_->rowCount() - 1;
    const bool down = e->key() == Qt::Key_Down && mods == Qt::NoModifier && lastRow;
    const bool tab = e->key() == Qt::Key_Tab && mods == Qt::NoModifier && lastRow && cur.column() == LastShownColumn(*this);
    if (down || tab) {
      // What is typed in the open cell is written first; a refused text stays in its cell.
      if (state() == EditingState && !CommitEditor()) return;
      GoOnPastLastRow(*this, down ? cur.column() : -1);
      return;
    }
    if (e->key() == Qt::Key_Backtab && cur.row() == 0 && cur.column() == FirstShownColumn(*this)) return;
  }
  // A character typed into a cell opens its editor with it, also while the editor of a click on
  // the cell is still to come (the view would drop the key then).
  if (editing_ && state() != EditingState && model_ && !e->text().isEmpty() && e->text().at(0).isPrint() &&
      !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    const QModelIndex cur = currentIndex();
    const Qt::ItemFlags f = cur.isValid() ? model_->flags(cur) : Qt::ItemFlags();
    if ((f & Qt::ItemIsEditable) && !(f & Qt::ItemIsUserCheckable) && edit(cur, DoubleClicked, nullptr)) {
      if (QWidget* ed = openEditor()) {
        while (ed->focusProxy()) ed = ed->focusProxy();
        QCoreApplication::sendEvent(ed, e);
        return;
      }
    }
  }
  QTableView::keyPressEvent(e);
}

int DBGrid::TranslatableCount() const {
  int n = int(columns_.size());
  for (const QString& f : fixedComboFields_) n += int(fixedComboEnglish_.value(f).size());
  return n;
}

QString DBGrid::TranslatableKey(int i) const {
  QString field;
  int item = 0;
  if (fixedComboItem(i, field, item)) return fixedComboEnglish_.value(field).value(item);
  return columns_.value(i).title;
}

QString DBGrid::TranslatableText(int i) const {
  QString field;
  int item = 0;
  if (fixedComboItem(i, field, item)) return comboMaps_.value(field).value(item).first;
  if (i < 0 || i >= columns_.size()) return {};
  return columns_[i].shown.isEmpty() ? columns_[i].title : columns_[i].shown;
}

void DBGrid::SetTranslatedText(int i, const QString& text) {
  QString field;
  int item = 0;
  if (fixedComboItem(i, field, item)) {
    auto map = comboMaps_.find(field);
    if (map != comboMaps_.end() && item < map->size()) (*map)[item].first = text;
    translated_.insert(field + u'\n' + fixedComboEnglish_.value(field).value(item), text);
    viewport()->update();
    return;
  }
  if (i < 0 || i >= columns_.size()) return;
  translated_.insert(columns_[i].field.toUpper() + u'\t' + columns_[i].title, text);
  columns_[i].shown = text;
  if (model_) model_->headerDataChanged(Qt::Horizontal, i, i);
  fitTitle(i);
}

void DBGrid::fitTitle(int col) {
  if (!model_ || col < 0 || col >= model_->columnCount()) return;
  QHeaderView* h = horizontalHeader();
  if (h->isSectionHidden(col)) return;
  const QString text = model_->headerData(col, Qt::Horizontal).toString();
  if (text.isEmpty()) return;
  const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 4;
  const int need = h->fontMetrics().horizontalAdvance(text) + margin;
  if (h->sectionSize(col) < need) h->resizeSection(col, need);
}

void DBGrid::SaveLayout(qv::settings::SettingsStore& store, const QString& section) const {
  const QList<Column> shown = headerColumns();
  store.EraseSection(section);
  store.WriteInteger(section, QStringLiteral("Columns"), int(shown.size()));
  QStringList lines;
  for (const Column& c : shown) lines << ColumnLine(c);
  for (int i = 0; i < lines.size(); ++i) store.WriteString(section, QStringLiteral("Column%1").arg(i + 1), lines[i]);
}

bool DBGrid::LoadLayout(const qv::settings::SettingsStore& store, const QString& section) {
  if (!store.ValueExists(section, QStringLiteral("Columns"))) return false;
  const int n = store.ReadInteger(section, QStringLiteral("Columns"), 0);
  // Order, widths and titles come from the store; whether a column of the window's own design may
  // be edited stays as the window set it: that follows the rights of this login, not of the one
  // that saved the layout.
  QHash<QString, bool> readOnly;
  if (explicitColumns_)
    for (const Column& c : columns_) readOnly.insert(c.field.toUpper(), c.readOnly);
  QList<Column> columns;
  for (int i = 1; i <= n; ++i) {
    Column c = ColumnFromLine(store.ReadString(section, QStringLiteral("Column%1").arg(i)));
    if (const auto it = readOnly.constFind(c.field.toUpper()); it != readOnly.cend()) c.readOnly = *it;
    columns << c;
  }
  SetColumns(columns);
  return true;
}

void DBGrid::SetLayoutStorage(bool useRegistry, const QString& section) {
  storageSet_ = true;
  storageRegistry_ = useRegistry;
  storageSection_ = section;
}

void DBGrid::SaveLayoutToStorage() const {
  if (!storageSet_ || storageSection_.isEmpty()) return;
  if (storageRegistry_) {
    qv::settings::RegistryKey reg;
    SaveLayout(reg, storageSection_);
  } else {
    qv::settings::IniFile ini;
    SaveLayout(ini, storageSection_);
  }
}

}  // namespace qv::widgets
