/*
 * Finds a pipeline's columns by name without regard to case, and walks a Qt item model as a cursor
 * whose row_ waits at -1 until next() steps it onto a row for value().
 */
#include "platform/report/Pipeline.h"

namespace qv::report {

int ReportPipeline::fieldIndex(const QString& field) const {
  const QStringList f = fieldNames();
  for (int i = 0; i < f.size(); ++i)
    if (f[i].compare(field, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

ModelPipeline::ModelPipeline(QString name, QAbstractItemModel* model)
    : ReportPipeline(std::move(name)), model_(model) {}

QStringList ModelPipeline::fieldNames() const {
  QStringList l;
  if (!model_) return l;
  for (int c = 0; c < model_->columnCount(); ++c) l << model_->headerData(c, Qt::Horizontal).toString();
  return l;
}

bool ModelPipeline::next() {
  if (!model_) return false;
  // Stepping first turns the -1 left by reset() into row 0, so the checks below test the row about
  // to be read.
  ++row_;
  // Models that fetch in chunks (QSqlQueryModel) report more rows once asked.
  while (row_ >= model_->rowCount() && model_->canFetchMore(QModelIndex())) model_->fetchMore(QModelIndex());
  return row_ < model_->rowCount();
}

QVariant ModelPipeline::value(int c) const {
  if (!model_ || row_ < 0) return {};
  return model_->data(model_->index(row_, c), Qt::EditRole);
}

}  // namespace qv::report
