/*
 * Prints the transaction log rows that match a date range and, if given, one user and one document
 * number. The constructor builds the criteria edits, ties the query to the report through a
 * pipeline and fills the user list. Before the dialog is shown, TakeRangeFrom proposes dates from
 * the viewer's rows. On Print, OpenLog turns the criteria into a parameterised query, and the base
 * class prints only if that query opened.
 */
#include "TrxLogRp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>

#include "platform/data/Dataset.h"
#include "platform/widgets/MsgDlg.h"
#include "framework/General.h"
#include "platform/data/SqlDataset.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Translatable.h"

TrepPrnLog::TrepPrnLog(QWidget* owner) : TrepRbRep(owner) {
  setObjectName(QStringLiteral("repPrnLog"));
  setWindowTitle(QStringLiteral("Print Transaction Log"));
  QGridLayout* g = CriteriaLayout();
  edtFromDate = new QLineEdit(gbCriteria);
  edtFromDate->setObjectName(QStringLiteral("edtFromDate"));
  edtFromDate->setInputMask(QStringLiteral("99/99/9999;_"));
  edtToDate = new QLineEdit(gbCriteria);
  edtToDate->setObjectName(QStringLiteral("edtToDate"));
  edtToDate->setInputMask(QStringLiteral("99/99/9999;_"));
  cboUserID = new QComboBox(gbCriteria);
  cboUserID->setObjectName(QStringLiteral("cboUserID"));
  cboUserID->setEditable(true);
  cboUserID->setInsertPolicy(QComboBox::NoInsert);
  edtDocNo = new QLineEdit(gbCriteria);
  edtDocNo->setObjectName(QStringLiteral("edtDocNo"));
  chkDetail = new QCheckBox(QStringLiteral("Print Detail"), gbCriteria);
  chkDetail->setObjectName(QStringLiteral("chkDetail"));
  chkDetail->setChecked(true);
  g->addWidget(new QLabel(QStringLiteral("From Date"), gbCriteria), 0, 0);
  g->addWidget(edtFromDate, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), 0, 2);
  g->addWidget(edtToDate, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("User ID"), gbCriteria), 1, 0);
  g->addWidget(cboUserID, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("DocNo"), gbCriteria), 1, 2);
  g->addWidget(edtDocNo, 1, 3);
  // textEdited fires for typing but not for setText, so the separate end date that TakeRangeFrom
  // sets is not overwritten.
  g->addWidget(chkDetail, 2, 1);
  // Changing the start copies it into the end.
  connect(edtFromDate, &QLineEdit::textEdited, this, [this](const QString& t) { edtToDate->setText(t); });

  sqlTrxLog = new SqlQuery(this);
  sqlTrxLog->Name = QStringLiteral("sqlTrxLog");
  sqlTrxLog->SetConnection(Connection());
  // plLog_ keeps ownership of the pipeline; the report gets the bare pointer.
  plLog_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plTrxLog"), sqlTrxLog);
  AddPipeline(plLog_.get());
  AddReportVariable(QStringLiteral("Print_Detail"), FieldType::Boolean);
  FormCreate();

  // The blank entry stands for all users: OpenLog then leaves the user condition out.
  cboUserID->addItem(QString());
  if (DbConnection* db = Connection(); db && db->Connected()) {
    try {
      QSqlQuery q = db->Execute(QStringLiteral("SELECT Code, Name FROM Users WHERE Code not in ('SYSDBA') ORDER BY Code"));
      // The visible text is code, tab, name, while the item data holds the bare code that OpenLog
      // looks at first.
      while (q.next()) cboUserID->addItem(q.value(0).toString().trimmed() + QLatin1Char('\t') + q.value(1).toString(),
                                          q.value(0).toString().trimmed());
    } catch (const std::exception&) {
    }
  }
}

// Defined here because the header only forward-declares DatasetPipeline, and unique_ptr needs the
// complete type to delete it.
TrepPrnLog::~TrepPrnLog() = default;

// Reads the dates of the first and last row as they stand, so the rows must be in ascending
// LOGDATE order. An inactive or empty dataset leaves the edits unchanged.
void TrepPrnLog::TakeRangeFrom(Dataset& log) {
  Dataset* ds = &log;
  if (!ds->Active() || ds->IsEmpty()) return;
  const Dataset::Bookmark mark = ds->GetBookmark();
  ds->DisableControls();
  ds->First();
  edtFromDate->setText(DateToStr(ds->FieldByName(QStringLiteral("LOGDATE")).AsDateTime().date()));
  ds->Last();
  edtToDate->setText(DateToStr(ds->FieldByName(QStringLiteral("LOGDATE")).AsDateTime().date()));
  if (ds->BookmarkValid(mark)) ds->GotoBookmark(mark);
  ds->EnableControls();
}

// The start date is tested before the end date, and the first one that fails gets the focus. In
// that case the query is not touched.
bool TrepPrnLog::OpenLog() {
  QDate from, to;
  for (auto [edit, date] : {std::pair{edtFromDate, &from}, std::pair{edtToDate, &to}}) {
    if (!TryStrToDate(edit->text(), *date) || !date->isValid()) {
      ShowError(QStringLiteral("'") + edit->text() + QStringLiteral("' is not a valid date"));
      edit->setFocus();
      return false;
    }
  }
  QString user = cboUserID->currentData().toString();
  // Without item data the text up to the tab counts, so "A01" followed by a tab and a name gives
  // "A01".
  if (user.isEmpty()) user = qv::widgets::CurrentDesignText(cboUserID).section(QLatin1Char('\t'), 0, 0).trimmed();
  const QString docNo = edtDocNo->text().trimmed();
  // Conditions are added only for filled criteria, and the same tests below decide which
  // parameters are set; the two must stay in step.
  QString sql = QStringLiteral("SELECT * FROM TrxLog WHERE ");
  if (!user.isEmpty()) sql += QStringLiteral("UserID = :UserID AND ");
  if (!docNo.isEmpty()) sql += QStringLiteral("DocNo = :DocNo AND ");
  sql += QStringLiteral("LogDate BETWEEN :FromDate AND :ToDate ORDER BY LogDate");
  sqlTrxLog->Close();
  sqlTrxLog->SetConnection(Connection());
  sqlTrxLog->ClearParams();
  sqlTrxLog->SetSQL(sql);
  if (!user.isEmpty()) sqlTrxLog->SetParam(QStringLiteral("UserID"), user);
  if (!docNo.isEmpty()) sqlTrxLog->SetParam(QStringLiteral("DocNo"), docNo);
  sqlTrxLog->SetParam(QStringLiteral("FromDate"), QDateTime(from, QTime(0, 0, 0)));
  // BETWEEN includes both ends, so the time 23:59:59 brings in rows logged during the last day.
  // With the same date twice the range covers that day from 00:00:00.
  sqlTrxLog->SetParam(QStringLiteral("ToDate"), QDateTime(to, QTime(23, 59, 59)));
  return qv::widgets::Guarded([this] { sqlTrxLog->Open(); });
}

// The variables are set before the base class starts printing, so the report sees the current
// state of the check box.
void TrepPrnLog::btnPrintClick(QAbstractButton* sender) {
  if (!OpenLog()) return;
  SetReportVariable(QStringLiteral("Rep_Title"), QStringLiteral("Transaction Log"));
  SetReportVariable(QStringLiteral("Print_Detail"), chkDetail->isChecked());
  TrepRbRep::btnPrintClick(sender);
}

void ShowTrxLogPrint(QWidget* viewer, Dataset& log) {
  auto* rep = new TrepPrnLog(viewer);
  rep->setWindowFlag(Qt::Window);
  rep->setWindowModality(Qt::ApplicationModal);
  rep->TakeRangeFrom(log);
  QPointer<TrepPrnLog> guard(rep);
  rep->show();
  // Modal: wait until it is closed (it frees itself on close).
  QEventLoop loop;
  QObject::connect(rep, &QObject::destroyed, &loop, &QEventLoop::quit);
  if (guard) loop.exec();
}
