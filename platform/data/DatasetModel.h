#pragma once
// The Qt model over a dataset that every grid uses: one column per visible field (or the
// columns chosen), one row per visible row plus the row being inserted. Editing a cell puts the
// dataset into edit on that row (through Edit, so rights and events apply) and sets the field's
// text; the current row follows the view's selection through SetCurrentRow.
#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

#include "platform/data/Dataset.h"

class DatasetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);
  Dataset* DataSet() const { return dataset_; }
  // The fields shown, in order (";" list); empty = every visible field.
  void SetColumns(const QStringList& fieldNames);
  Field* ColumnField(int column) const;
  int ColumnOf(const QString& fieldName) const;
  // Moves the dataset to a row (posting a pending edit, as scrolling does).
  void SetCurrentRow(int row);
  bool ReadOnly = false;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 Q_SIGNALS:
  // The dataset's current row changed (for the view's selection).
  void CurrentRowChanged(int row);

 private:
  void Rebuild();
  QPointer<Dataset> dataset_;
  QStringList wanted_;
  QList<int> columns_;  // field indexes
  int rows_ = 0;
};
