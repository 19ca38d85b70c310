#pragma once
// The audit-log viewer "Transaction Log" (TfrmTrxLog): every TrxLog row by date in a read-only
// grid, the History of the current row below it, and the commands Filter, Locate, Purge, Print
// and Close.
#include <QDate>
#include <QDialog>
#include <QMap>
#include <QString>

class DataSource;
class DbConnection;
class QLineEdit;
class QPushButton;
class QTextEdit;
class SqlQuery;
namespace qv::widgets {
class DBGrid;
}

class TfrmTrxLog : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmTrxLog(DbConnection& db, QWidget* parent = nullptr);
  ~TfrmTrxLog() override;

  SqlQuery* sqlTrxLog;
  DataSource* dsTrxLog;
  qv::widgets::DBGrid* grdLog;
  QTextEdit* memHistory;
  QPushButton *btnFilter, *btnLocate, *btnPurge, *btnPrint, *btnClose;

  // The fields the filter and locate dialogs offer.
  static QStringList FilterFields();
  // The filter: per field a value; a value matches at the start of the field's text (a "%" is a
  // wildcard anywhere), case-insensitive; LogDate takes a month-first date and matches that day.
  // An empty map shows every row. Answers false (after an error box) on a date that does not
  // convert.
  bool SetFilterConditions(const QMap<QString, QString>& conditions);
  QMap<QString, QString> FilterConditions() const { return filter_; }
  // Locate: the first row whose field starts with the text, not case-sensitive.
  bool LocateRow(const QString& field, const QString& text);
  // Deletes every row up to midnight at the start of the day, then reads the rows again.
  int PurgeUntil(const QDate& date);

 public Q_SLOTS:
  void btnFilterClick();
  void btnLocateClick();
  void btnPurgeClick();
  void btnPrintClick();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void ShowHistory();
  DbConnection& db_;
  QMap<QString, QString> filter_;
};

// Opens the viewer (modal) on a connection.
void ShowTrxLogViewer(DbConnection& connection, QWidget* parent = nullptr);
// Tools > Audit Log: only for a supervisor or the service user; anyone else is refused with an
// information box.
void ShowTransactionLog(DbConnection* connection, QWidget* parent = nullptr);
