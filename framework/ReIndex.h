#pragma once
// The Index Rebuilder: drops and re-creates the keys and indexes of chosen tables of the open
// school database, and can compact it (drop the backup tables that structure upgrades leave).
// The list holds "<All Tables>" and every table of the schema, sorted by name; Rebuild works
// through the checked tables behind a progress window ("Rebuild Index Files"), unchecks each one
// rebuilt and leaves the failed ones checked ("Unable To Rebuild <table> Index File !"). The
// caller closes the shared datasets before and reopens them after, and refuses while other users
// are connected.
#include <QDialog>

#include "DBStructureEngine.h"

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class DbConnection;

class TfrmReIndex : public QDialog {
  Q_OBJECT
 public:
  // The list is sorted by name and shown; the connection must be open.
  TfrmReIndex(DbConnection& db, TDBTableList& tables, QWidget* parent = nullptr);

  QListWidget* lstTable;
  QPushButton* btnRebuild;
  QPushButton* btnCancel;
  QCheckBox* chkCloseAfter;
  QCheckBox* chkCompact;

  // Checks or unchecks a table by name ("<All Tables>" for the first item).
  void SetChecked(const QString& tableName, bool checked);
  QStringList CheckedTables() const;  // without "<All Tables>"

 public Q_SLOTS:
  // Answers true when every checked table was rebuilt.
  bool btnRebuildClick();

 private:
  void lstTableClickCheck(QListWidgetItem* item);
  DbConnection& db_;
  TDBTableList& tables_;
  bool checking_ = false;
};

// Closes every other window (asking first), reconnects the database and shows the rebuilder
// modally; true when it closed with OK.
bool ShowIndexRebuilder(DbConnection& db, TDBTableList& tables);
