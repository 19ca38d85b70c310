/*
 * Presents a dataset to Qt views as a flat table without holding any cell values. It caches just a
 * row count and a list of field numbers, and data reads each cell from the dataset on demand.
 * Dataset signals drive it: changed rows or a changed row count rebuild that cache inside a model
 * reset, while a changed record repaints its row. Edits travel the other way, from setData to the
 * dataset's current row, its edit state and then the field. Once a view is attached, Rebuild has
 * to run between beginResetModel and endResetModel.
 */
#include "DatasetModel.h"

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent) : QAbstractTableModel(parent), dataset_(dataset) {
  Rebuild();
  // A reset makes views lose their current index, so the row is announced after endResetModel for
  // them to select it again.
  connect(dataset, &Dataset::DataSetChanged, this, [this] {
    beginResetModel();
    Rebuild();
    endResetModel();
    Q_EMIT CurrentRowChanged(dataset_->CurrentRow());
  });
  connect(dataset, &Dataset::StateChanged, this, [this] {
    // A row being inserted counts as an extra one: 10 visible rows become 11 and the model resets.
    // Going from browse to edit keeps 10, so an open cell editor survives.
    if (dataset_->VisibleRowCount() != rows_ || columns_.isEmpty() != (dataset_->FieldCount() == 0)) {
      beginResetModel();
      Rebuild();
      endResetModel();
    }
  });
  connect(dataset, &Dataset::RecordChanged, this, [this](Field* f) {
    const int row = dataset_->CurrentRow();
    if (row < 0 || row >= rows_) return;
    if (f) {
      const int col = columns_.indexOf(f->Index());
      // Calculated and lookup columns may follow any field: repaint the row.
      Q_UNUSED(col);
    }
    Q_EMIT dataChanged(index(row, 0), index(row, qMax(0, static_cast<int>(columns_.size()) - 1)));
  });
  connect(dataset, &Dataset::Scrolled, this, [this] { Q_EMIT CurrentRowChanged(dataset_->CurrentRow()); });
}

void DatasetModel::Rebuild() {
  columns_.clear();
  rows_ = dataset_ && dataset_->Active() ? dataset_->VisibleRowCount() : 0;
  if (!dataset_) return;
  if (wanted_.isEmpty()) {
    for (int i = 0; i < dataset_->FieldCount(); ++i)
      if (dataset_->Fields(i).Visible) columns_ << i;
  } else {
    // Names that match no field are skipped but stay in wanted_, so a later rebuild can pick them
    // up. Visible is not consulted for fields chosen by name.
    for (const QString& n : wanted_)
      if (Field* f = dataset_->FindField(n)) columns_ << f->Index();
  }
}

void DatasetModel::SetColumns(const QStringList& fieldNames) {
  // The same columns again (a window setting up its grid each time it is entered) change nothing:
  // an editor open in a cell stays.
  if (fieldNames == wanted_ && dataset_) {
    // Equal names are not enough, since recreated fields may have other numbers; the resolved
    // numbers must match too.
    QList<int> same;
    for (const QString& n : wanted_)
      if (Field* f = dataset_->FindField(n)) same << f->Index();
    if (!wanted_.isEmpty() && same == columns_) return;
  }
  beginResetModel();
  wanted_ = fieldNames;
  Rebuild();
  endResetModel();
}

Field* DatasetModel::ColumnField(int column) const {
  if (!dataset_ || column < 0 || column >= columns_.size()) return nullptr;
  return &dataset_->Fields(columns_[column]);
}

int DatasetModel::ColumnOf(const QString& fieldName) const {
  for (int c = 0; c < columns_.size(); ++c)
    if (ColumnField(c)->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return c;
  return -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(columns_.size()); }

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
  if (!dataset_ || !index.isValid() || index.row() >= rows_ || index.column() >= columns_.size()) return {};
  const int field = columns_[index.column()];
  switch (role) {
    case Qt::DisplayRole:
      return dataset_->RowDisplayText(index.row(), field);
    case Qt::EditRole: {
      const Field& f = dataset_->Fields(field);
      if (f.DataType() == FieldType::Boolean) return dataset_->RowValue(index.row(), field);
      return dataset_->RowDisplayText(index.row(), field);
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(dataset_->Fields(field).Alignment | Qt::AlignVCenter);
    default:
      return {};
  }
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!dataset_ || role != Qt::EditRole || !index.isValid() || ReadOnly) return false;
  Field* f = ColumnField(index.column());
  if (!f || f->ReadOnly || !f->IsDataField()) return false;
  // Move before editing: the move posts any edit pending on the old row, and Edit then acts on the
  // row the cell belongs to.
  if (dataset_->CurrentRow() != index.row()) SetCurrentRow(index.row());
  if (!dataset_->IsEditing()) dataset_->Edit();  // rights and events apply
  if (value.metaType().id() == QMetaType::QString) f->SetText(value.toString());
  else f->SetValue(value);
  Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
  return true;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
    if (Field* f = ColumnField(section)) return f->DisplayLabel();
  }
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags fl = QAbstractTableModel::flags(index);
  Field* f = ColumnField(index.column());
  if (f && !ReadOnly && !f->ReadOnly && f->IsDataField() && dataset_ && !dataset_->ReadOnly()) fl |= Qt::ItemIsEditable;
  return fl;
}

void DatasetModel::SetCurrentRow(int row) {
  // Stopping on an unchanged row ends the loop of Scrolled, view selection and back here. Rows
  // count from 0 and record numbers from 1, so row 4 is record 5.
  if (!dataset_ || !dataset_->Active() || row == dataset_->CurrentRow()) return;
  dataset_->SetRecNo(row + 1);
}
