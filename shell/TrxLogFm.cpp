/*
 * Shows the TrxLog table in a modal dialog and lets the user narrow, search, purge and print it.
 * One read-only query feeds the grid, the history box and the print command, so filter and cursor
 * position are shared by all of them. The button handlers only gather input; SetFilterConditions,
 * LocateRow and PurgeUntil do the work and can be called without the small dialogs. The conditions
 * are held in filter_, which the query's OnFilterRecord callback reads for each row it tests.
 * ShowTransactionLog checks the user's rights before opening the viewer, while ShowTrxLogViewer
 * opens it directly.
 */
#include "TrxLogFm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>

#include "framework/TrxLog.h"
#include "platform/widgets/MsgDlg.h"
#include "framework/General.h"
#include "framework/SysMems.h"
#include "framework/Translat.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DialogLayout.h"
#include "platform/widgets/PictureMask.h"
#include "shell/TrxLogPr.h"
#include "shell/TrxLogRp.h"
#include "platform/widgets/Translatable.h"

namespace {
// A value matches at the start of the text; "%" stands for any run of characters.
bool LikeStart(const QString& text, const QString& pattern) {
  QStringList parts;
  // The pieces between the "%" signs are escaped, so a dot or bracket typed by the user stands for
  // itself. "A%5" becomes "^A.*5", which matches "ab-15x"; there is no end anchor.
  for (const QString& part : pattern.split(QLatin1Char('%'))) parts << QRegularExpression::escape(part);
  const QString rx = QStringLiteral("^") + parts.join(QStringLiteral(".*"));
  // The dot must match line breaks too, because a HISTORY text runs over several lines.
  return QRegularExpression(rx, QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption)
      .match(text)
      .hasMatch();
}

// A month-first date ("mm/dd/yyyy").
bool MonthFirstDate(const QString& text, QDate& date) {
  const QStringList p = text.trimmed().split(QLatin1Char('/'));
  if (p.size() != 3) return false;
  bool ok1, ok2, ok3;
  int y = p[2].toInt(&ok3);
  // Years of one or two digits get a century: 49 becomes 2049 and 50 becomes 1950, so "3/7/24" is
  // 7 March 2024.
  if (ok3 && p[2].size() <= 2) y += y < 50 ? 2000 : 1900;
  // The date is assigned even when the answer is false, so callers must look at the result before
  // using it.
  date = QDate(y, p[0].toInt(&ok1), p[1].toInt(&ok2));
  return ok1 && ok2 && ok3 && date.isValid();
}
}  // namespace

// ---------------------------------------------------------------- the viewer's entry points

void ShowTrxLogViewer(DbConnection& connection, QWidget* parent) {
  TfrmTrxLog viewer(connection, parent);
  viewer.exec();
}

void ShowTransactionLog(DbConnection* connection, QWidget* parent) {
  // Without SysMem there is no known user, which counts as no right.
  if (!SysMem || !(SysMem->Supervisor || SysMem->ServiceUser)) {
    ShowInfo(QStringLiteral("Access Denied ! You Must Be A Supervisor To View Transaction Log."));
    return;
  }
  if (!connection) return;
  ShowTrxLogViewer(*connection, parent);
}

// ---------------------------------------------------------------- TfrmTrxLog

TfrmTrxLog::TfrmTrxLog(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db) {
  setObjectName(QStringLiteral("frmTrxLog"));
  setWindowTitle(QStringLiteral("Transaction Log"));
  setMinimumSize(570, 439);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

  sqlTrxLog = new SqlQuery(this);
  sqlTrxLog->setObjectName(QStringLiteral("sqlTrxLog"));
  sqlTrxLog->SetConnection(&db_);
  sqlTrxLog->SetSQL(QStringLiteral("SELECT * FROM TrxLog ORDER BY LogDate"));
  sqlTrxLog->SetReadOnly(true);
  dsTrxLog = new DataSource(this);
  dsTrxLog->SetDataSet(sqlTrxLog);

  grdLog = new qv::widgets::DBGrid(this);
  grdLog->setObjectName(QStringLiteral("grdLog"));
  grdLog->SetDataSource(dsTrxLog);
  grdLog->SetColumns({{"LOGDATE", 21, "Log.Date"}, {"LOGTYPE", 8, "Log.Type"},
                       {"REMARK", 37, "Remark"}, {"SOURCE", 6, "Source"},
                       {"DOCNO", 12, "Doc. No."}, {"DOCTYPE", 7, "Doc. Type"},
                       {"CARDID", 12, "Card ID"}, {"USERID", 9, "User"}});
  grdLog->SetEditing(false);
  memHistory = new QTextEdit(this);
  memHistory->setObjectName(QStringLiteral("memHistory"));
  memHistory->setReadOnly(true);
  // The history consists of lines padded into columns; wrapping them or using a proportional font
  // would break the alignment.
  memHistory->setLineWrapMode(QTextEdit::NoWrap);
  memHistory->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memHistory->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memHistory->setFontFamily(QStringLiteral("Courier New"));
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(grdLog);
  split->addWidget(memHistory);

  auto button = [this](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    // Otherwise a QPushButton in a dialog is an auto-default button and the Enter key could press
    // it.
    b->setAutoDefault(false);
    return b;
  };
  btnFilter = button("btnFilter", QStringLiteral("&Filter"));
  btnLocate = button("btnLocate", QStringLiteral("&Locate"));
  btnPurge = button("btnPurge", QStringLiteral("&Purge"));
  btnPrint = button("btnPrint", QStringLiteral("Print"));
  btnClose = button("btnClose", QStringLiteral("Close"));
  connect(btnFilter, &QPushButton::clicked, this, &TfrmTrxLog::btnFilterClick);
  connect(btnLocate, &QPushButton::clicked, this, &TfrmTrxLog::btnLocateClick);
  connect(btnPurge, &QPushButton::clicked, this, &TfrmTrxLog::btnPurgeClick);
  connect(btnPrint, &QPushButton::clicked, this, &TfrmTrxLog::btnPrintClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  // Closing (Close, the cancel key or the title bar) closes the query.
  connect(this, &QDialog::finished, this, [this] { sqlTrxLog->Close(); });

  auto* lay = new QVBoxLayout(this);
  lay->addWidget(split, 1);
  lay->addLayout(qv::widgets::ButtonRow({btnPrint, btnClose}, {btnFilter, btnLocate, btnPurge}));

  // Only a notification without a field refreshes the history here; moving to another row is
  // served by AfterScroll below.
  connect(dsTrxLog, &DataSource::DataChanged, this, [this](Field* f) {
    if (!f) ShowHistory();
  });
  sqlTrxLog->AfterScroll = [this](Dataset&) { ShowHistory(); };
  // A row must meet every condition. The keys are upper-case names from FilterFields, since
  // SetFilterConditions stores no others.
  sqlTrxLog->OnFilterRecord = [this](Dataset& ds) {
    for (auto it = filter_.cbegin(); it != filter_.cend(); ++it) {
      const Field& f = ds.FieldByName(it.key());
      if (it.key() == u"LOGDATE") {
        QDate d;
        // The result needs no check: SetFilterConditions refuses a date that does not convert
        // before it reaches filter_. Only the day is compared, so the time of the log row does not
        // matter.
        MonthFirstDate(it.value(), d);
        if (f.AsDateTime().date() != d) return false;
      } else if (!LikeStart(f.AsString(), it.value())) {
        return false;
      }
    }
    return true;
  };
  resize(760, 520);
  // Opened last, so that the handlers above are already in place when the first row arrives.
  sqlTrxLog->Open();
}

TfrmTrxLog::~TfrmTrxLog() = default;

// Upper case is required, as SetFilterConditions and LocateRow convert the field name they are
// given to upper case. HISTORY can be searched although the grid has no column for it.
QStringList TfrmTrxLog::FilterFields() {
  return {QStringLiteral("LOGDATE"), QStringLiteral("LOGTYPE"), QStringLiteral("REMARK"),
          QStringLiteral("SOURCE"),  QStringLiteral("DOCNO"),   QStringLiteral("DOCTYPE"),
          QStringLiteral("CARDID"),  QStringLiteral("USERID"),  QStringLiteral("HISTORY")};
}

void TfrmTrxLog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for instance when a minimized window is
  // restored; they need no new translation.
  if (!e->spontaneous()) TranslateForm(this);
}

void TfrmTrxLog::closeEvent(QCloseEvent* e) {
  sqlTrxLog->Close();
  QDialog::closeEvent(e);
}

// Clears the box when the query is closed or has no row, so that no text of an earlier row
// remains.
void TfrmTrxLog::ShowHistory() {
  memHistory->setPlainText(sqlTrxLog->Active() && !sqlTrxLog->IsEmpty()
                               ? sqlTrxLog->FieldByName(QStringLiteral("HISTORY")).AsString()
                               : QString());
}

bool TfrmTrxLog::SetFilterConditions(const QMap<QString, QString>& conditions) {
  // The new conditions are collected apart and replace filter_ only when all are valid, so a wrong
  // date leaves the current filter working. Unknown fields and empty values are skipped.
  QMap<QString, QString> next;
  for (auto it = conditions.cbegin(); it != conditions.cend(); ++it) {
    const QString field = it.key().toUpper();
    if (!FilterFields().contains(field) || it.value().isEmpty()) continue;
    if (field == u"LOGDATE") {
      QDate d;
      if (!MonthFirstDate(it.value(), d)) {
        ShowError(QStringLiteral("'") + it.value() + QStringLiteral("' is not a valid date"));
        return false;
      }
    }
    next.insert(field, it.value());
  }
  filter_ = next;
  // Filtering goes off first and comes back on only when conditions remain, which is how an empty
  // map shows every row.
  sqlTrxLog->SetFiltered(false);
  if (!filter_.isEmpty()) sqlTrxLog->SetFiltered(true);
  sqlTrxLog->First();
  ShowHistory();
  return true;
}

bool TfrmTrxLog::LocateRow(const QString& field, const QString& text) {
  return sqlTrxLog->Locate(field.toUpper(), text, loCaseInsensitive | loPartialKey);
}

int TfrmTrxLog::PurgeUntil(const QDate& date) {
  // With 31 March, a row logged on 30 March at 23:59 is deleted and one of 31 March at 08:00
  // stays. The number returned is that of the DELETE and does not depend on the filter in the
  // viewer.
  const int n = db_.ExecuteNonQuery(QStringLiteral("DELETE FROM TrxLog WHERE LogDate <= ?"),
                                    {QDateTime(date, QTime(0, 0))});
  // The controls are held off while the query is closed and opened again, so the grid does not
  // follow the steps between; the history box is then refreshed explicitly.
  sqlTrxLog->DisableControls();
  sqlTrxLog->Close();
  sqlTrxLog->Open();
  sqlTrxLog->EnableControls();
  ShowHistory();
  return n;
}

void TfrmTrxLog::btnFilterClick() {
  QDialog dlg(this);
  dlg.setObjectName(QStringLiteral("dlgFilter"));
  dlg.setWindowTitle(QStringLiteral("Filter"));
  auto* form = new QFormLayout;
  QMap<QString, QLineEdit*> edits;
  for (const QString& f : FilterFields()) {
    // Starts from the conditions in force, so the user changes the current filter instead of
    // typing it again.
    auto* e = new QLineEdit(filter_.value(f), &dlg);
    e->setObjectName(QStringLiteral("edt") + f);
    if (f == u"LOGDATE") e->setPlaceholderText(QStringLiteral("mm/dd/yyyy"));
    form->addRow(sqlTrxLog->FieldByName(f).FieldName(), e);
    edits.insert(f, e);
  }
  auto* ok = new QPushButton(QStringLiteral("&Ok"), &dlg);
  auto* clear = new QPushButton(QStringLiteral("C&lear"), &dlg);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dlg);
  connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
  // Empties the boxes only; the rows change when Ok is chosen. Capturing edits by reference works
  // because the map and the dialog live in the same function.
  connect(clear, &QPushButton::clicked, &dlg, [&edits] {
    for (QLineEdit* e : edits) e->clear();
  });
  auto* lay = new QVBoxLayout(&dlg);
  lay->addWidget(new QLabel(QStringLiteral("Values match at the start; % matches anything."), &dlg));
  lay->addLayout(form);
  lay->addLayout(qv::widgets::ButtonRow({ok, cancel}, {clear}));
  // A refused date brings the dialog back with the typed values still in it; only Cancel or an
  // accepted filter leaves the loop.
  for (;;) {
    if (dlg.exec() != QDialog::Accepted) return;
    QMap<QString, QString> conds;
    for (auto it = edits.cbegin(); it != edits.cend(); ++it) conds.insert(it.key(), it.value()->text());
    if (SetFilterConditions(conds)) return;
  }
}

void TfrmTrxLog::btnLocateClick() {
  QDialog dlg(this);
  dlg.setObjectName(QStringLiteral("dlgLocate"));
  dlg.setWindowTitle(QStringLiteral("Locate"));
  auto* cbo = new QComboBox(&dlg);
  cbo->addItems(FilterFields());
  cbo->setCurrentText(QStringLiteral("REMARK"));
  auto* edt = new QLineEdit(&dlg);
  auto* ok = new QPushButton(QStringLiteral("&Ok"), &dlg);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dlg);
  connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Field"), cbo);
  form->addRow(QStringLiteral("Value"), edt);
  auto* lay = new QVBoxLayout(&dlg);
  lay->addLayout(form);
  lay->addLayout(qv::widgets::ButtonRow({ok, cancel}));
  // An empty value ends the command quietly, without a search or a "not found" message.
  if (dlg.exec() != QDialog::Accepted || edt->text().isEmpty()) return;
  if (!LocateRow(qv::widgets::CurrentDesignText(cbo), edt->text())) ShowInfo(QStringLiteral("Record Not Found !"));
}

void TfrmTrxLog::btnPurgeClick() {
  TfrmPurgeLog dlg(this);
  // Nothing is deleted unless the purge dialog is accepted; its date goes to PurgeUntil as it is.
  if (dlg.exec() != QDialog::Accepted) return;
  PurgeUntil(dlg.Date());
}

// Hands over the viewer's own open query, with whatever filter is set, and not a fresh one.
void TfrmTrxLog::btnPrintClick() { ShowTrxLogPrint(this, *sqlTrxLog); }
