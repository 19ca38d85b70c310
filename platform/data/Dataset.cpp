/*
 * Keeps rows in memory with a cursor over them. store_ owns the records, view_ holds pointers to
 * those that pass the master link, range and filter, in index order, and cur_ is a position in
 * view_. Field writes during an edit go to editBuf_ and reach the record in Post, once the write
 * hook has succeeded. Moves and reorderings first call CheckBrowseMode, which posts or cancels a
 * pending edit; afterwards controls are signalled and, on a move, detail datasets follow.
 * calcRecord_ redirects field reads to another row while calculations, filters and display texts
 * are worked out.
 */
#include "Dataset.h"

#include <algorithm>

#include "platform/data/FilterExpr.h"

namespace {
QStringList SplitNames(const QString& names) { return SplitFieldNames(names); }
// A lone value becomes a list of one, so that Locate and Lookup can check its count against the
// key fields. A null value also gives one entry, not an empty list.
QVariantList AsList(const QVariant& v) {
  if (v.metaType().id() == QMetaType::QVariantList) return v.toList();
  if (v.metaType().id() == QMetaType::QStringList) {
    QVariantList l;
    for (const QString& s : v.toStringList()) l << s;
    return l;
  }
  return {v};
}
}  // namespace

Dataset::Dataset(QObject* parent) : QObject(parent) {}

Dataset::~Dataset() {
  // Details stop following a master that is going away.
  for (const auto& d : details_)
    if (d && d->master_ == this) d->master_ = nullptr;
  // Leaves the master's list, so the master does not rebuild a detail that is being destroyed.
  if (master_) master_->details_.removeAll(QPointer<Dataset>(this));
}

// ---------------------------------------------------------------- fields

Field& Dataset::CreateField(const QString& name, FieldType type, int size, FieldKind kind) {
  // FindField folds case, so "Code" and "CODE" clash here.
  if (FindField(name)) throw EDatasetError(QStringLiteral("Duplicate field name '%1'").arg(name));
  // An open dataset takes new data fields only under autoFields_, the flag with which Close throws
  // the whole field list away. Calculated and lookup fields may be added at any time.
  if (Active() && kind == FieldKind::Data && !autoFields_)
    throw EDatasetError(QStringLiteral("Cannot add field '%1' to an open dataset").arg(name));
  auto f = std::make_unique<Field>(this, name, type, size, kind);
  f->index_ = static_cast<int>(fields_.size());
  fieldIndex_.insert(name.toUpper(), f->index_);
  fields_.push_back(std::move(f));
  // Marks the names cached in FindField and the positions cached in IndexNumbers as stale. A
  // change to the field list that skips this would leave both pointing at wrong fields.
  ++fieldsVersion_;
  if (kind == FieldKind::Calculated) hasCalc_ = true;
  // Values are read at the field's index_, so the rows already stored and the edit buffer need a
  // slot for the new field at once. It holds null until something fills it.
  for (auto& r : store_) r->values.resize(fields_.size());
  editBuf_.values.resize(fields_.size());
  return *fields_.back();
}

Field& Dataset::AddField(const QString& name, FieldType type, int size, bool required) {
  Field& f = CreateField(name, type, size, FieldKind::Data);
  f.Required = required;
  return f;
}

Field& Dataset::AddCalcField(const QString& name, FieldType type, int size) {
  return CreateField(name, type, size, FieldKind::Calculated);
}

// A lookup field is worked out when read: ReadValue and RowValue go to LookupValue and do not use
// its slot in the row. The names given are not checked here, so a wrong one throws when the field
// is read with the lookup dataset open.
Field& Dataset::AddLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                               Dataset* lookupDataSet, const QString& lookupKeyFields,
                               const QString& lookupResultField) {
  Field& f = CreateField(name, type, size, FieldKind::Lookup);
  f.KeyFields = keyFields;
  f.LookupDataSet = lookupDataSet;
  f.LookupKeyFields = lookupKeyFields;
  f.LookupResultField = lookupResultField;
  f.ReadOnly = true;
  return f;
}

void Dataset::ClearFields() {
  if (Active()) throw EDatasetError(QStringLiteral("Cannot clear the fields of an open dataset"));
  fields_.clear();
  fieldIndex_.clear();
  hasCalc_ = false;
  ++fieldsVersion_;
}

// Looks first in a cache keyed by the name exactly as spelled, then, on a miss, in the index keyed
// by the upper-case name. "code" and "Code " thus get separate cache entries with the same number.
// An unknown name is cached as -1, so asking for it again is cheap too. Gives null for an unknown
// name, where FieldByName throws.
Field* Dataset::FindField(const QString& name) const {
  // A cached -1 may be wrong once a field is added, and a cached number once the fields are
  // cleared, so a new version empties the whole cache.
  if (spelledVersion_ != fieldsVersion_) {
    spelled_.clear();
    spelledVersion_ = fieldsVersion_;
  }
  auto known = spelled_.constFind(name);
  if (known == spelled_.constEnd()) {
    const auto it = fieldIndex_.constFind(name.trimmed().toUpper());
    // (Bounded: a program that builds names on the fly folds each again past the bound.)
    if (spelled_.size() >= 1024) spelled_.clear();
    known = spelled_.insert(name, it == fieldIndex_.constEnd() ? -1 : *it);
  }
  return *known < 0 ? nullptr : fields_[*known].get();
}

Field& Dataset::FieldByName(const QString& name) const {
  Field* f = FindField(name);
  if (!f) throw EDatasetError(QStringLiteral("%1: Field '%2' not found").arg(Name.isEmpty() ? objectName() : Name, name));
  return *f;
}

// One name gives the bare value, several give a list in the order named. Locate takes key values
// in the same two shapes.
QVariant Dataset::FieldValues(const QString& names) const {
  const QStringList list = SplitNames(names);
  if (list.size() == 1) return FieldByName(list[0]).Value();
  QVariantList out;
  for (const QString& n : list) out << FieldByName(n).Value();
  return out;
}

QStringList Dataset::FieldNames() const {
  QStringList out;
  for (const auto& f : fields_) out << f->FieldName();
  return out;
}

std::vector<int> Dataset::FieldIndexes(const QString& names) const {
  std::vector<int> out;
  for (const QString& n : SplitNames(names)) out.push_back(FieldByName(n).Index());
  return out;
}

// ---------------------------------------------------------------- values

const std::vector<QVariant>* Dataset::ActiveValues() const {
  // The order counts. calcRecord_ comes first, so a filter or calculation reads the row under test
  // even while another row is being edited; then the edit buffer, then the stored row. Null means
  // there is no row, which ReadValue turns into an empty value.
  if (calcRecord_) return &calcRecord_->values;
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return &editBuf_.values;
  if (const Record* r = CurrentRecord()) return &r->values;
  return nullptr;
}

QVariant Dataset::ReadValue(const Field& f) const {
  if (f.kind_ == FieldKind::Lookup) return LookupValue(f);
  const std::vector<QVariant>* v = ActiveValues();
  if (!v || f.index_ >= static_cast<int>(v->size())) return {};
  return (*v)[f.index_];
}

// The key is read from the active row of this dataset, so a caller that wants another row points
// calcRecord_ at it first, as RowValue does. A closed lookup dataset, a null in the key or a key
// without a row gives an empty value, not an error.
QVariant Dataset::LookupValue(const Field& f) const {
  Dataset* ld = f.LookupDataSet;
  if (!ld || !ld->Active()) return {};
  QVariantList keys;
  for (const QString& k : SplitNames(f.KeyFields)) keys << FieldByName(k).Value();
  for (const QVariant& k : keys)
    if (k.isNull()) return {};
  // A hash of the lookup rows by their key text, rebuilt when the lookup dataset changed.
  auto& [version, map] = ld->lookupCache_[f.LookupKeyFields.toUpper()];
  // The entry stores version_ + 1, so a version of 0 in a new entry does not pass for a match
  // while version_ is still 0. An empty map is built again on each read.
  if (version != ld->version_ + 1 || map.isEmpty()) {
    map.clear();
    const std::vector<int> idx = ld->FieldIndexes(f.LookupKeyFields);
    // Rows come from the lookup dataset's view, so its filter and range limit what can be found.
    // The map keeps bare record pointers, which are good only while version_ stands still.
    for (const Record* r : ld->view_) {
      QString key;
      // The separator closes each part of the key. Without it the parts "1", "23" and "12", "3"
      // would both read "123". Keys meet as text, so a number 5 finds a row holding the text "5",
      // and case counts.
      for (int i : idx) key += r->values[i].toString() + QChar(0x1f);
      // Among rows with the same key the first in view order wins.
      if (!map.contains(key)) map.insert(key, r);
    }
    version = ld->version_ + 1;
  }
  QString key;
  for (const QVariant& k : keys) key += k.toString() + QChar(0x1f);
  const Record* r = map.value(key);
  if (!r) return {};
  const Field& rf = ld->FieldByName(f.LookupResultField);
  // A result field that is itself a lookup is not followed, so lookups cannot chain from dataset
  // to dataset.
  if (rf.kind_ == FieldKind::Lookup) return {};
  return r->values[rf.index_];
}

void Dataset::WriteValue(Field& f, const QVariant& v) {
  // Inside OnCalcFields a write goes straight into the row being calculated, with no validation,
  // no OnChange and no modified_. Data fields are refused there, so a calculation cannot alter
  // what gets posted.
  if (inCalc_ && calcRecord_) {
    if (f.kind_ == FieldKind::Data)
      throw EDatasetError(QStringLiteral("Field '%1' cannot be modified").arg(f.DisplayLabel()));
    const_cast<Record*>(calcRecord_)->values[f.index_] = v;
    return;
  }
  CheckActive();
  if (!IsEditing())
    throw EDatasetError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(Name.isEmpty() ? objectName() : Name));
  if (f.ReadOnly || f.kind_ == FieldKind::Lookup)
    throw EDatasetError(QStringLiteral("Field '%1' cannot be modified").arg(f.DisplayLabel()));
  QVariant& slot = editBuf_.values[f.index_];
  // The new value is already in the buffer while OnValidate runs, so the handler can read it
  // through the field. When it throws, the old value returns and neither modified_ nor OnChange is
  // reached.
  if (f.OnValidate) {
    QVariant old = slot;
    slot = v;
    try {
      f.OnValidate(f);
    } catch (...) {
      slot = old;
      throw;
    }
  } else {
    slot = v;
  }
  modified_ = true;
  if (f.OnChange) f.OnChange(f);
  // A change to a calculated field does not start another calculation; only data fields do.
  const bool recalculated = AutoCalcFields && hasCalc_ && f.kind_ == FieldKind::Data;
  if (recalculated) RunCalcFields(editBuf_);
  if (!ControlsDisabled()) {
    Q_EMIT RecordChanged(&f);
    // What is worked out of the field follows it on screen at once (a name looked up by the code
    // typed, the recalculated fields), not only after the post; the other fields' controls,
    // which may hold text still being typed, are left alone.
    if (f.kind_ == FieldKind::Data)
      for (std::size_t i = 0; i < fields_.size(); ++i) {
        Field* d = fields_[i].get();
        if ((d->kind_ == FieldKind::Calculated && recalculated) ||
            (d->kind_ == FieldKind::Lookup && SplitNames(d->KeyFields).contains(f.FieldName(), Qt::CaseInsensitive)))
          Q_EMIT RecordChanged(d);
      }
  }
  // Details linked through this field follow it at once.
  for (const auto& d : std::as_const(details_))
    if (d && d->Active() && SplitNames(d->masterFields_).contains(f.FieldName(), Qt::CaseInsensitive)) {
      // When ReloadForMaster reports false, the rows the detail already holds are sifted again for
      // the new master value. The cursor then goes to the first row, since the old position
      // belonged to another set of rows.
      if (!d->ReloadForMaster()) d->RebuildView();
      d->cur_ = d->view_.empty() ? -1 : 0;
      d->bof_ = true;
      d->eof_ = d->view_.empty();
      d->DataEvent();
    }
}

// Empties the calculated slots, so a value the handler does not set this time is not left over
// from the last run, and then lets OnCalcFields fill them with the row as the active one. The
// three saved members come back on a throw as well, so this may run in the middle of an edit.
// state_ is set directly because SetState would signal the controls for every row.
void Dataset::RunCalcFields(Record& r) {
  if (!hasCalc_) return;
  for (const auto& f : fields_)
    if (f->kind_ == FieldKind::Calculated) r.values[f->index_] = QVariant();
  if (!OnCalcFields) return;
  const Record* savedCalc = calcRecord_;
  const bool savedIn = inCalc_;
  const DataSetState savedState = state_;
  calcRecord_ = &r;
  inCalc_ = true;
  state_ = DataSetState::CalcFields;
  try {
    OnCalcFields(*this);
  } catch (...) {
    calcRecord_ = savedCalc;
    inCalc_ = savedIn;
    state_ = savedState;
    throw;
  }
  calcRecord_ = savedCalc;
  inCalc_ = savedIn;
  state_ = savedState;
}

void Dataset::CalculateRecord(Record& r) { RunCalcFields(r); }

void Dataset::CalculateFields() {
  if (IsEditing()) RunCalcFields(editBuf_);
  else if (Record* r = CurrentRecord()) RunCalcFields(*r);
  if (!ControlsDisabled()) Q_EMIT RecordChanged(nullptr);
}

// Rows are numbered as a grid shows them. A pending insert takes the place insertPos_ although it
// is not in view_, and the rows behind it move down by one: with insertPos_ 2, row 2 is the edit
// buffer and row 3 is view_[2]. A number outside the rows throws from at().
QVariant Dataset::RowValue(int row, int field) const {
  const Field& f = *fields_.at(field);
  const Record* r = nullptr;
  if (state_ == DataSetState::Insert) {
    if (row == insertPos_) r = &editBuf_;
    else r = view_.at(row > insertPos_ ? row - 1 : row);
  } else if (state_ == DataSetState::Edit && row == cur_) {
    r = &editBuf_;
  } else {
    r = view_.at(row);
  }
  if (f.kind_ != FieldKind::Lookup) return r->values[field];
  auto* self = const_cast<Dataset*>(this);
  const Record* saved = self->calcRecord_;
  // LookupValue reads its key through the active row, so the wanted row is made active for the
  // call.
  self->calcRecord_ = r;
  QVariant v = LookupValue(f);
  self->calcRecord_ = saved;
  return v;
}

// Numbers the rows as RowValue does. The text comes from the field object, which knows no row
// number, so calcRecord_ points at the row for fields of every kind and is put back even when
// formatting throws.
QString Dataset::RowDisplayText(int row, int field) const {
  const Field& f = *fields_.at(field);
  const Record* r = nullptr;
  if (state_ == DataSetState::Insert) r = row == insertPos_ ? &editBuf_ : view_.at(row > insertPos_ ? row - 1 : row);
  else if (state_ == DataSetState::Edit && row == cur_) r = &editBuf_;
  else r = view_.at(row);
  auto* self = const_cast<Dataset*>(this);
  const Record* saved = self->calcRecord_;
  self->calcRecord_ = r;
  QString s;
  try {
    s = f.DisplayText();
  } catch (...) {
    self->calcRecord_ = saved;
    throw;
  }
  self->calcRecord_ = saved;
  return s;
}

// ---------------------------------------------------------------- state and notification

void Dataset::CheckActive() const {
  if (!Active()) throw EDatasetError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(Name.isEmpty() ? objectName() : Name));
}

void Dataset::CheckCanModify() const {
  if (readOnly_) throw EDatasetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name.isEmpty() ? objectName() : Name));
}

int Dataset::RightsMask() const {
  // -1 has every bit set, so a dataset without a rights function permits everything.
  if (!rights_) return -1;
  try {
    return rights_();
  } catch (...) {
    return 0;  // an unreadable mask grants nothing
  }
}

// Bit 0 stands for adding, 1 for editing, 2 for deleting and 3 for printing. A mask of 5 has bits
// 0 and 2 set, so it permits adding and deleting but not editing.
void Dataset::CheckRight(int bit, const char* message) const {
  if (!rights_) return;
  if ((RightsMask() & (1 << bit)) == 0) throw ERightsError(QString::fromLatin1(message));
}

void Dataset::CheckPrintRight() const { CheckRight(3, "You have no rights to print record !"); }

// Signals only a real change of state. With controls disabled it leaves a mark in pendingChange_,
// and EnableControls speaks later.
void Dataset::SetState(DataSetState s) {
  if (state_ == s) return;
  state_ = s;
  if (!ControlsDisabled()) Q_EMIT StateChanged();
  else pendingChange_ = true;
}

void Dataset::DataEvent() {
  if (ControlsDisabled()) {
    pendingChange_ = true;
    return;
  }
  Q_EMIT DataSetChanged();
}

void Dataset::NotifyScroll() {
  if (ControlsDisabled()) {
    pendingChange_ = true;
    return;
  }
  Q_EMIT Scrolled();
}

void Dataset::DisableControls() { ++disableCount_; }

// Calls nest, and only the one that brings the count back to 0 signals, if something was held back
// meanwhile. However many changes were made, the controls hear one StateChanged and one
// DataSetChanged. The mark is cleared before signalling, so a slot that disables and enables again
// does not repeat the pair. A call without a matching DisableControls does nothing.
void Dataset::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ == 0 && pendingChange_) {
    pendingChange_ = false;
    Q_EMIT StateChanged();
    Q_EMIT DataSetChanged();
  }
}

// Brings the open details to the rows that belong to the current master row, then goes down to
// their own details. Must run after cur_ is set, because the details read the master's values
// through it.
void Dataset::NotifyDetails() {
  for (const auto& d : details_) {
    if (!d || !d->Active()) continue;
    // The detail's pending edit is ended before its rows are replaced, since editRecord_ points at
    // one of them.
    if (d->IsEditing()) d->CheckBrowseMode();
    if (!d->ReloadForMaster()) d->RebuildView();
    d->cur_ = d->view_.empty() ? -1 : 0;
    d->bof_ = true;
    d->eof_ = d->view_.empty();
    d->DataEvent();
    d->Fire(d->AfterScroll);
    d->NotifyDetails();
  }
}

// Asks the controls to write back text still being typed, which may call WriteValue before this
// returns. With controls disabled nothing is asked.
void Dataset::UpdateRecord() {
  if (!ControlsDisabled()) Q_EMIT UpdateDataRequested();
}

// ---------------------------------------------------------------- open and close

void Dataset::Open() {
  if (Active()) return;
  Fire(BeforeOpen);
  ClearRecords();
  try {
    DoOpen();
  } catch (...) {
    // Rows read before the failure go, and so do fields made under autoFields_, so the next Open
    // does not meet them as duplicates.
    ClearRecords();
    if (autoFields_) {
      fields_.clear();
      fieldIndex_.clear();
      hasCalc_ = false;
      autoFields_ = false;
      ++fieldsVersion_;
    }
    throw;
  }
  // DoOpen may have created the fields, so the buffer gets its size after it.
  editBuf_.values.assign(fields_.size(), QVariant());
  state_ = DataSetState::Browse;  // so the calculated fields can read their rows
  if (hasCalc_)
    for (auto& r : store_) RunCalcFields(*r);
  RebuildView();
  cur_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  modified_ = false;
  // SetState ignores a state that is already set. Going back to Inactive for a moment makes the
  // next line signal the opening.
  state_ = DataSetState::Inactive;
  SetState(DataSetState::Browse);
  InvalidateLookups();
  DataEvent();
  Fire(AfterOpen);
  NotifyDetails();
  Fire(AfterScroll);
}

void Dataset::Close() {
  if (!Active()) return;
  Fire(BeforeClose);
  // A pending edit is dropped here, not posted. A BeforeClose handler is the last place where it
  // can still be saved.
  editRecord_ = nullptr;
  ClearRecords();
  DoClose();
  // Fields made under autoFields_ last for one opening, while fields added by the program stay for
  // the next.
  if (autoFields_) {
    fields_.clear();
    fieldIndex_.clear();
    hasCalc_ = false;
    autoFields_ = false;
    ++fieldsVersion_;
  }
  cur_ = -1;
  bof_ = eof_ = true;
  SetState(DataSetState::Inactive);
  InvalidateLookups();
  DataEvent();
  Fire(AfterClose);
  // The details stay open. Unless they link by parameters, their rebuild finds the master closed
  // and leaves them with an empty view.
  for (const auto& d : details_)
    if (d && d->Active()) {
      d->RebuildView();
      d->cur_ = d->view_.empty() ? -1 : 0;
      d->DataEvent();
    }
}

void Dataset::Refresh() {
  CheckActive();
  CheckBrowseMode();
  // Keep the position: by the values of the current row's index or all data fields.
  const Record* r = CurrentRecord();
  QVariantList keep;
  std::vector<int> keepIdx;
  if (r) {
    for (const auto& f : fields_)
      if (f->kind_ == FieldKind::Data && !f->IsBlob()) keepIdx.push_back(f->index_);
    for (int i : keepIdx) keep << r->values[i];
  }
  const int oldCur = cur_;
  // The rows are read into a new store; the old rows stay until the new ones are all there.
  std::vector<std::unique_ptr<Record>> oldStore;
  std::vector<Record*> oldView;
  oldStore.swap(store_);
  oldView.swap(view_);
  try {
    cur_ = -1;
    // A linked detail may fetch just the rows of its master; without a master, or when
    // ReloadForMaster reports false, DoOpen reads the rows.
    if (!master_ || !ReloadForMaster()) DoOpen();
    if (hasCalc_)
      for (auto& rec : store_) RunCalcFields(*rec);
    RebuildView();
  } catch (...) {
    store_.swap(oldStore);
    view_.swap(oldView);
    cur_ = oldCur;
    throw;
  }
  // The old position, held within the new row count, serves when the row itself is not found
  // again. From position 9 with 5 rows left, cur_ becomes 4.
  cur_ = view_.empty() ? -1 : qBound(0, oldCur, static_cast<int>(view_.size()) - 1);
  if (!keep.isEmpty())
    for (int i = 0; i < static_cast<int>(view_.size()); ++i) {
      bool same = true;
      for (size_t k = 0; k < keepIdx.size() && same; ++k)
        same = CompareValues(view_[i]->values[keepIdx[k]], keep[static_cast<int>(k)]) == 0;
      // A row counts as the same when the kept fields are all equal, so one whose data changed in
      // between is not recognised. Of several identical rows the first is taken.
      if (same) {
        cur_ = i;
        break;
      }
    }
  bof_ = cur_ <= 0;
  eof_ = view_.empty();
  InvalidateLookups();
  DataEvent();
  NotifyDetails();
}

// Takes the rows away but leaves the dataset open with its fields. A pending edit is cancelled
// first, as its record is about to be freed.
void Dataset::DropRows() {
  if (IsEditing()) Cancel();
  ClearRecords();
  bof_ = eof_ = true;
  InvalidateLookups();
  DataEvent();
  NotifyDetails();
}

// The reference stays good while store_ grows, since the records are held by pointer; view_ relies
// on the same. The row does not show until RebuildView or PlaceInView puts it into view_.
Dataset::Record& Dataset::NewStoredRecord() {
  auto r = std::make_unique<Record>();
  r->values.resize(fields_.size());
  store_.push_back(std::move(r));
  return *store_.back();
}

void Dataset::ClearRecords() {
  view_.clear();
  store_.clear();
  cur_ = -1;
}

// ---------------------------------------------------------------- view: order, range, filter, link

const Dataset::IndexDef* Dataset::ActiveIndex() const {
  // An index chosen by name comes before the one made by SetIndexFieldNames. Null means no order,
  // and rows then stand as they were stored. The pointer leads into a member, so it must not be
  // kept across a change of indexes.
  if (!indexName_.isEmpty())
    for (const IndexDef& d : indexes_)
      if (d.name.compare(indexName_, Qt::CaseInsensitive) == 0) return &d;
  return fieldIndexDef_.fields.isEmpty() ? nullptr : &fieldIndexDef_;
}

// Turns the index's field names into positions once per version of the field list, as a sort asks
// for them at every comparison. A name without a field stays -1, and the comparisons pass over it.
const std::vector<int>& Dataset::IndexNumbers(const IndexDef& idx) const {
  if (idx.resolvedFor != fieldsVersion_) {
    idx.numbers.assign(idx.fields.size(), -1);
    for (int i = 0; i < idx.fields.size(); ++i)
      if (const Field* f = FindField(idx.fields[i])) idx.numbers[i] = f->index_;
    idx.resolvedFor = fieldsVersion_;
  }
  return idx.numbers;
}

// The first field that differs decides, with its sign turned round when that field is descending.
// On Class ascending and Name descending, 5A/Ann against 5A/Bob ties on Class, and the negative
// result on Name turns positive, so Bob comes first.
int Dataset::CompareRecords(const Record* a, const Record* b, const IndexDef& idx) const {
  const std::vector<int>& numbers = IndexNumbers(idx);
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n < 0) continue;
    int c = CompareValues(a->values[n], b->values[n], idx.caseInsensitive);
    if (idx.desc[i]) c = -c;
    if (c != 0) return c;
  }
  return 0;
}

// A key may be shorter than the index, and then only its leading fields count. With partial set, a
// text in last place is compared with as many characters of the row as it has itself, so "Sm"
// equals "Smith". Earlier key values must still match in full.
int Dataset::CompareToKey(const Record* a, const QVariantList& key, const IndexDef& idx, bool partial) const {
  const std::vector<int>& numbers = IndexNumbers(idx);
  for (int i = 0; i < static_cast<int>(numbers.size()) && i < key.size(); ++i) {
    if (numbers[i] < 0) continue;
    const Field* f = fields_[numbers[i]].get();
    int c;
    if (partial && i == key.size() - 1 && key[i].metaType().id() == QMetaType::QString) {
      const QString s = a->values[f->index_].toString().left(key[i].toString().size());
      c = CompareValues(s, key[i], idx.caseInsensitive);
    } else {
      c = CompareValues(a->values[f->index_], f->ConvertValue(key[i], false), idx.caseInsensitive);
    }
    if (idx.desc[i]) c = -c;
    if (c != 0) return c;
  }
  return 0;
}

QVariantList Dataset::MasterValues() const {
  QVariantList out;
  if (!master_) return out;
  for (const QString& n : SplitNames(masterFields_)) out << master_->FieldByName(n).Value();
  return out;
}

// Pairs the master fields with fields of this dataset: the explicit list if given, else fields of
// the same name, else the index field at the same place. For master fields Id and Year, a detail
// without Id whose index starts with ParentId gives ParentId, Year. A place that stays empty makes
// FieldByName throw in the callers.
QStringList Dataset::DetailFieldList() const {
  if (!detailFields_.isEmpty()) return SplitNames(detailFields_);
  const QStringList mf = SplitNames(masterFields_);
  QStringList out;
  for (const QString& n : mf) out << (FindField(n) ? n : QString());
  // Names the detail lacks fall back to the leading index fields.
  const IndexDef* idx = ActiveIndex();
  for (int i = 0; i < out.size(); ++i)
    if (out[i].isEmpty() && idx && i < idx->fields.size()) out[i] = idx->fields[i];
  return out;
}

// Makes the row the active one, so the filter text and OnFilterRecord read it through the ordinary
// fields. The handler is asked only about rows the text let through. The saved row and state
// return on a throw too.
bool Dataset::RecordPasses(Record* r) {
  if (filtered_ && (filterTree_ || OnFilterRecord)) {
    const Record* saved = calcRecord_;
    const DataSetState savedState = state_;
    calcRecord_ = r;
    state_ = DataSetState::Filter;
    bool ok = true;
    try {
      if (filterTree_)
        ok = EvalFilter(*filterTree_, [this](const QString& name) { return FieldByName(name).Value(); });
      if (ok && OnFilterRecord) ok = OnFilterRecord(*this);
    } catch (...) {
      calcRecord_ = saved;
      state_ = savedState;
      throw;
    }
    calcRecord_ = saved;
    state_ = savedState;
    if (!ok) return false;
  }
  return true;
}

void Dataset::SortView() {
  const IndexDef* idx = ActiveIndex();
  if (!idx) return;
  // The sort is stable, so rows with equal keys keep their order in store_.
  std::stable_sort(view_.begin(), view_.end(),
                   [&](const Record* a, const Record* b) { return CompareRecords(a, b, *idx) < 0; });
}

// Builds view_ afresh from store_ but leaves cur_ alone. Callers must place the cursor afterwards,
// because the old number may now mean another row or lie past the end.
void Dataset::RebuildView() {
  view_.clear();
  if (state_ == DataSetState::Inactive && !Active()) {
    // Rows are read before the state turns to browse; nothing to check here.
  }
  // The master link.
  std::vector<int> linkIdx;
  QVariantList linkVals;
  bool linkNone = false;
  if (master_ && !LinksByParams()) {
    // A master without a row matches nothing, so the detail is empty. A master that is inserting
    // does have values, in its edit buffer, and counts as having a row. A null among the link
    // values empties the detail too.
    if (!master_->Active() || (master_->IsEmpty() && master_->state_ != DataSetState::Insert)) {
      linkNone = true;
    } else {
      const QStringList df = DetailFieldList();
      linkVals = MasterValues();
      for (const QString& n : df) linkIdx.push_back(FieldByName(n).Index());
      for (const QVariant& v : linkVals)
        if (v.isNull()) linkNone = true;
    }
  }
  const IndexDef* idx = ActiveIndex();
  if (!linkNone) {
    view_.reserve(store_.size());
    for (auto& up : store_) {
      Record* r = up.get();
      bool ok = true;
      for (size_t i = 0; i < linkIdx.size() && ok; ++i)
        ok = CompareValues(r->values[linkIdx[i]], linkVals[static_cast<int>(i)]) == 0;
      if (!ok) continue;
      // Both bounds are inclusive, and an empty one leaves its side open: on an ascending field,
      // start 5 and end 7 keep 5, 6 and 7. Without an active index the range has no effect.
      if (range_ && idx) {
        if (!range_->start.isEmpty() && CompareToKey(r, range_->start, *idx, false) < 0) continue;
        if (!range_->end.isEmpty() && CompareToKey(r, range_->end, *idx, false) > 0) continue;
      }
      if (!RecordPasses(r)) continue;
      view_.push_back(r);
    }
  }
  SortView();
  InvalidateLookups();
}

// Finds the row again after a rebuild and falls back to the first row when it has dropped out. The
// pointer is compared, not followed.
void Dataset::Reposition(const Record* r) {
  cur_ = view_.empty() ? -1 : 0;
  for (int i = 0; i < static_cast<int>(view_.size()); ++i)
    if (view_[i] == r) {
      cur_ = i;
      break;
    }
}

// Inserts one row without sorting everything, which requires that view_ is already in index order
// and does not yet hold the row. Another 3 among the keys 1, 3, 3, 5 goes to position 3. The
// preferred place counts only when no index is active. The row becomes the current one.
void Dataset::PlaceInView(Record* r, int preferred) {
  const IndexDef* idx = ActiveIndex();
  int pos;
  if (idx) {
    // Rows mostly come in the index's order: one that sorts after the last goes to the end
    // without a search (the same place the search gives: after every equal row).
    if (view_.empty() || CompareRecords(view_.back(), r, *idx) <= 0) {
      pos = static_cast<int>(view_.size());
    } else {
      auto it = std::upper_bound(view_.begin(), view_.end(), r,
                                 [&](const Record* a, const Record* b) { return CompareRecords(a, b, *idx) < 0; });
      pos = static_cast<int>(it - view_.begin());
    }
  } else {
    pos = qBound(0, preferred, static_cast<int>(view_.size()));
  }
  view_.insert(view_.begin() + pos, r);
  cur_ = pos;
}

void Dataset::SetIndexFieldNames(const QString& names) {
  indexFieldNames_ = names;
  // The two ways of choosing an order exclude each other, and a named index left set would win in
  // ActiveIndex.
  indexName_.clear();
  fieldIndexDef_ = IndexDef();
  for (QString n : SplitNames(names)) {
    bool desc = false;
    // The direction is written behind the single field: "Name DESC" loses its last 5 characters
    // and leaves "Name", descending.
    if (n.endsWith(QStringLiteral(" DESC"), Qt::CaseInsensitive)) {
      desc = true;
      n = n.left(n.size() - 5).trimmed();
    }
    fieldIndexDef_.fields << n;
    fieldIndexDef_.desc.push_back(desc);
  }
  if (Active()) {
    CheckBrowseMode();
    const Record* r = CurrentRecord();
    RebuildView();
    Reposition(r);
    DataEvent();
  }
}

// Only defines the index; SetIndexName puts it to use. The direction holds for all its fields,
// unlike SetIndexFieldNames, where each field has its own.
void Dataset::AddIndex(const QString& name, const QString& fields, bool descending, bool caseInsensitive) {
  IndexDef d;
  d.name = name;
  d.fields = SplitNames(fields);
  d.desc.assign(d.fields.size(), descending);
  d.caseInsensitive = caseInsensitive;
  indexes_.append(d);
}

// An unknown name throws before anything is changed. An empty name turns the named index off and
// leaves an order made by SetIndexFieldNames in force.
void Dataset::SetIndexName(const QString& name) {
  if (!name.isEmpty() && std::none_of(indexes_.begin(), indexes_.end(), [&](const IndexDef& d) {
        return d.name.compare(name, Qt::CaseInsensitive) == 0;
      }))
    throw EDatasetError(QStringLiteral("Index '%1' not found").arg(name));
  indexName_ = name;
  if (!name.isEmpty()) {
    indexFieldNames_.clear();
    fieldIndexDef_ = IndexDef();
  }
  if (Active()) {
    CheckBrowseMode();
    const Record* r = CurrentRecord();
    RebuildView();
    Reposition(r);
    DataEvent();
  }
}

// A binary search, which works because view_ is kept in index order. Goes to the first of several
// matching rows. On false the cursor stays, though a pending edit has already been posted or
// cancelled.
bool Dataset::FindKey(const QVariantList& values) {
  CheckActive();
  CheckBrowseMode();
  const IndexDef* idx = ActiveIndex();
  if (!idx) throw EDatasetError(QStringLiteral("No index is active"));
  auto it = std::lower_bound(view_.begin(), view_.end(), values,
                             [&](const Record* a, const QVariantList& k) { return CompareToKey(a, k, *idx, false) < 0; });
  if (it == view_.end() || CompareToKey(*it, values, *idx, false) != 0) return false;
  DoScrollTo(static_cast<int>(it - view_.begin()));
  return true;
}

// Goes to the first row that does not sort before the key, or to the last row when there is none.
// Among Adam, Smith and Young, "Sm" finds Smith, while "T" and "Z" both end on Young. In an empty
// view the -1 passed on leaves cur_ at -1.
void Dataset::FindNearest(const QVariantList& values) {
  CheckActive();
  CheckBrowseMode();
  const IndexDef* idx = ActiveIndex();
  if (!idx) throw EDatasetError(QStringLiteral("No index is active"));
  auto it = std::lower_bound(view_.begin(), view_.end(), values,
                             [&](const Record* a, const QVariantList& k) { return CompareToKey(a, k, *idx, true) < 0; });
  DoScrollTo(it == view_.end() ? static_cast<int>(view_.size()) - 1 : static_cast<int>(it - view_.begin()));
}

void Dataset::SetRange(const QVariantList& startValues, const QVariantList& endValues) {
  if (!ActiveIndex()) throw EDatasetError(QStringLiteral("A range needs an index"));
  range_ = Range{startValues, endValues};
  if (Active()) {
    CheckBrowseMode();
    RebuildView();
    // RebuildView leaves cur_ as it was, so First brings it back inside what may now be a shorter
    // view.
    First();
    DataEvent();
  }
}

void Dataset::CancelRange() {
  if (!range_) return;
  range_.reset();
  if (Active()) {
    CheckBrowseMode();
    RebuildView();
    First();
    DataEvent();
  }
}

void Dataset::SetFilter(const QString& expression) {
  filterText_ = expression;
  // Parsed once here, so testing a row only walks the tree. A blank text means no tree. While
  // filtered_ is off the filter is just kept, and SetFiltered applies it.
  filterTree_ = expression.trimmed().isEmpty() ? nullptr : ParseFilter(expression);
  if (Active() && filtered_) {
    CheckBrowseMode();
    RebuildView();
    First();
    DataEvent();
  }
}

void Dataset::SetFiltered(bool on) {
  if (filtered_ == on) return;
  filtered_ = on;
  if (Active()) {
    CheckBrowseMode();
    RebuildView();
    First();
    DataEvent();
  }
}

// Leaves the old master's list before joining the new one, so a dataset follows one master at a
// time. A null master undoes the link.
void Dataset::SetMasterSource(Dataset* master, const QString& masterFields, const QString& detailFields) {
  if (master_) master_->details_.removeAll(QPointer<Dataset>(this));
  master_ = master;
  masterFields_ = masterFields;
  detailFields_ = detailFields;
  if (master_) master_->details_.append(QPointer<Dataset>(this));
  if (Active()) {
    if (!ReloadForMaster()) RebuildView();
    cur_ = view_.empty() ? -1 : 0;
    DataEvent();
  }
}

// ---------------------------------------------------------------- navigation

void Dataset::DoScrollTo(int newCur, bool atBof, bool atEof) {
  // The shared end of most moves. The target is held within the view, and the details follow
  // before AfterScroll, so a handler there sees them on their new rows.
  Fire(BeforeScroll);
  cur_ = view_.empty() ? -1 : qBound(0, newCur, static_cast<int>(view_.size()) - 1);
  // A row gone to (a located one too) is no longer "before the first" or "after the last" unless
  // the move says so; the flags are right before anyone hears of the move (a navigator's buttons).
  bof_ = atBof || view_.empty();
  eof_ = atEof || view_.empty();
  NotifyScroll();
  NotifyDetails();
  Fire(AfterScroll);
}

void Dataset::First() {
  CheckActive();
  CheckBrowseMode();
  DoScrollTo(0, true, false);
}

void Dataset::Last() {
  CheckActive();
  CheckBrowseMode();
  DoScrollTo(static_cast<int>(view_.size()) - 1, false, true);
}

// Returns how far the cursor really went. With 10 rows and cur_ 7, MoveBy(5) stops at 9, returns 2
// and sets eof_, while MoveBy(2) reaches the same row without setting it. A loop until eof_
// therefore still handles the last row, and the Next after it ends the loop.
int Dataset::MoveBy(int distance) {
  CheckActive();
  CheckBrowseMode();
  if (distance == 0) return 0;
  Fire(BeforeScroll);
  const int n = static_cast<int>(view_.size());
  const int target = cur_ + distance;
  int moved = 0;
  if (n == 0) {
    bof_ = eof_ = true;
  } else if (target >= n) {
    moved = n - 1 - cur_;
    cur_ = n - 1;
    eof_ = true;
    bof_ = false;
  } else if (target < 0) {
    moved = -cur_;
    cur_ = 0;
    bof_ = true;
    eof_ = false;
  } else {
    moved = distance;
    cur_ = target;
    bof_ = eof_ = false;
  }
  // A move that goes nowhere changes the end flags but tells neither controls nor details,
  // although BeforeScroll has already fired.
  if (moved != 0) {
    NotifyScroll();
    NotifyDetails();
    Fire(AfterScroll);
  }
  return moved;
}

void Dataset::Next() { MoveBy(1); }
void Dataset::Prior() { MoveBy(-1); }

// Counts from 1, and 0 means there is no row. A row being inserted has the number of the place it
// is shown at.
int Dataset::RecNo() const {
  if (state_ == DataSetState::Insert) return insertPos_ + 1;
  return cur_ + 1;
}

void Dataset::SetRecNo(int recNo) {
  CheckActive();
  // The row asked for is the one at that place when asked: a pending row whose post moves it in
  // the order (a pupil moved to another class) leaves the others' places, and the row that stood
  // at that place is still the one gone to.
  const Record* wanted = nullptr;
  const int at = recNo - 1;
  if (state_ == DataSetState::Edit && at != cur_ && at >= 0 && at < static_cast<int>(view_.size())) wanted = view_[at];
  // The numbers include the row being inserted, as in RowValue, so at may equal the size of view_.
  // With insertPos_ 1 and at 3, the row wanted is view_[2].
  if (state_ == DataSetState::Insert && at != insertPos_ && at >= 0 && at <= static_cast<int>(view_.size()))
    wanted = view_.at(at > insertPos_ ? at - 1 : at);
  CheckBrowseMode();
  if (wanted)
    if (const auto it = std::find(view_.begin(), view_.end(), wanted); it != view_.end())
      recNo = static_cast<int>(it - view_.begin()) + 1;
  if (recNo - 1 == cur_) return;
  DoScrollTo(recNo - 1, recNo <= 1, false);
}

// A bookmark is the address of the record. It outlives sorting and filtering, but not Refresh,
// Close or deletion of the row, which free the record. BookmarkValid and GotoBookmark look for it
// in view_ without following it.
Dataset::Bookmark Dataset::GetBookmark() const { return CurrentRecord(); }

bool Dataset::BookmarkValid(Bookmark b) const {
  return b && std::find(view_.begin(), view_.end(), b) != view_.end();
}

void Dataset::GotoBookmark(Bookmark b) {
  CheckActive();
  CheckBrowseMode();
  const auto it = std::find(view_.begin(), view_.end(), b);
  if (it == view_.end()) throw EDatasetError(QStringLiteral("Record not found"));
  DoScrollTo(static_cast<int>(it - view_.begin()));
}

// ---------------------------------------------------------------- editing

void Dataset::CheckBrowseMode() {
  CheckActive();
  if (!IsEditing()) return;
  // Must come before modified_ is read. A control holding typed text writes it back now, which
  // sets modified_; in the other order that text would be cancelled instead of posted.
  UpdateRecord();
  if (modified_) Post();
  else Cancel();
}

void Dataset::BeginInsert(bool append) {
  CheckActive();
  CheckBrowseMode();
  CheckCanModify();
  CheckRight(0, "You have no rights to add record !");
  Fire(BeforeInsert);
  Fire(BeforeScroll);
  editBuf_.values.assign(fields_.size(), QVariant());
  editRecord_ = nullptr;
  // Insert takes the place of the current row, Append the one after the last; in an empty view
  // cur_ is -1 and the place is 0. With an active index Post puts the row where its key belongs
  // instead.
  insertPos_ = append ? static_cast<int>(view_.size()) : qMax(cur_, 0);
  if (master_ && !LinksByParams()) {
    const QStringList df = DetailFieldList();
    const QVariantList mv = MasterValues();
    for (int i = 0; i < df.size() && i < mv.size(); ++i) {
      Field& f = FieldByName(df[i]);
      // The link fields are filled from the master, so the new row belongs to it and passes the
      // link test of a later rebuild. Writing to the buffer directly avoids validation and change
      // events.
      editBuf_.values[f.index_] = f.Convert(mv[i]);
    }
  }
  SetState(DataSetState::Insert);
  try {
    Fire(OnNewRecord);
    RunCalcFields(editBuf_);
  } catch (...) {
    // No row was stored yet, so going back to Browse is enough to undo the insert.
    SetState(DataSetState::Browse);
    DataEvent();
    throw;
  }
  // Cleared after OnNewRecord, so defaults set there do not count as a change. CheckBrowseMode
  // then cancels a new row nobody has touched instead of posting it.
  modified_ = false;
  DataEvent();
  Fire(AfterInsert);
  Fire(AfterScroll);
}

void Dataset::Insert() { BeginInsert(false); }
void Dataset::Append() { BeginInsert(true); }

void Dataset::Edit() {
  CheckActive();
  if (IsEditing()) return;
  // With no row to edit this becomes an insert, which asks for the right to add, not the right to
  // edit.
  if (view_.empty()) {
    Insert();
    return;
  }
  CheckCanModify();
  CheckRight(1, "You have no rights to edit record !");
  Fire(BeforeEdit);
  editRecord_ = CurrentRecord();
  // Work goes on in a copy. The record keeps its old values, so WriteUpdate receives both versions
  // and Cancel only has to drop the buffer.
  editBuf_ = *editRecord_;
  modified_ = false;
  SetState(DataSetState::Edit);
  if (!ControlsDisabled()) Q_EMIT RecordChanged(nullptr);
  Fire(AfterEdit);
}

void Dataset::ValidateFields() {
  for (const auto& f : fields_)
    if (f->OnValidate) f->OnValidate(*f);
}

// Controls, PrePost and BeforePost may still fill in values, so the check of required fields comes
// after them and the write hook after the check. The rows in memory change last. When one of these
// steps throws, the dataset stays in edit or insert mode with its buffer, so the entry can be
// corrected and posted again.
void Dataset::Post() {
  CheckActive();
  UpdateRecord();
  if (!IsEditing()) return;
  PrePost();
  Fire(BeforePost);
  for (const auto& f : fields_) {
    if (!f->Required || f->kind_ != FieldKind::Data) continue;
    const QVariant& v = editBuf_.values[f->index_];
    // An empty text counts as missing; 0 and false do not.
    if (v.isNull() || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty())) {
      f->FocusControl();
      throw EDatasetError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayLabel()));
    }
  }
  // In bulk mode the row is written out but not kept in store_, so the view stays the same, and
  // the data event and the update of the details are left out.
  if (state_ == DataSetState::Insert && bulkWrite_) {
    WriteInsert(editBuf_);
    editBuf_.values.assign(fields_.size(), QVariant());
    editRecord_ = nullptr;
    modified_ = false;
    SetState(DataSetState::Browse);
    cur_ = view_.empty() ? -1 : qBound(0, cur_, static_cast<int>(view_.size()) - 1);
    Fire(AfterPost);
    EditEnded();
    return;
  }
  if (state_ == DataSetState::Insert) {
    WriteInsert(editBuf_);
    Record& r = NewStoredRecord();
    r.values.swap(editBuf_.values);
    editBuf_.values.resize(fields_.size());
    PlaceInView(&r, insertPos_);
  } else {
    WriteUpdate(*editRecord_, editBuf_);
    editRecord_->values = editBuf_.values;
    if (const IndexDef* idx = ActiveIndex()) {
      // Keep the order: move the row only when its key moved past a neighbour's (a row among
      // others of the same key stays where it was).
      const auto it = std::find(view_.begin(), view_.end(), editRecord_);
      if (it != view_.end()) {
        // With keys 1, 3, 5, changing 3 to 4 leaves the row in place. Changing it to 6 takes the
        // row out first, since PlaceInView searches among rows that are in order, and puts it
        // behind 5.
        const bool fits = (it == view_.begin() || CompareRecords(*(it - 1), editRecord_, *idx) <= 0) &&
                          (it + 1 == view_.end() || CompareRecords(editRecord_, *(it + 1), *idx) <= 0);
        if (fits) {
          cur_ = static_cast<int>(it - view_.begin());
        } else {
          view_.erase(it);
          PlaceInView(editRecord_, cur_);
        }
      }
    }
  }
  // The edit is closed before the signals and AfterPost, so a handler finds the dataset browsing
  // and may begin another edit.
  editRecord_ = nullptr;
  modified_ = false;
  bof_ = eof_ = false;
  SetState(DataSetState::Browse);
  InvalidateLookups();
  DataEvent();
  Fire(AfterPost);
  NotifyDetails();
  EditEnded();
}

void Dataset::Cancel() {
  if (!IsEditing()) return;
  Fire(BeforeCancel);
  const bool wasInsert = state_ == DataSetState::Insert;
  editRecord_ = nullptr;
  editBuf_.values.assign(fields_.size(), QVariant());
  modified_ = false;
  SetState(DataSetState::Browse);
  // BeginInsert does not move cur_, so the cursor is back on the row where the insert began.
  if (wasInsert) cur_ = view_.empty() ? -1 : qBound(0, cur_, static_cast<int>(view_.size()) - 1);
  DataEvent();
  Fire(AfterCancel);
  // Details may have followed values typed into the buffer, so they are brought back to those of
  // the stored row.
  NotifyDetails();
  EditEnded();
}

void Dataset::Delete() {
  CheckActive();
  // A row not yet posted exists only in the buffer, so deleting it means cancelling. A pending
  // edit of a stored row is dropped together with the row.
  if (state_ == DataSetState::Insert) {
    Cancel();
    return;
  }
  if (view_.empty()) throw EDatasetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
  CheckCanModify();
  CheckRight(2, "You have no rights to delete record !");
  Fire(BeforeDelete);
  Fire(BeforeScroll);
  Record* r = CurrentRecord();
  // The hook runs first: when it throws, the row is still in view_ and store_.
  WriteDelete(*r);
  view_.erase(view_.begin() + cur_);
  const auto it = std::find_if(store_.begin(), store_.end(), [r](const auto& p) { return p.get() == r; });
  if (it != store_.end()) store_.erase(it);
  editRecord_ = nullptr;
  modified_ = false;
  // cur_ now stands on the row that followed the deleted one. Deleting the last of 3 rows steps
  // back from 2 to 1, and deleting the only row gives -1.
  if (cur_ >= static_cast<int>(view_.size())) cur_ = static_cast<int>(view_.size()) - 1;
  eof_ = view_.empty();
  SetState(DataSetState::Browse);
  InvalidateLookups();
  DataEvent();
  Fire(AfterDelete);
  NotifyDetails();
  Fire(AfterScroll);
}

// Adds a finished row in one step, without insert mode and so without OnNewRecord, BeforePost,
// validation or the check of required fields. Values go by field position; one standing at a
// calculated or lookup field is passed over, surplus ones are ignored and missing ones stay null.
// The new row becomes the current one, without scroll events.
void Dataset::AppendRecord(const QVariantList& values) {
  CheckActive();
  CheckBrowseMode();
  CheckCanModify();
  CheckRight(0, "You have no rights to add record !");
  auto rec = std::make_unique<Record>();
  rec->values.resize(fields_.size());
  for (int i = 0; i < values.size() && i < static_cast<int>(fields_.size()); ++i)
    if (fields_[i]->kind_ == FieldKind::Data) rec->values[i] = fields_[i]->Convert(values[i]);
  WriteInsert(*rec);
  RunCalcFields(*rec);
  store_.push_back(std::move(rec));
  PlaceInView(store_.back().get(), static_cast<int>(view_.size()));
  InvalidateLookups();
  DataEvent();
}

// ---------------------------------------------------------------- searching

bool Dataset::Locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options) {
  CheckActive();
  CheckBrowseMode();
  const std::vector<int> idx = FieldIndexes(keyFields);
  QVariantList vals = AsList(keyValues);
  if (static_cast<int>(idx.size()) != vals.size()) throw EDatasetError(QStringLiteral("Locate: field and value counts differ"));
  const bool ci = options & loCaseInsensitive;
  const bool partial = options & loPartialKey;
  // Converted once here, not again for every row compared.
  for (size_t k = 0; k < idx.size(); ++k) vals[static_cast<int>(k)] = fields_[idx[k]]->ConvertValue(vals[static_cast<int>(k)], false);
  // Nulls must agree on both sides, so looking for a null does not find an empty text or a zero
  // that might compare as equal. A partial key applies to texts, and there to each text in the
  // key, not just the last.
  auto matches = [&](const Record* r) {
    for (size_t k = 0; k < idx.size(); ++k) {
      const QVariant& v = r->values[idx[k]];
      const QVariant& want = vals[static_cast<int>(k)];
      if (partial && want.metaType().id() == QMetaType::QString) {
        if (v.isNull() || !v.toString().startsWith(want.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive))
          return false;
      } else if (CompareValues(v, want, ci) != 0 || v.isNull() != want.isNull()) {
        return false;
      }
    }
    return true;
  };
  auto found = [&](int i) {
    DoScrollTo(i);
    bof_ = eof_ = false;
    return true;
  };
  // Binary search when the active index orders the rows by exactly these fields first (in any
  // order of naming), with the same case rule, and the whole key is wanted.
  if (const IndexDef* ix = ActiveIndex(); ix && !partial && ci == ix->caseInsensitive && !view_.empty()) {
    const std::vector<int>& numbers = IndexNumbers(*ix);
    bool covered = numbers.size() >= idx.size();
    QVariantList key;
    for (size_t i = 0; covered && i < idx.size(); ++i) {
      // Rearranges the key into index order. With an index on Class, Name and a search by Name,
      // Class, both are found among the wanted fields and the key becomes Class, Name. Further
      // index fields do no harm, but a leading one that was not asked for sends the search to the
      // plain scan.
      const auto it = std::find(idx.begin(), idx.end(), numbers[i]);
      covered = it != idx.end();
      if (covered) key << vals[static_cast<int>(it - idx.begin())];
    }
    if (covered) {
      auto cmp = [&](const Record* r) {
        for (int i = 0; i < key.size(); ++i) {
          int c = CompareValues(r->values[numbers[i]], key[i], ix->caseInsensitive);
          if (ix->desc[i]) c = -c;
          if (c != 0) return c;
        }
        return 0;
      };
      const auto it = std::partition_point(view_.begin(), view_.end(), [&](const Record* r) { return cmp(r) < 0; });
      if (it != view_.end() && cmp(*it) == 0 && matches(*it)) return found(static_cast<int>(it - view_.begin()));
      // The index covers the whole key, so a miss here is final and no scan is needed.
      return false;
    }
  }
  for (int i = 0; i < static_cast<int>(view_.size()); ++i)
    if (matches(view_[i])) return found(i);
  return false;
}

// Reads a matching row without moving the cursor, ending an edit or firing events. It looks at
// stored values, so a row being edited gives those from before the edit. The first match in view
// order counts; one result field gives the bare value, several a list, and no match an empty
// value.
QVariant Dataset::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields) {
  CheckActive();
  const std::vector<int> idx = FieldIndexes(keyFields);
  QVariantList vals = AsList(keyValues);
  if (static_cast<int>(idx.size()) != vals.size()) throw EDatasetError(QStringLiteral("Lookup: field and value counts differ"));
  const std::vector<int> res = FieldIndexes(resultFields);
  for (const Record* r : view_) {
    bool ok = true;
    for (size_t k = 0; k < idx.size() && ok; ++k)
      ok = CompareValues(r->values[idx[k]], fields_[idx[k]]->ConvertValue(vals[static_cast<int>(k)], false)) == 0;
    if (!ok) continue;
    if (res.size() == 1) return r->values[res[0]];
    QVariantList out;
    for (int i : res) out << r->values[i];
    return out;
  }
  return {};
}

// ---------------------------------------------------------------- in-memory table

void MemDataset::EmptyDataSet() {
  // Ends a pending edit while its record still exists, and throws on a closed dataset.
  CheckBrowseMode();
  ClearRecords();
  RebuildView();
  DataEvent();
}

// Adds the data fields of the source to those already here, so a name present in both throws.
// Calculated and lookup fields and handlers such as OnValidate are not taken over.
void MemDataset::CopyFieldDefs(const Dataset& source) {
  for (int i = 0; i < source.FieldCount(); ++i) {
    const Field& s = source.Fields(i);
    if (!s.IsDataField()) continue;
    Field& f = AddField(s.FieldName(), s.DataType(), s.Size(), s.Required);
    f.SetDisplayLabel(s.DisplayLabel());
    f.Precision = s.Precision;
    f.Tag = s.Tag;
  }
}
