/*
 * Subscribes to the signals of a dataset and passes them on twice, first to the plain handler when
 * one is set and then as a signal of its own. Setting another dataset drops the old connections
 * before new ones are made. Enabled is read when a signal arrives, so switching it needs no
 * reconnecting, and what came while it was off is not replayed.
 */
#include "DataSource.h"

#include "platform/data/Dataset.h"

DataSource::DataSource(QObject* parent) : QObject(parent) {}
DataSource::DataSource(Dataset* dataset, QObject* parent) : QObject(parent) { SetDataSet(dataset); }
DataSource::~DataSource() { Detach(); }

void DataSource::SetDataSet(Dataset* dataset) {
  if (dataset_ == dataset) return;
  Detach();
  dataset_ = dataset;
  Attach();
}

void DataSource::Detach() {
  for (const auto& c : links_) QObject::disconnect(c);
  links_.clear();
}

void DataSource::Attach() {
  if (!dataset_) return;
  links_ << connect(dataset_, &Dataset::StateChanged, this, [this] {
    if (!Enabled) return;
    if (OnStateChange) OnStateChange(*this);
    Q_EMIT StateChanged();
  });
  auto data = [this](Field* f) {
    if (!Enabled) return;
    if (OnDataChange) OnDataChange(*this, f);
    Q_EMIT DataChanged(f);
  };
  links_ << connect(dataset_, &Dataset::RecordChanged, this, data);
  links_ << connect(dataset_, &Dataset::Scrolled, this, [data] { data(nullptr); });
  links_ << connect(dataset_, &Dataset::DataSetChanged, this, [data] { data(nullptr); });
  links_ << connect(dataset_, &Dataset::UpdateDataRequested, this, [this] {
    if (!Enabled) return;
    if (OnUpdateData) OnUpdateData(*this);
    Q_EMIT UpdateData();
  });
}
