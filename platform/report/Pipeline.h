#pragma once
// The cursor through which the report engine reads data. The engine sees data only through this
// interface: it calls reset(), then next() until it returns false, reading value(column) for the
// row just reached. Adapters serve in-memory row tables, Qt item models (QSqlQueryModel among
// them) and any cursor given as callables (a QSqlQuery, a dataset).
#include <QAbstractItemModel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace qv::report {

class ReportPipeline {
 public:
  explicit ReportPipeline(QString name = {}) : name_(std::move(name)) {}
  virtual ~ReportPipeline() = default;
  ReportPipeline(const ReportPipeline&) = delete;
  ReportPipeline& operator=(const ReportPipeline&) = delete;

  QString name() const { return name_; }
  void setName(const QString& n) { name_ = n; }

  // The column names, in column order (matched without regard to case).
  virtual QStringList fieldNames() const = 0;
  // Positions the cursor before the first row.
  virtual void reset() = 0;
  // Moves to the next row (the first after reset); false when there is none.
  virtual bool next() = 0;
  // A value of the current row.
  virtual QVariant value(int column) const = 0;

  // Column index of a name, or -1.
  int fieldIndex(const QString& field) const;

  // Why the last next() found no row when it was not the end of the data (a part of the rows
  // that could not be read): the report stops with this message. Empty at a plain end.
  virtual QString failure() const { return {}; }
  // The format a number column prints in when an item gives none ("#,##0.00" for money); empty:
  // the general form.
  virtual QString numberFormat(int column) const {
    Q_UNUSED(column)
    return {};
  }

  // A pipeline whose rows are replaced while the report walks its master (a work table filled a
  // part at a time) counts each refill; a sub-report linked to it by key reads it again then.
  quint64 refills() const { return refills_; }
  void markRefilled() { ++refills_; }

  // Called by the engine each time it moves this pipeline onto a row (before reading it). A
  // report window uses it to re-open a detail query for the master row.
  std::function<void(ReportPipeline&)> onTraversal;
  // Asked by the engine for each row the pipeline reaches, before the row is read or traversed:
  // false leaves the row out of the report, as if the pipeline did not hold it (a host keeps
  // out the rows its user may not read). None: every row prints.
  std::function<bool(const ReportPipeline&)> rowFilter;

 private:
  QString name_;
  quint64 refills_ = 0;
};

// An in-memory table of QVariant rows, read in its current order.
class MemoryPipeline : public ReportPipeline {
 public:
  MemoryPipeline(QString name, QStringList fields, QVector<QVector<QVariant>> rows = {})
      : ReportPipeline(std::move(name)), fields_(std::move(fields)), rows_(std::move(rows)) {}
  QStringList fieldNames() const override { return fields_; }
  void reset() override { pos_ = -1; }
  bool next() override { return ++pos_ < rows_.size(); }
  QVariant value(int c) const override {
    return (pos_ >= 0 && pos_ < rows_.size() && c >= 0 && c < rows_[pos_].size()) ? rows_[pos_][c] : QVariant();
  }

  void appendRow(QVector<QVariant> row) { rows_.append(std::move(row)); }
  void clear() { rows_.clear(); pos_ = -1; }
  QVector<QVector<QVariant>>& rows() { return rows_; }
  const QVector<QVector<QVariant>>& rows() const { return rows_; }
  int rowCount() const { return int(rows_.size()); }

 private:
  QStringList fields_;
  QVector<QVector<QVariant>> rows_;
  int pos_ = -1;
};

// Rows of a Qt item model (a QSqlQueryModel, a grid's model): columns are named by the model's
// horizontal header (DisplayRole), values are read with EditRole.
class ModelPipeline : public ReportPipeline {
 public:
  ModelPipeline(QString name, QAbstractItemModel* model);
  QStringList fieldNames() const override;
  void reset() override { row_ = -1; }
  bool next() override;
  QVariant value(int c) const override;

 private:
  QPointer<QAbstractItemModel> model_;
  int row_ = -1;
};

// A cursor given as callables: the adapter for a QSqlQuery or a dataset without making this
// library depend on them. For a forward-only QSqlQuery: fields from its record(), reset =
// re-exec (or seek(-1)), next = query.next(), value = query.value(c).
class CallbackPipeline : public ReportPipeline {
 public:
  struct Callbacks {
    std::function<QStringList()> fields;
    std::function<void()> reset;
    std::function<bool()> next;
    std::function<QVariant(int)> value;
  };
  CallbackPipeline(QString name, Callbacks cb) : ReportPipeline(std::move(name)), cb_(std::move(cb)) {}
  QStringList fieldNames() const override { return cb_.fields ? cb_.fields() : QStringList{}; }
  void reset() override { if (cb_.reset) cb_.reset(); }
  bool next() override { return cb_.next && cb_.next(); }
  QVariant value(int c) const override { return cb_.value ? cb_.value(c) : QVariant(); }

 private:
  Callbacks cb_;
};

}  // namespace qv::report
