#pragma once
// The dataset: an ordered set of rows with a current row, the states browse, edit and insert,
// and the events the modules' data logic hangs on, in the order the modules rely on:
//
//   Open      BeforeOpen, (rows read, calculated fields), AfterOpen, AfterScroll
//   Close     BeforeClose, AfterClose
//   Scroll    (a pending edit is posted) BeforeScroll, (move), AfterScroll
//   Insert    (pending edit posted) BeforeInsert, BeforeScroll, state insert, master link
//             values, OnNewRecord, AfterInsert, AfterScroll          (Append alike)
//   Edit      BeforeEdit, state edit, AfterEdit
//   SetValue  OnValidate (may throw), value stored, OnChange, calculated fields
//   Post      update-data, BeforePost, required-field check, write, state browse, AfterPost
//   Cancel    BeforeCancel, state browse, AfterCancel
//   Delete    BeforeDelete, BeforeScroll, delete, state browse, AfterDelete, AfterScroll
//
// Rows are held in memory; the SQL-backed kinds (SqlTable, SqlQuery) read them from the
// database and write changes back with bound parameters. Ordering (index fields or named
// indexes), ranges, filters (an expression or OnFilterRecord) and master/detail links are applied
// to the rows in memory. The in-memory kinds (MemDataset, TIBClientDataSet) hold rows only.
//
// Per-form rights are enforced here: with a rights provider set, Insert needs bit 0, Edit bit 1,
// Delete bit 2 and CheckPrintRight bit 3; a provider that fails counts as no rights.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/data/Field.h"

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields, Filter };

enum LocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using LocateOptions = int;

class Dataset : public QObject {
  Q_OBJECT
 public:
  using Event = std::function<void(Dataset&)>;
  using FilterEvent = std::function<bool(Dataset&)>;

  struct Record {
    std::vector<QVariant> values;
  };
  using Bookmark = const Record*;

  explicit Dataset(QObject* parent = nullptr);
  ~Dataset() override;

  QString Name;
  int Tag = 0;

  // ---- Fields. Persistent fields are defined before opening; a dataset opened without them
  // gets one data field per column of its source.
  Field& AddField(const QString& name, FieldType type, int size = 0, bool required = false);
  Field& AddCalcField(const QString& name, FieldType type, int size = 0);
  Field& AddLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                        Dataset* lookupDataSet, const QString& lookupKeyFields, const QString& lookupResultField);
  void ClearFields();
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  Field& Fields(int i) const { return *fields_.at(i); }
  Field* FindField(const QString& name) const;
  Field& FieldByName(const QString& name) const;  // EDatasetError when missing
  QVariant FieldValue(const QString& name) const { return FieldByName(name).Value(); }
  // Values of several ";"-separated fields: one value, or a list for several.
  QVariant FieldValues(const QString& names) const;
  QStringList FieldNames() const;

  // ---- Opening.
  void Open();
  void Close();
  bool Active() const { return state_ != DataSetState::Inactive; }
  // Grows whenever the fields are made anew (a query's fields at every open).
  quint64 FieldsVersion() const { return fieldsVersion_; }
  void SetActive(bool active) { active ? Open() : Close(); }
  // Reads the rows again, keeping the current row when it still exists.
  void Refresh();
  DataSetState State() const { return state_; }
  bool IsEditing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool ReadOnly() const { return readOnly_; }

  // ---- Navigation over the visible rows (after order, range, filter, master link).
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool IsEmpty() const { return view_.empty() && state_ != DataSetState::Insert; }
  int RecordCount() const { return static_cast<int>(view_.size()); }
  int RecNo() const;  // 1-based; 0 when there is no row
  void SetRecNo(int recNo);
  Bookmark GetBookmark() const;
  bool BookmarkValid(Bookmark b) const;
  void GotoBookmark(Bookmark b);

  // ---- Editing.
  void Insert();
  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  // Posts a pending edit (scrolling and closing do this first).
  void CheckBrowseMode();
  // Asks the controls to write back pending text (the update-data event).
  void UpdateRecord();
  bool Modified() const { return modified_; }
  // Adds a whole row in one call (no events; the add right is checked): used to fill work
  // tables fast.
  void AppendRecord(const QVariantList& values);

  // ---- Bulk writing: while on, a posted new row is written (SQL kinds) but not kept in the
  // dataset, so filling a large table does not hold every row in memory.
  void SetBulkWrite(bool on) { bulkWrite_ = on; }
  bool BulkWrite() const { return bulkWrite_; }

  // ---- Searching. Locate finds by binary search when the active index's leading fields are
  // the key fields.
  bool Locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options = 0);
  QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

  // ---- Order. IndexFieldNames ("Class;SeqNo") orders by fields; named indexes may be defined
  // and switched between (in-memory tables). Field names may carry " DESC".
  void SetIndexFieldNames(const QString& names);
  QString IndexFieldNames() const { return indexFieldNames_; }
  void AddIndex(const QString& name, const QString& fields, bool descending = false, bool caseInsensitive = false);
  void SetIndexName(const QString& name);
  QString IndexName() const { return indexName_; }
  // Finds the row whose index fields equal the values (exact), and moves there.
  bool FindKey(const QVariantList& values);
  // Moves to the first row at or after the values in index order.
  void FindNearest(const QVariantList& values);

  // ---- Ranges over the leading index fields (inclusive).
  void SetRange(const QVariantList& startValues, const QVariantList& endValues);
  void CancelRange();
  bool HasRange() const { return range_.has_value(); }

  // ---- Filters: an expression ("Class='5A' AND GYear=0": fields, literals, = <> < > <= >=,
  // AND OR NOT, parentheses, IS NULL, LIKE with %) and/or OnFilterRecord; applied while
  // Filtered is on.
  void SetFilter(const QString& expression);
  QString Filter() const { return filterText_; }
  void SetFiltered(bool on);
  bool Filtered() const { return filtered_; }
  FilterEvent OnFilterRecord;

  // ---- Master/detail: rows whose DetailFields equal the master's MasterFields (";" lists;
  // DetailFields empty = the same names, or the leading index fields). The detail follows the
  // master's current row; a new detail row takes the master's values.
  void SetMasterSource(Dataset* master, const QString& masterFields, const QString& detailFields = {});
  Dataset* MasterSource() const { return master_; }
  QString MasterFields() const { return masterFields_; }

  // ---- Views: while controls are disabled no view is told of changes; EnableControls
  // refreshes them once.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // ---- Rights. The provider answers the user's rights mask (bits 0 add, 1 edit, 2 delete,
  // 3 print); ERightsError with the system's message when a bit is missing.
  void SetRightsProvider(std::function<int()> provider) { rights_ = std::move(provider); }
  bool HasRightsProvider() const { return static_cast<bool>(rights_); }
  // The provider itself (the program's own loading of rows sets it aside for a moment).
  const std::function<int()>& RightsProvider() const { return rights_; }
  int RightsMask() const;
  void CheckPrintRight() const;

  // ---- Events.
  Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  Event BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
  Event BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
  Event BeforeScroll, AfterScroll, OnNewRecord, OnCalcFields;
  bool AutoCalcFields = true;

  // Runs OnCalcFields for the active row now.
  void CalculateFields();
  // Runs every field's OnValidate in field order (the first that throws ends it).
  void ValidateFields();

  // ---- For the views (model adapter): the value of a field in visible row `row`.
  QVariant RowValue(int row, int field) const;
  QString RowDisplayText(int row, int field) const;
  // Current row index in the view (0-based; -1 none).
  int CurrentRow() const { return state_ == DataSetState::Insert ? insertPos_ : cur_; }
  // Rows a view shows: the visible rows plus the row being inserted.
  int VisibleRowCount() const { return RecordCount() + (state_ == DataSetState::Insert ? 1 : 0); }
  // Marks the fields created by the kind at open (they are dropped again at close).
  void SetAutoFields(bool on) { autoFields_ = on; }
  bool AutoFields() const { return autoFields_; }

 Q_SIGNALS:
  void StateChanged();
  // The rows or their order changed (open, close, refresh, filter, insert, delete ...).
  void DataSetChanged();
  // The current row moved.
  void Scrolled();
  // A field of the active row changed (field null: the whole row, e.g. after post).
  void RecordChanged(Field* field);
  void UpdateDataRequested();
  void FocusControlRequested(Field* field);

 protected:
  // ---- What the kinds supply.
  // Reads the rows (the fields are set up already or are created by the kind); called by Open
  // and Refresh with the rows cleared.
  virtual void DoOpen() {}
  virtual void DoClose() {}
  // Writes a new or changed row; `before` is the stored row (null for an insert). Throws to
  // refuse (the row stays in edit).
  virtual void WriteInsert(Record& row) { Q_UNUSED(row); }
  virtual void WriteUpdate(const Record& before, Record& row) { Q_UNUSED(before); Q_UNUSED(row); }
  virtual void WriteDelete(const Record& row) { Q_UNUSED(row); }
  // Called at the start of a post, before BeforePost (the in-memory client dataset validates here).
  virtual void PrePost() {}
  // The master link changed its values: the kind may read its rows again (SQL details).
  // Returns true when it did (the dataset then rebuilds its view).
  virtual bool ReloadForMaster() { return false; }
  // Whether the kind follows its master through parameters (a query) rather than by matching
  // detail fields.
  virtual bool LinksByParams() const { return false; }
  // The row being edited or inserted was posted or cancelled (the state is browse again).
  virtual void EditEnded() {}

  // Helpers for the kinds.
  Record& NewStoredRecord();  // adds an empty row to the store (not yet visible)
  void ReserveRecords(size_t n) { store_.reserve(store_.size() + n); }
  void ClearRecords();
  // Empties the rows (the dataset stays open) and tells the views.
  void DropRows();
  void RebuildView();
  QVariantList MasterValues() const;
  QStringList DetailFieldList() const;
  void DataEvent();  // tells the views the rows changed
  std::vector<std::unique_ptr<Record>>& Store() { return store_; }
  void CalculateRecord(Record& r);
  Field& CreateField(const QString& name, FieldType type, int size, FieldKind kind);

 private:
  friend class Field;
  struct IndexDef {
    QString name;
    QStringList fields;
    std::vector<bool> desc;
    bool caseInsensitive = false;
    // The fields' numbers (-1 for a name the dataset lacks), resolved for fieldsVersion.
    mutable std::vector<int> numbers;
    mutable quint64 resolvedFor = 0;
  };
  const std::vector<int>& IndexNumbers(const IndexDef& idx) const;
  quint64 fieldsVersion_ = 1;
  struct Range {
    QVariantList start, end;
  };

  Record* CurrentRecord() const { return cur_ >= 0 && cur_ < static_cast<int>(view_.size()) ? view_[cur_] : nullptr; }
  const std::vector<QVariant>* ActiveValues() const;
  Record* KeepCurrent() const { return CurrentRecord(); }
  void Reposition(const Record* r);
  bool autoFields_ = false;
  bool hasCalc_ = false;
  QVariant ReadValue(const Field& f) const;
  void WriteValue(Field& f, const QVariant& v);
  void CheckActive() const;
  void CheckCanModify() const;
  void CheckRight(int bit, const char* message) const;
  void BeginInsert(bool append);
  void SetState(DataSetState s);
  void DoScrollTo(int newCur, bool atBof = false, bool atEof = false);  // with Before/AfterScroll and browse check
  void NotifyScroll();
  void NotifyDetails();
  const IndexDef* ActiveIndex() const;
  int CompareRecords(const Record* a, const Record* b, const IndexDef& idx) const;
  int CompareToKey(const Record* a, const QVariantList& key, const IndexDef& idx, bool partial) const;
  bool RecordPasses(Record* r);
  void SortView();
  void PlaceInView(Record* r, int preferred);
  void Fire(const Event& e) { if (e) e(*this); }
  void RunCalcFields(Record& r);
  void InvalidateLookups() { ++version_; }
  QVariant LookupValue(const Field& f) const;
  std::vector<int> FieldIndexes(const QString& names) const;

  std::vector<std::unique_ptr<Field>> fields_;
  QHash<QString, int> fieldIndex_;  // upper-case name -> index
  // The names as the program spells them ("Mark", " itemno") -> index, or -1 for none: a name is
  // asked for again and again, so it is folded to upper case once per set of fields.
  mutable QHash<QString, int> spelled_;
  mutable quint64 spelledVersion_ = 0;
  std::vector<std::unique_ptr<Record>> store_;
  std::vector<Record*> view_;
  int cur_ = -1;
  bool bof_ = true, eof_ = true;
  DataSetState state_ = DataSetState::Inactive;
  Record editBuf_;
  Record* editRecord_ = nullptr;  // the stored row being edited
  int insertPos_ = -1;
  bool modified_ = false;
  bool readOnly_ = false;
  const Record* calcRecord_ = nullptr;  // the row being calculated or filtered
  bool inCalc_ = false;

  QString indexFieldNames_;
  QString indexName_;
  QList<IndexDef> indexes_;
  IndexDef fieldIndexDef_;
  std::optional<Range> range_;
  QString filterText_;
  bool filtered_ = false;
  std::shared_ptr<struct FilterNode> filterTree_;

  QPointer<Dataset> master_;
  QString masterFields_, detailFields_;
  QList<QPointer<Dataset>> details_;

  bool bulkWrite_ = false;
  int disableCount_ = 0;
  bool pendingChange_ = false;
  std::function<int()> rights_;

  // Lookup cache: key field list + values -> row (rebuilt when version_ changes).
  quint64 version_ = 0;
  mutable QHash<QString, std::pair<quint64, QHash<QString, const Record*>>> lookupCache_;
};

// An in-memory table: fields are defined by code, then CreateDataSet opens it empty.
class MemDataset : public Dataset {
  Q_OBJECT
 public:
  using Dataset::Dataset;
  void CreateDataSet() { Open(); }
  void EmptyDataSet();
  // Copies the field definitions (not the events) of another dataset.
  void CopyFieldDefs(const Dataset& source);
};
