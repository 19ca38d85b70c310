#pragma once
// TTrxList, the document link: binds the header (master) dataset and the detail dataset of a
// document held in memory. It keeps the detail rows' keys unique within the document, numbers
// the items, keeps header totals in step with the item amounts, deletes the items with the
// header and refuses a header without items.
//
// The link hooks the events of both datasets: it wraps the handlers already set (a module sets
// its own handlers first, then assigns the datasets to the link) and puts them back when a
// dataset is replaced or the link is destroyed. Header: BeforeInsert, BeforeEdit, BeforeDelete,
// BeforePost, AfterPost, AfterCancel. Detail: OnNewRecord, BeforeEdit, BeforeDelete, BeforePost,
// AfterDelete, AfterPost.
//
// Messages: "Nothing to post !" (a header without items), "Record Already Exist !" (a row's key
// changed to another row's key), "Record Already Entered !" (a new row whose key is in the
// document), "MasterTotalFieldName and ItemTotalFieldName not identical !".
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/data/Dataset.h"

class TTrxList : public QObject {
  Q_OBJECT
 public:
  explicit TTrxList(QObject* owner = nullptr);
  ~TTrxList() override;

  void SetMasterTable(Dataset* master);
  Dataset* MasterTable() const { return master_; }
  void SetDetailTable(Dataset* detail);
  Dataset* DetailTable() const { return detail_; }

  // ";"-separated detail fields whose values, joined as text, form a row's key.
  QString KeyFields;
  // Detail field that receives item numbers (empty: no numbering).
  QString ItemNoFieldName;
  // ";"-separated detail amount fields and the header fields holding their sums (same count).
  QString ItemTotalFieldName;
  QString MasterTotalFieldName;
  bool AutoRenumItemNo = true;
  bool CascadeDelete = true;
  bool DoNotPostIfNoDetail = true;

  // Rebuilds the key list from the detail rows; the next item number becomes one more than the
  // larger of 1 and the highest item number.
  void Rescan();
  // Numbers the rows 1..n in the detail's current order (its handlers detached meanwhile).
  void RenumberItems();
  // Sets every header total to the sum of its item field (header in edit or insert only).
  void RecalcTotals();

  // State, for the document modules and tests.
  QStringList KeyList() const { return keys_; }
  int NextItemNo() const { return nextItemNo_; }
  // The key of the detail's active row.
  QString CurrentKey() const;

 private:
  struct SavedMaster {
    Dataset::Event beforeInsert, beforeEdit, beforeDelete, beforePost, afterPost, afterCancel;
  };
  struct SavedDetail {
    Dataset::Event onNewRecord, beforeEdit, beforeDelete, beforePost, afterDelete, afterPost;
  };
  void hookMaster();
  void unhookMaster();
  void hookDetail();
  void unhookDetail();
  void clearKeys();
  bool totalsActive() const;
  bool totalsValid(QStringList& masterFields, QStringList& itemFields) const;
  std::vector<double> itemAmounts() const;
  void adjustTotals(const std::vector<double>& oldAmounts, const std::vector<double>& newAmounts);

  void masterBeforeInsert();
  void masterBeforeEdit();
  void masterBeforeDelete();
  void masterBeforePost();
  void masterAfterPostOrCancel();
  void detailNewRecord();
  void detailBeforeEdit();
  void detailBeforeDelete();
  void detailBeforePost();
  void detailAfterDelete();
  void detailAfterPost();

  QPointer<Dataset> master_, detail_;
  // KeyFields split into its fields, for the text it was split from (asked for at every row).
  mutable QString keyText_;
  mutable QList<Field*> keyFields_;
  mutable const Dataset* keyFieldsOf_ = nullptr;
  mutable quint64 keyFieldsVersion_ = 0;
  SavedMaster savedMaster_;
  SavedDetail savedDetail_;
  bool masterHooked_ = false, detailHooked_ = false;
  QMetaObject::Connection masterGone_, detailGone_;

  QStringList keys_;
  int nextItemNo_ = 1;
  QString editKey_;
  int editIndex_ = -1;
  int deleteIndex_ = -1;
  bool rowDeleted_ = false;
  std::vector<double> oldTotals_;
};
