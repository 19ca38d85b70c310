#pragma once
// The report engine's host adapter over the dataset layer: a report pipeline over a dataset (an
// SQL query, a table or an in-memory work table). It reads the dataset's visible rows (after its
// order, range, filter and master link) by position, so the report never moves the dataset's
// current row and fires none of its scroll events. It sits beside the dataset layer so that the
// engine knows only its pipeline interface. Header only: the library that uses it links both
// the dataset layer and the report engine.
#include <QPointer>

#include "platform/data/Dataset.h"
#include "platform/data/Money.h"
#include "platform/report/Pipeline.h"

namespace qv::report {

class DatasetPipeline : public ReportPipeline {
 public:
  DatasetPipeline(QString name, Dataset* dataset) : ReportPipeline(std::move(name)), dataset_(dataset) {}
  Dataset* dataset() const { return dataset_; }
  void setDataset(Dataset* dataset) {
    dataset_ = dataset;
    row_ = -1;
  }

  QStringList fieldNames() const override { return dataset_ ? dataset_->FieldNames() : QStringList{}; }
  void reset() override { row_ = -1; }
  bool next() override {
    if (!dataset_ || !dataset_->Active()) return false;
    if (row_ + 1 >= dataset_->RecordCount()) {
      row_ = dataset_->RecordCount();
      return false;
    }
    ++row_;
    return true;
  }
  QString numberFormat(int column) const override {
    if (!dataset_ || column < 0 || column >= dataset_->FieldCount()) return {};
    return NumberFormat(dataset_->Fields(column));
  }
  QVariant value(int column) const override {
    if (!dataset_ || !dataset_->Active() || row_ < 0 || row_ >= dataset_->RecordCount()) return {};
    if (column < 0 || column >= dataset_->FieldCount()) return {};
    return dataset_->RowValue(row_, column);
  }

 private:
  QPointer<Dataset> dataset_;
  int row_ = -1;
};

}  // namespace qv::report
