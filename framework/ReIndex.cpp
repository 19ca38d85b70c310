/*
 * Lets the user choose tables in a checkable list and rebuilds their indexes one after another
 * behind a progress window. Row 0 stands for the whole list and the tables start at row 1, which
 * is why the loops over tables begin at 1. checking_ is raised while btnRebuildClick or the
 * handler itself moves check marks in bulk, so that itemChanged is not answered as if the user had
 * clicked. ShowIndexRebuilder renews the connection before it opens the dialog modally.
 */
#include "ReIndex.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/widgets/MsgDlg.h"
#include "FormFuc.h"
#include "ProgressDlg.h"
#include "platform/db/Connection.h"
#include "platform/widgets/Translatable.h"

namespace {
const QString kAll = QStringLiteral("<All Tables>");
}

TfrmReIndex::TfrmReIndex(DbConnection& db, TDBTableList& tables, QWidget* parent)
    : QDialog(parent), db_(db), tables_(tables) {
  setObjectName(QStringLiteral("frmReIndex"));
  setWindowTitle(QStringLiteral("Index Rebuilder"));
  lstTable = new QListWidget(this);
  lstTable->setObjectName(QStringLiteral("lstTable"));
  btnRebuild = new QPushButton(QStringLiteral("Re&build"), this);
  btnRebuild->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  chkCloseAfter = new QCheckBox(QStringLiteral("Close After Rebuild"), this);
  chkCloseAfter->setChecked(true);
  chkCompact = new QCheckBox(QStringLiteral("Compact Database"), this);
  auto* side = new QVBoxLayout;
  side->addWidget(btnRebuild);
  side->addWidget(btnCancel);
  side->addWidget(chkCloseAfter);
  side->addWidget(chkCompact);
  side->addStretch();
  auto* lay = new QHBoxLayout(this);
  lay->addWidget(lstTable, 1);
  lay->addLayout(side);

  // Sorts the caller's own list through the reference, so the new order outlives the dialog.
  tables_.SortByName();
  // "<All Tables>" in the language of the interface; the tables by their names.
  QListWidgetItem* all = qv::widgets::AddFixedItem(lstTable, kAll);
  all->setFlags(all->flags() | Qt::ItemIsUserCheckable);
  all->setCheckState(Qt::Checked);
  for (int i = 0; i < tables_.Count(); ++i) {
    auto* it = new QListWidgetItem(tables_.Items(i).TableName, lstTable);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
  }
  lstTable->setCurrentRow(0);
  // Connected after the list is filled, so the first check marks do not run the handler.
  connect(lstTable, &QListWidget::itemChanged, this, &TfrmReIndex::lstTableClickCheck);
  connect(btnRebuild, &QPushButton::clicked, this, &TfrmReIndex::btnRebuildClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Checking a single table takes the mark off row 0, since the two choices exclude each other.
// Unchecking changes nothing else, and row 0 does not come back by itself when no table is left
// checked.
void TfrmReIndex::lstTableClickCheck(QListWidgetItem* item) {
  if (checking_ || !item || lstTable->row(item) == 0 || item->checkState() != Qt::Checked) return;
  checking_ = true;
  lstTable->item(0)->setCheckState(Qt::Unchecked);
  checking_ = false;
}

// The change raises itemChanged just as a click does, so checking a table here also clears row 0.
// A name that matches no row is ignored.
void TfrmReIndex::SetChecked(const QString& tableName, bool checked) {
  for (int i = 0; i < lstTable->count(); ++i)
    if (lstTable->item(i)->text().compare(tableName, Qt::CaseInsensitive) == 0)
      lstTable->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QStringList TfrmReIndex::CheckedTables() const {
  QStringList out;
  for (int i = 1; i < lstTable->count(); ++i)
    if (lstTable->item(i)->checkState() == Qt::Checked) out << lstTable->item(i)->text();
  return out;
}

bool TfrmReIndex::btnRebuildClick() {
  checking_ = true;
  QListWidgetItem* all = lstTable->item(0);
  // Row 0 counts as chosen when it is merely the current row, even without its mark. The choice is
  // turned into marks on the tables, so the loop below has one rule to follow.
  if (lstTable->currentRow() == 0 || all->checkState() == Qt::Checked) {
    all->setCheckState(Qt::Unchecked);
    for (int i = 1; i < lstTable->count(); ++i) lstTable->item(i)->setCheckState(Qt::Checked);
  }
  checking_ = false;
  bool allDone = true;
  {
    TProgressDlg progress;
    progress.SetCaption(QStringLiteral("Rebuild Index Files"));
    progress.SetLabel1(QStringLiteral("Database ") + db_.DatabaseName());
    progress.Show();
    const int count = lstTable->count();
    // Compacting drops only the backup tables the structure engine marks complete and whose
    // table holds every row; a backup still needed for recovery is kept.
    if (chkCompact->isChecked()) {
      progress.SetLabel2(QStringLiteral("Compact Database"));
      TDbUi ui;
      ui.Confirm = [](const QString&, const QString& text) { return AskYesNo(text); };
      ui.Information = [](const QString& text) { ShowInfo(text); };
      // Compacting is given every table of the list, whatever is checked.
      CompactDatabase(db_, tables_.Names(), &ui);
    }
    for (int i = 1; i < count; ++i) {
      QListWidgetItem* it = lstTable->item(i);
      progress.SetLabel2(QStringLiteral("Reindex Table - ") + it->text());
      if (it->checkState() == Qt::Checked) {
        bool ok = false;
        // An exception counts as a failure of this table alone, so the remaining ones still get
        // their turn. A name the list cannot find fails the same way.
        try {
          const TDBStructure* def = tables_.Find(it->text());
          ok = def && RebuildTableIndexes(*def, db_);
        } catch (const std::exception&) {
          ok = false;
        }
        if (ok) {
          it->setCheckState(Qt::Unchecked);
        } else {
          allDone = false;
          ShowError(QStringLiteral("Unable To Rebuild ") + it->text() + QStringLiteral(" Index File !"));
        }
      }
      // With row 0 and four tables count is 5: the first table gives 200 / 5 = 40, the last 500 /
      // 5 = 100. qint64 keeps the product from overflowing.
      progress.SetProgress(int((qint64(i) * 100 + 100) / count));
    }
    progress.Close();
  }
  checking_ = true;
  all->setCheckState(Qt::Checked);
  checking_ = false;
  if (allDone) {
    ShowInfo(QStringLiteral("Rebuild Index Completed."));
    // After a failure the dialog stays open whatever the box says.
    if (chkCloseAfter->isChecked()) accept();
  } else {
    ShowInfo(QStringLiteral("Some Of The Index Not Build !"));
  }
  return allDone;
}

bool ShowIndexRebuilder(DbConnection& db, TDBTableList& tables) {
  if (!CloseAllForms(true)) return false;
  db.Disconnect();
  db.Connect();
  TfrmReIndex form(db, tables, MainForm());
  return form.exec() == QDialog::Accepted;
}
