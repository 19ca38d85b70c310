/*
 * Builds the dialog that sends master data to the remote results database, and runs its two
 * actions. The constructor lays out the controls and then calls openRemote, which enables Export
 * and Delete only once the connection stands. Each action checks the connection again, asks the
 * user, and hands the work to a TWebMarkExport made for that one run over the local and remote
 * databases. Errors travel up as exceptions to the Guarded call around each click. Closing the
 * dialog disconnects the remote database.
 */
#include "kdWebMarkExp.h"
#include "framework/SchoolCode.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

#include "exchange/WebMarkExpData.h"
#include "exchange/kdWebDb.h"
#include "framework/Translat.h"
#include "framework/CodeRange.h"
#include "framework/ProgressDlg.h"
#include "framework/SqlFuc.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"

namespace {
// What each export says: its word in the question, caption, completion and name in the failure.
struct TExportTexts {
  const char* Word;
  const char* Caption;
  const char* Done;
  const char* Name;
};
// Indexed by the radio button's id, which is also cast to TWebExport, so the order here, the order
// of the button captions and the enum values must agree. There are seven entries for ids 0 to 6;
// id 7, All, is handled before this table is read.
constexpr TExportTexts kTexts[] = {
    {"School", "Process Update School information", "Update School Process Completed.", "School"},
    {"Student Master", "Process Update Students data", "Update Students Process Completed. Total Records: ", "Students"},
    {"Class Detail", "Process Update Class data", "Update Class Process Completed.", "Class"},
    {"Subject", "Process Update Subject data", "Update Subject Process Completed.", "Subject"},
    {"Test setting", "Process Update TestFile Setting", "Update TestFile Process Completed.", "TestFile"},
    {"Comment", "Process Update Comment data", "Update Comment Process Completed.", "Comment"},
    {"Users", "Process Update Users data", "Update Users Process Completed.", "Users"},
};
}  // namespace

TfrmWebMarkExp::TfrmWebMarkExp(TdmMain& main, QWidget* owner) : QDialog(owner), main_(main) {
  setObjectName(QStringLiteral("frmWebMarkExp"));
  setWindowTitle(QStringLiteral("Export Master File to Web Server"));
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(QStringLiteral("\nThis process will export School, Student, Class, Subject,\n"
                                         "Test File, Comment and Users data to the Web server."),
                          this));
  auto* box = new QGroupBox(this);
  box->setObjectName(QStringLiteral("rgrpSelect"));
  auto* grid = new QGridLayout(box);
  rgrpSelect = new QButtonGroup(this);
  // The position in this list becomes the button's id, so a new or moved item also changes kTexts
  // and the test for 7 in btnExportClick.
  const QStringList items{"School", "Student", "Class", "Subject", "TestFile", "Coment", "User", "All"};
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], box);
    rgrpSelect->addButton(b, i);
    // Four buttons to a row: item 5 goes to row 1, column 1.
    grid->addWidget(b, i / 4, i % 4);
  }
  rgrpSelect->button(0)->setChecked(true);
  v->addWidget(box);
  rngClass = new TCodeRange(QStringLiteral("Class"), this, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Class"), this));
  row->addWidget(rngClass);
  v->addLayout(row);
  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    buttons->addWidget(b);
    return b;
  };
  btnExport = button("btnExport", QStringLiteral("&Export"));
  btnErase = button("btnErase", QStringLiteral("&Delete Last Year"));
  btnClose = button("btnClose", QStringLiteral("&Close"));
  v->addLayout(buttons);
  // The click handlers let their errors escape on purpose; Guarded catches them here and shows
  // them, so a direct caller of btnExportClick must expect exceptions.
  connect(btnExport, &QPushButton::clicked, this, [this] { qv::widgets::Guarded([this] { btnExportClick(); }); });
  connect(btnErase, &QPushButton::clicked, this, [this] { qv::widgets::Guarded([this] { btnEraseClick(); }); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
  setFixedSize(sizeHint());
  // Comes last because openRemote uses the buttons and the class range made above.
  openRemote();
}

// Defined here and not in the header, where TRemoteResultsDb is only forward declared: unique_ptr
// needs the complete type to delete it.
TfrmWebMarkExp::~TfrmWebMarkExp() = default;

int TfrmWebMarkExp::Selected() const { return rgrpSelect->checkedId(); }
// The item must be 0 to 7; for another id the group has no button and returns null.
void TfrmWebMarkExp::SetSelected(int item) { rgrpSelect->button(item)->setChecked(true); }

// Both buttons go off first and come on again only as the last step, so an error at any point
// between leaves them disabled.
void TfrmWebMarkExp::openRemote() {
  for (QPushButton* b : {btnExport, btnErase}) b->setEnabled(false);
  const QString code = SysMem ? SysMem->CompanyInfo.ROC_No : QString();
  if (code.trimmed().isEmpty()) {
    ShowError(NoSchoolCodeMessage);
    // The constructor cannot close a dialog that is not yet shown, so the refusal is only noted
    // here and showEvent acts on it.
    refused_ = true;
    return;
  }
  qv::widgets::Guarded([&] {
    // The object is stored before Connect is tried. After a failed connection remote_ is therefore
    // set but not connected, which is why the handlers test both.
    remote_ = std::make_unique<TRemoteResultsDb>(TRemoteResultsSettings::ReadAsking(this), code);
    // The class list comes from the local database and is loaded before the remote connection is
    // tried, so the range is filled even when that connection fails.
    if (DbConnection* db = main_.db; db && db->Connected()) {
      main_.OpenOrRefresh({main_.tblClass});
      rngClass->LoadCodes(*db, QStringLiteral("SELECT Code FROM Class ORDER BY Code"));
    }
    remote_->Connect();
    for (QPushButton* b : {btnExport, btnErase}) b->setEnabled(true);
  });
}

void TfrmWebMarkExp::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  TranslateForm(this);
  // The close waits for the event loop, so that it runs after the show event has been handled and
  // not inside it.
  if (refused_) QTimer::singleShot(0, this, &QDialog::close);
}

void TfrmWebMarkExp::closeEvent(QCloseEvent* e) {
  if (remote_) remote_->Disconnect();
  QDialog::closeEvent(e);
}

// Runs the chosen export in a fixed order: question, check for duplicate seats where students are
// sent, progress window, export, completion message. A No or a duplicate seat returns before
// anything is exported.
void TfrmWebMarkExp::btnExportClick() {
  if (!remote_ || !remote_->Connected()) return;
  const int item = Selected();
  TWebMarkExport exp(*main_.db, remote_->Db(), main_.Session);
  TProgressDlg progress(this);
  progress.SetLabel1(QStringLiteral("Exporting......"));
  // The callback holds a reference to the local progress window, so exp must not report progress
  // after this method returns.
  exp.OnProgress = [&](const QString& status, int percent) { progress.SetStatus(status, percent); };
  if (item == 7) {
    if (!AskYesNo(QStringLiteral("This operation will replace every School, Student, Class, Subject, TestFile, Comment and "
                                 "User record on the web with this school's. \rDo you wish to continue ?")))
      return;
    // Every duplicate is shown in its own message before the export is given up, so the user can
    // correct them all in one go.
    if (const QStringList dup = exp.DuplicateSeats(); !dup.isEmpty()) {
      for (const QString& d : dup) ShowError(d);
      return;
    }
    progress.SetCaption(QStringLiteral("Export All"));
    try {
      progress.Show();
      exp.ExportAll();
      progress.Close();
    } catch (const EQuorvelError& e) {
      // The progress window is closed before the error is thrown on, so it is gone when the
      // click's guard shows the message.
      progress.Close();
      throw EQuorvelError(QStringLiteral("Export All Process Error ! Please try again.\n") + e.Message());
    }
    ShowInfo(QStringLiteral("Export All Completed."));
    return;
  }
  const TExportTexts& t = kTexts[item];
  if (!AskYesNo(QStringLiteral("This operation will update ") + QLatin1String(t.Word) +
                QStringLiteral(" records to the web. \rDo you wish to continue ?")))
    return;
  const auto kind = static_cast<TWebExport>(item);
  // Only students are checked for duplicate seats here; the other single exports go straight on.
  if (kind == TWebExport::Students)
    if (const QStringList dup = exp.DuplicateSeats(); !dup.isEmpty()) {
      for (const QString& d : dup) ShowError(d);
      return;
    }
  progress.SetCaption(QLatin1String(t.Caption));
  int sent = 0;
  try {
    progress.Show();
    // The class range is passed for every kind, not only for those that concern classes.
    sent = exp.Export(kind, rngClass->From(), rngClass->To());
    progress.Close();
  } catch (const EQuorvelError& e) {
    progress.Close();
    throw EQuorvelError(QStringLiteral("Update ") + QLatin1String(t.Name) + QStringLiteral(" Process Error ! Please try again.\n") +
                        e.Message());
  }
  // Only the student text ends in "Total Records: " and gets the count: with 412 sent it reads
  // "Total Records: 412".
  ShowInfo(QLatin1String(t.Done) + (kind == TWebExport::Students ? QString::number(sent) : QString()));
}

void TfrmWebMarkExp::btnEraseClick() {
  if (!remote_ || !remote_->Connected()) return;
  if (!AskYesNo(QStringLiteral("This will delete the Mark, Height/Weight and Comment records of last year and before from the web. "
                               "\rDo you wish to continue ?")))
    return;
  TWebMarkExport exp(*main_.db, remote_->Db(), main_.Session);
  // The year in the message is the one DeleteLastYear returns; the dialog does not work it out
  // itself.
  const int year = exp.DeleteLastYear();
  ShowInfo(QStringLiteral("Delete All Completed for Year : ") + QString::number(year));
}
