#pragma once
// TdmFees, the fee collection document: for one class, one fee code and one year (STUFEE) every
// active student of the class gets a receipt number and an amount (STUFEED). The batch-entry
// document configured for fees; what is its own is the receipt series of generation:
// the first new row takes the header's first receipt, or, when the collection has rows, the
// receipt after the one with the largest trailing number; each further row the next. The whole
// series is worked out before a row is added, so a receipt that cannot be continued adds none.
// Before a post, rows whose item number another row has (students who left the class are all
// numbered 0) get numbers after the highest: the number is part of the stored row's key.
#include <QString>
#include <QStringList>

#include "framework/kvBatchDoc.h"

// The receipt after the given one: its trailing number plus one, the prefix kept, a zero-padded
// width kept (R0009 -> R0010), an unpadded number widened (R9 -> R10). A receipt without trailing
// digits, or a result longer than the receipt column, is refused (EQuorvelError naming it).
QString NextReceipt(const QString& receipt);
// Refuses (EQuorvelError naming it) a receipt the series cannot continue from: one without
// trailing digits or longer than the receipt column.
void CheckReceipt(const QString& receipt);
// Of the stored receipts, the one with the largest trailing number (R10 over R9); receipts without
// trailing digits are not numbered and are passed over. Empty: none numbered.
QString HighestReceipt(const QStringList& receipts);

class TdmFees : public TdmBatchDoc {
  Q_OBJECT
 public:
  static constexpr int RecNoSize = 10;

  explicit TdmFees(DbConnection* connection, QObject* owner = nullptr);

  // The document list for the module's Session: with the class-level switch on, a user who is
  // neither supervisor nor service user sees the collections of his form classes only.
  void ApplySessionList();
  // The classes the header offers, open classes in standard and position order. With the
  // class-level switch on, a user who is neither supervisor nor service user gets only his form
  // classes, then the classes he teaches a subject in (he may choose them; the class check still
  // refuses him their collections).
  QStringList ClassChoices() const;

 private:
  // The fee document's definition; its generation hooks call the TdmFees they are given.
  static TBatchDocDef Definition();
  void startReceipts();
  void nextReceipt(Dataset& detail);
  void uniqueItemNumbers();

  QStringList receipts_;  // the receipts of the rows generation adds, in order
};
