/*
 * Links a header dataset to its detail rows by wrapping the event handlers of both. Inserting a
 * header clears the key list, while editing or deleting one rebuilds it by scanning the detail;
 * detail events then use that list to refuse duplicates and to number new rows. Each detail post
 * or delete moves the header totals by the difference between amounts captured beforehand and the
 * current ones. Posting the header may renumber the rows, then sums them afresh, so the stored
 * totals rest on a full scan.
 */
#include "TrxList.h"

#include <cmath>

#include "platform/widgets/MsgDlg.h"
#include "platform/data/FilterExpr.h"
#include "platform/core/Errors.h"

namespace {
QStringList SplitNames(const QString& names) { return SplitFieldNames(names); }
// Rounds to four decimals, so binary noise does not pile up in running totals: 0.1 + 0.2 becomes
// 0.3.
double RoundAmount(double v) { return std::round(v * 10000.0) / 10000.0; }

// Runs a saved handler, then (or before) the link's own step.
Dataset::Event Then(Dataset::Event own, std::function<void()> link) {
  // The dataset's own handler goes first; if it throws, the link's step is skipped and its state
  // stays untouched.
  return [own = std::move(own), link = std::move(link)](Dataset& ds) {
    if (own) own(ds);
    link();
  };
}
// Here the link goes first: its checks can stop a post before the own handler acts, and a new row
// already has its item number when the own handler sees it.
Dataset::Event Before(Dataset::Event own, std::function<void()> link) {
  return [own = std::move(own), link = std::move(link)](Dataset& ds) {
    link();
    if (own) own(ds);
  };
}

// Suspends a dataset's view updates for a scope.
struct ControlsOff {
  Dataset& ds;
  explicit ControlsOff(Dataset& d) : ds(d) { ds.DisableControls(); }
  // Runs on exceptions too, so a failed scan cannot leave the views switched off.
  ~ControlsOff() { ds.EnableControls(); }
};
}  // namespace

TTrxList::TTrxList(QObject* owner) : QObject(owner) {}

// The wrapped handlers capture this object, so they must be taken off the datasets before it goes.
TTrxList::~TTrxList() {
  unhookMaster();
  unhookDetail();
}

void TTrxList::SetMasterTable(Dataset* master) {
  // Setting the same dataset again must not hook twice, or the link's own wrappers would be saved
  // as the originals. Null just unhooks.
  if (master == master_) return;
  unhookMaster();
  master_ = master;
  if (master_) hookMaster();
}

void TTrxList::SetDetailTable(Dataset* detail) {
  if (detail == detail_) return;
  unhookDetail();
  detail_ = detail;
  // Drops the cached key fields, which point into the previous detail dataset.
  keyFieldsOf_ = nullptr;
  if (detail_) hookDetail();
}

void TTrxList::hookMaster() {
  Dataset& m = *master_;
  // Handlers must be assigned before linking: unhooking puts back these saved copies and
  // overwrites whatever was set in between.
  savedMaster_ = {m.BeforeInsert, m.BeforeEdit, m.BeforeDelete, m.BeforePost, m.AfterPost, m.AfterCancel};
  m.BeforeInsert = Then(savedMaster_.beforeInsert, [this] { masterBeforeInsert(); });
  m.BeforeEdit = Then(savedMaster_.beforeEdit, [this] { masterBeforeEdit(); });
  m.BeforeDelete = Then(savedMaster_.beforeDelete, [this] { masterBeforeDelete(); });
  m.BeforePost = Before(savedMaster_.beforePost, [this] { masterBeforePost(); });
  m.AfterPost = Then(savedMaster_.afterPost, [this] { masterAfterPostOrCancel(); });
  m.AfterCancel = Then(savedMaster_.afterCancel, [this] { masterAfterPostOrCancel(); });
  masterHooked_ = true;
  // A destroyed dataset takes its handlers with it: forget them.
  masterGone_ = connect(master_, &QObject::destroyed, this, [this] {
    masterHooked_ = false;
    savedMaster_ = {};
  });
}

void TTrxList::unhookMaster() {
  // The flag is cleared when the dataset is destroyed, so its handlers are not touched after that.
  if (master_ && masterHooked_) {
    Dataset& m = *master_;
    m.BeforeInsert = savedMaster_.beforeInsert;
    m.BeforeEdit = savedMaster_.beforeEdit;
    m.BeforeDelete = savedMaster_.beforeDelete;
    m.BeforePost = savedMaster_.beforePost;
    m.AfterPost = savedMaster_.afterPost;
    m.AfterCancel = savedMaster_.afterCancel;
  }
  disconnect(masterGone_);
  masterHooked_ = false;
  savedMaster_ = {};
}

void TTrxList::hookDetail() {
  Dataset& d = *detail_;
  savedDetail_ = {d.OnNewRecord, d.BeforeEdit, d.BeforeDelete, d.BeforePost, d.AfterDelete, d.AfterPost};
  d.OnNewRecord = Before(savedDetail_.onNewRecord, [this] { detailNewRecord(); });
  d.BeforeEdit = Then(savedDetail_.beforeEdit, [this] { detailBeforeEdit(); });
  d.BeforeDelete = Then(savedDetail_.beforeDelete, [this] { detailBeforeDelete(); });
  d.BeforePost = Before(savedDetail_.beforePost, [this] { detailBeforePost(); });
  d.AfterDelete = Then(savedDetail_.afterDelete, [this] { detailAfterDelete(); });
  d.AfterPost = Then(savedDetail_.afterPost, [this] { detailAfterPost(); });
  detailHooked_ = true;
  detailGone_ = connect(detail_, &QObject::destroyed, this, [this] {
    detailHooked_ = false;
    savedDetail_ = {};
  });
}

void TTrxList::unhookDetail() {
  if (detail_ && detailHooked_) {
    Dataset& d = *detail_;
    d.OnNewRecord = savedDetail_.onNewRecord;
    d.BeforeEdit = savedDetail_.beforeEdit;
    d.BeforeDelete = savedDetail_.beforeDelete;
    d.BeforePost = savedDetail_.beforePost;
    d.AfterDelete = savedDetail_.afterDelete;
    d.AfterPost = savedDetail_.afterPost;
  }
  disconnect(detailGone_);
  detailHooked_ = false;
  savedDetail_ = {};
}

// ---------------------------------------------------------------- keys and numbers

QString TTrxList::CurrentKey() const {
  if (!detail_) return {};
  // The field lookups are cached because this runs once per row in scans. A changed KeyFields
  // text, another dataset or a new fields version resolves them again, since old Field pointers
  // may no longer hold.
  if (keyText_ != KeyFields || keyFieldsOf_ != detail_ || keyFieldsVersion_ != detail_->FieldsVersion()) {
    QList<Field*> fields;
    for (const QString& f : SplitNames(KeyFields)) fields << &detail_->FieldByName(f);
    keyFields_ = fields;
    keyText_ = KeyFields;
    keyFieldsOf_ = detail_;
    keyFieldsVersion_ = detail_->FieldsVersion();
  }
  QString key;
  for (const Field* f : keyFields_) key += f->AsString();
  return key;
}

void TTrxList::clearKeys() {
  keys_.clear();
  nextItemNo_ = 1;
}

void TTrxList::Rescan() {
  if (!detail_ || !detail_->Active()) return;
  Dataset& d = *detail_;
  d.CheckBrowseMode();
  ControlsOff off(d);
  const Dataset::Bookmark mark = d.GetBookmark();
  clearKeys();
  Field* itemNo = ItemNoFieldName.isEmpty() ? nullptr : d.FindField(ItemNoFieldName);
  for (d.First(); !d.Eof(); d.Next()) {
    const QString key = CurrentKey();
    if (!keys_.contains(key)) keys_ << key;
    // Tracks the highest number, not the row count: rows numbered 1, 2 and 5 give 5, and the
    // increment after the loop makes the next one 6.
    if (itemNo && itemNo->AsInteger() > nextItemNo_) nextItemNo_ = itemNo->AsInteger();
  }
  ++nextItemNo_;
  // Returns to the row that was current before the scan.
  if (mark && d.BookmarkValid(mark)) d.GotoBookmark(mark);
}

void TTrxList::RenumberItems() {
  if (!detail_ || !detail_->Active() || ItemNoFieldName.isEmpty()) return;
  Dataset& d = *detail_;
  d.CheckBrowseMode();
  ControlsOff off(d);
  // Neither the module's nor the link's own checks run while the numbers change.
  Dataset::Event saved[7] = {d.BeforeEdit, d.AfterEdit, d.BeforePost, d.AfterPost,
                             d.BeforeScroll, d.AfterScroll, d.OnCalcFields};
  // With the handlers in place, each Post below would run the duplicate check, advance the next
  // number and shift the header totals.
  d.BeforeEdit = d.AfterEdit = d.BeforePost = d.AfterPost = nullptr;
  d.BeforeScroll = d.AfterScroll = d.OnCalcFields = nullptr;
  auto restore = [&] {
    d.BeforeEdit = saved[0];
    d.AfterEdit = saved[1];
    d.BeforePost = saved[2];
    d.AfterPost = saved[3];
    d.BeforeScroll = saved[4];
    d.AfterScroll = saved[5];
    d.OnCalcFields = saved[6];
  };
  try {
    keys_.clear();
    // The index may order by the item number: collect the rows first, then renumber them.
    std::vector<Dataset::Bookmark> rows;
    for (d.First(); !d.Eof(); d.Next()) rows.push_back(d.GetBookmark());
    int n = 0;
    for (Dataset::Bookmark b : rows) {
      ++n;
      d.GotoBookmark(b);
      Field& f = d.FieldByName(ItemNoFieldName);
      // Rows already numbered right are not written. Rows 1, 3, 4 become 1, 2, 3 with two posts,
      // and the next number is 4.
      if (f.AsInteger() != n) {
        d.Edit();
        f.SetValue(n);
        d.Post();
      }
    }
    // Keys are collected in a second pass because the item number may itself be a key field.
    for (d.First(); !d.Eof(); d.Next()) {
      const QString key = CurrentKey();
      if (!keys_.contains(key)) keys_ << key;
    }
    nextItemNo_ = n + 1;
    d.First();
  } catch (...) {
    // Leaves the half-edited row before the handlers return, then passes the error on.
    if (d.IsEditing()) d.Cancel();
    restore();
    throw;
  }
  restore();
}

// ---------------------------------------------------------------- totals

bool TTrxList::totalsActive() const {
  // Header fields can be written only while the header is being edited or inserted, so detail
  // changes outside that leave the totals alone.
  return master_ && detail_ && master_->IsEditing() && !ItemTotalFieldName.isEmpty() &&
         !MasterTotalFieldName.isEmpty();
}

bool TTrxList::totalsValid(QStringList& masterFields, QStringList& itemFields) const {
  // The two name lists pair by position: the first item field feeds the first header field, and so
  // on.
  masterFields = SplitNames(MasterTotalFieldName);
  itemFields = SplitNames(ItemTotalFieldName);
  if (masterFields.size() != itemFields.size()) {
    ShowError(QStringLiteral("MasterTotalFieldName and ItemTotalFieldName not identical !"));
    return false;
  }
  return true;
}

std::vector<double> TTrxList::itemAmounts() const {
  std::vector<double> out;
  if (!detail_) return out;
  for (const QString& f : SplitNames(ItemTotalFieldName)) out.push_back(detail_->FieldByName(f).AsFloat());
  return out;
}

void TTrxList::adjustTotals(const std::vector<double>& oldAmounts, const std::vector<double>& newAmounts) {
  if (!totalsActive()) return;
  QStringList mf, itf;
  if (!totalsValid(mf, itf)) return;
  for (int i = 0; i < mf.size(); ++i) {
    Field& t = master_->FieldByName(mf[i]);
    const double oldV = i < int(oldAmounts.size()) ? oldAmounts[std::size_t(i)] : 0.0;
    const double newV = i < int(newAmounts.size()) ? newAmounts[std::size_t(i)] : 0.0;
    // A header total of 500 with a row changed from 100 to 130 becomes 530. A new row has old
    // amount 0, a deleted one new amount 0.
    t.SetValue(RoundAmount(t.AsFloat() - oldV + newV));
  }
}

// Replaces the header totals with sums over the detail rows, dropping any drift from the
// step-by-step adjustments.
void TTrxList::RecalcTotals() {
  if (!totalsActive()) return;
  QStringList mf, itf;
  if (!totalsValid(mf, itf)) return;
  Dataset& d = *detail_;
  std::vector<double> sums(std::size_t(mf.size()), 0.0);
  {
    ControlsOff off(d);
    const Dataset::Bookmark mark = d.GetBookmark();
    for (d.First(); !d.Eof(); d.Next())
      for (int i = 0; i < itf.size(); ++i) sums[std::size_t(i)] += d.FieldByName(itf[i]).AsFloat();
    if (mark && d.BookmarkValid(mark)) d.GotoBookmark(mark);
  }
  for (int i = 0; i < mf.size(); ++i) master_->FieldByName(mf[i]).SetValue(RoundAmount(sums[std::size_t(i)]));
}

// ---------------------------------------------------------------- header events

void TTrxList::masterBeforeInsert() {
  clearKeys();
  rowDeleted_ = false;
}

void TTrxList::masterBeforeEdit() {
  Rescan();
  rowDeleted_ = false;
}

void TTrxList::masterBeforeDelete() {
  // The key list must match the rows first, because each delete below looks up its key there and
  // removes it.
  Rescan();
  if (!CascadeDelete || !detail_ || !detail_->Active()) return;
  Dataset& d = *detail_;
  d.CheckBrowseMode();
  ControlsOff off(d);
  d.First();
  while (!d.IsEmpty()) {
    // Always deletes the first row until none is left, so the cursor position after a delete does
    // not matter.
    d.First();
    d.Delete();
  }
}

void TTrxList::masterBeforePost() {
  if (!detail_ || !detail_->Active()) return;
  detail_->First();
  if (DoNotPostIfNoDetail && detail_->IsEmpty()) {
    ShowInfo(QStringLiteral("Nothing to post !"));
    Abort();
  }
  // Renumbering is needed only when a delete may have left a gap. It runs before the totals, with
  // the detail handlers silenced.
  if (AutoRenumItemNo && rowDeleted_) RenumberItems();
  rowDeleted_ = false;
  RecalcTotals();
}

void TTrxList::masterAfterPostOrCancel() { clearKeys(); }

// ---------------------------------------------------------------- detail events

void TTrxList::detailNewRecord() {
  if (!ItemNoFieldName.isEmpty()) detail_->FieldByName(ItemNoFieldName).SetValue(nextItemNo_);
  // No index means an insert, so posting removes no old key; the zero amounts make the whole row
  // count as an increase.
  editIndex_ = -1;
  editKey_.clear();
  oldTotals_.assign(SplitNames(ItemTotalFieldName).size(), 0.0);
}

void TTrxList::detailBeforeEdit() {
  // Amounts and key are taken before the user changes them; after the post the old values would be
  // gone.
  oldTotals_ = itemAmounts();
  editKey_ = CurrentKey();
  editIndex_ = int(keys_.indexOf(editKey_));
}

void TTrxList::detailBeforeDelete() {
  oldTotals_ = itemAmounts();
  deleteIndex_ = int(keys_.indexOf(CurrentKey()));
}

void TTrxList::detailBeforePost() {
  const QString key = CurrentKey();
  const int at = int(keys_.indexOf(key));
  if (detail_->State() == DataSetState::Edit) {
    // With keys A, B, C and row B being edited, leaving B finds index 1 and passes, a new D is not
    // found and passes, but C finds index 2 and is refused.
    if (at >= 0 && editIndex_ >= 0 && at != editIndex_) {
      ShowError(QStringLiteral("Record Already Exist !"));
      Abort();
    }
  } else if (detail_->State() == DataSetState::Insert) {
    // An inserted row has no key of its own in the list yet, so any match is a duplicate.
    if (at >= 0) {
      ShowError(QStringLiteral("Record Already Entered !"));
      Abort();
    }
  }
}

void TTrxList::detailAfterDelete() {
  // Uses the index found before the delete, as the row's fields no longer give its key.
  if (deleteIndex_ >= 0 && deleteIndex_ < keys_.size()) keys_.removeAt(deleteIndex_);
  deleteIndex_ = -1;
  rowDeleted_ = true;
  adjustTotals(oldTotals_, std::vector<double>(oldTotals_.size(), 0.0));
}

void TTrxList::detailAfterPost() {
  // The edited row's old key goes and its new one is appended, so the list does not follow row
  // order. It serves for lookup only.
  if (editIndex_ >= 0 && editIndex_ < keys_.size()) keys_.removeAt(editIndex_);
  const QString key = CurrentKey();
  if (!keys_.contains(key)) keys_ << key;
  editIndex_ = -1;
  editKey_.clear();
  ++nextItemNo_;
  adjustTotals(oldTotals_, itemAmounts());
  oldTotals_.clear();
}
