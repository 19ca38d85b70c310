#pragma once
// TfrmPurgeLog, the purge dialog of the audit-log viewer: the date up to which log rows are
// deleted.
#include <QDate>
#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmPurgeLog : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmPurgeLog(QWidget* parent = nullptr);
  QLineEdit* edtDate;
  QPushButton *btnOk, *btnCancel;
  // The last day of the month before last (the day before the first of the previous month).
  static QDate ProposedDate(const QDate& today);
  QDate Date() const;

 public Q_SLOTS:
  void btnOkClick();
};
