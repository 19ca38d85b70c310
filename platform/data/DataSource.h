#pragma once
// A data source: the link between a dataset and what shows it (forms, data-aware controls).
// Several data sources may listen to one dataset; each relays the dataset's state changes, data
// changes and the update-data request (the moment before a post when controls write back their
// pending text) to its own handlers.
#include <QObject>
#include <QPointer>
#include <functional>

class Dataset;
class Field;

class DataSource : public QObject {
  Q_OBJECT
 public:
  explicit DataSource(QObject* parent = nullptr);
  explicit DataSource(Dataset* dataset, QObject* parent = nullptr);
  ~DataSource() override;

  Dataset* DataSet() const { return dataset_; }
  void SetDataSet(Dataset* dataset);
  bool Enabled = true;
  bool AutoEdit = true;
  int Tag = 0;

  std::function<void(DataSource&)> OnStateChange;
  // Field is null when the whole row (or dataset) changed.
  std::function<void(DataSource&, Field*)> OnDataChange;
  std::function<void(DataSource&)> OnUpdateData;

 Q_SIGNALS:
  void StateChanged();
  void DataChanged(Field* field);
  void UpdateData();

 private:
  void Attach();
  void Detach();
  QPointer<Dataset> dataset_;
  QList<QMetaObject::Connection> links_;
};
