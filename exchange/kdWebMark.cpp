/*
 * Dialog that brings marks, height/weight and comments from the remote results database into the
 * school's own. The constructor builds the controls and then connects; the three import buttons
 * stay disabled until that connection succeeds. A click takes the class range, year and test from
 * the controls, asks for confirmation, runs TWebMarkImport between the two databases behind a
 * progress window, and reports what was stored, kept or refused. Closing the window drops the
 * remote connection.
 */
#include "kdWebMark.h"
#include "framework/SchoolCode.h"

#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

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

TfrmWebMark::TfrmWebMark(TdmMain& main, QWidget* owner) : QDialog(owner), main_(main) {
  setObjectName(QStringLiteral("frmWebMark"));
  setWindowTitle(QStringLiteral("Import Web Mark"));
  auto* v = new QVBoxLayout(this);
  auto* text = new QLabel(QStringLiteral("\nThis process will import Marks, Hgt/Wgt, Comment from the Web server."), this);
  text->setObjectName(QStringLiteral("lblText"));
  v->addWidget(text);
  auto* g = new QGridLayout;
  rngClass = new TCodeRange(QStringLiteral("Class"), this, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  spnYear = new QSpinBox(this);
  spnYear->setObjectName(QStringLiteral("spnYear"));
  spnYear->setRange(1900, 2900);
  spnTest = new QSpinBox(this);
  spnTest->setObjectName(QStringLiteral("spnTest"));
  // One box serves two meanings: the test number for marks, the semester for height/weight and
  // comments.
  spnTest->setRange(1, 6);
  spnTest->setValue(1);
  g->addWidget(new QLabel(QStringLiteral("Class"), this), 0, 0);
  g->addWidget(rngClass, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Year"), this), 1, 0);
  g->addWidget(spnYear, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Test / Smt"), this), 2, 0);
  g->addWidget(spnTest, 2, 1);
  v->addLayout(g);
  auto* buttons = new QHBoxLayout;
  // Buttons join the row in the order of these calls, so the calls below set their left-to-right
  // order.
  auto button = [&](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    buttons->addWidget(b);
    return b;
  };
  btnImpMark = button("btnImpMark", QStringLiteral("Import &Mark"));
  btnImpGrow = button("btnImpGrow", QStringLiteral("Import &Hgt/Wgt"));
  btnComment = button("btnComment", QStringLiteral("Import &Comment"));
  btnClose = button("btnClose", QStringLiteral("&Close"));
  v->addLayout(buttons);
  connect(btnImpMark, &QPushButton::clicked, this, [this] { qv::widgets::Guarded([this] { btnImpMarkClick(); }); });
  connect(btnImpGrow, &QPushButton::clicked, this, [this] { qv::widgets::Guarded([this] { btnImpGrowClick(); }); });
  connect(btnComment, &QPushButton::clicked, this, [this] { qv::widgets::Guarded([this] { btnCommentClick(); }); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
  setFixedSize(sizeHint());
  // Must come last: it enables the buttons, loads the class range and sets the year, all of which
  // have to exist by now.
  openRemote();
}

TfrmWebMark::~TfrmWebMark() = default;

// Prepares the window for importing. Without a school code it marks the window refused, and
// showEvent then closes it. A failure further on does not set that flag: the window stays open
// with its import buttons disabled.
void TfrmWebMark::openRemote() {
  // Disabled up front, so that each early exit or exception below leaves them that way.
  for (QPushButton* b : {btnImpMark, btnImpGrow, btnComment}) b->setEnabled(false);
  // A missing SysMem counts as an empty code and takes the same refusal.
  const QString code = SysMem ? SysMem->CompanyInfo.ROC_No : QString();
  if (code.trimmed().isEmpty()) {
    ShowError(NoSchoolCodeMessage);
    refused_ = true;
    return;
  }
  qv::widgets::Guarded([&] {
    // May stop for the password prompt while the dialog is still being constructed. A cancelled
    // prompt leaves the password empty, and the connection is tried with it.
    remote_ = std::make_unique<TRemoteResultsDb>(TRemoteResultsSettings::ReadAsking(this), code);
    if (DbConnection* db = main_.db; db && db->Connected()) {
      main_.OpenOrRefresh({main_.tblClass});
      rngClass->LoadCodes(*db, QStringLiteral("SELECT Code FROM Class ORDER BY Code"));
    }
    const QDate work = main_.Session.Today();
    spnYear->setValue(work.year());
    remote_->Connect();
    // Reached once Connect has returned without throwing.
    for (QPushButton* b : {btnImpMark, btnImpGrow, btnComment}) b->setEnabled(true);
  });
}

void TfrmWebMark::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  TranslateForm(this);
  // The refusal is found in the constructor, before there is a shown window to close. The zero
  // timer lets this show event finish and closes the dialog from the event loop.
  if (refused_) QTimer::singleShot(0, this, &QDialog::close);
}

void TfrmWebMark::closeEvent(QCloseEvent* e) {
  // remote_ is null when the school code was refused or the settings or code check threw, hence
  // the test.
  if (remote_) remote_->Disconnect();
  QDialog::closeEvent(e);
}

// Takes one snapshot per run, so the question, the captions and the import all work with the same
// values even if the controls change later.
TWebImportCriteria TfrmWebMark::Criteria() const {
  TWebImportCriteria c;
  c.FromClass = rngClass->From();
  c.ToClass = rngClass->To();
  c.Year = spnYear->value();
  c.TestNo = spnTest->value();
  return c;
}

// Imports the marks of one test. Classes whose test is closed are listed in a message of their
// own, ahead of the completion message with the counts.
void TfrmWebMark::btnImpMarkClick() {
  // After closeEvent the connection is down, so a click then ends here without a message.
  if (!remote_ || !remote_->Connected()) return;
  const TWebImportCriteria c = Criteria();
  if (!AskYesNo(QStringLiteral("This will download Mark Sheet records for the Year : ") + QString::number(c.Year) +
                QStringLiteral(" Test No : ") + QString::number(c.TestNo) + QStringLiteral("\rDo you wish to continue ?")))
    return;
  TProgressDlg progress(this);
  progress.SetCaption(QStringLiteral("Process Import Marks for Year ") + QString::number(c.Year));
  progress.SetLabel1(QStringLiteral("Importing Test No. ") + QString::number(c.TestNo));
  TWebMarkImport imp(*main_.db, remote_->Db(), main_.Session);
  // The callback holds progress by reference; progress is declared before imp and so outlives it.
  imp.OnProgress = [&](const QString& status, int percent) { progress.SetStatus(status, percent); };
  TWebImportResult r;
  try {
    progress.Show();
    r = imp.ImportMarks(c);
    progress.Close();
  } catch (const EQuorvelError& e) {
    // The progress window goes before the error travels on to the Guarded wrapper of the click, so
    // it does not stay up beside the error. Exceptions of other types pass without this prefix,
    // and the destructor of progress ends the window's life.
    progress.Close();
    throw EQuorvelError(QStringLiteral("Import Mark Process Error ! Please try again.\n") + e.Message());
  }
  if (!r.Closed.isEmpty())
    ShowInfo(QStringLiteral("Test No: ") + QString::number(c.TestNo) + QStringLiteral(" is Closed. Please uncheck the test setting.") +
             QStringLiteral("\nClasses not imported: ") + r.Closed.join(QStringLiteral(", ")));
  // Summary runs while the argument is built, so the details it sets are in place when the box
  // opens.
  ShowInfo(QStringLiteral("Import Mark Process Completed.") + Summary(QStringLiteral("Marks"), r));
  // Clears the details again, so that the refused rows of this run do not turn up under a later
  // message.
  SetMessageDetails(QString());
}

// The rows stored and the list of those refused, under the completion message. A long list
// shows its first lines; the box's details hold it whole.
QString TfrmWebMark::Summary(const QString& what, const TWebImportResult& r) {
  QString text = QStringLiteral("\n%1 stored: %2. Rows refused: %3").arg(what).arg(r.Stored).arg(r.Refused.size());
  // The longer wording appears when rows arrived without a mark or grade. With 40 stored, 2 kept
  // and 1 refused, it names all three counts; with none kept, the text above stands with stored
  // and refused alone.
  if (r.Kept > 0)
    text = QStringLiteral("\n%1 stored: %2. Rows without a mark or grade: %3 (each student keeps what the school had). Rows refused: %4")
               .arg(what)
               .arg(r.Stored)
               .arg(r.Kept)
               .arg(r.Refused.size());
  // With nothing refused the details are left untouched and the sentence just gets its full stop.
  if (r.Refused.isEmpty()) return text + u'.';
  text += QStringLiteral(" (the remote results database holds them; a refused student keeps what the school had for him):");
  constexpr int kShown = 25;
  for (qsizetype i = 0; i < r.Refused.size() && i < kShown; ++i) text += u'\n' + r.Refused[i];
  // With 30 refused rows, 25 are listed and the text ends in "... and 5 more"; with exactly 25
  // this line is left out.
  if (r.Refused.size() > kShown)
    text += QStringLiteral("\n... and %1 more (Show Details lists them all).").arg(r.Refused.size() - kShown);
  // Sets shared message state as a side effect, which the caller has to clear once its box has
  // closed.
  SetMessageDetails(r.Refused.join(u'\n'));
  return text;
}

// Common path of the height/weight and comment imports, in the same steps as the marks import but
// without a list of closed classes. The kind picks the wording and is passed on to ImportSheets.
void TfrmWebMark::importSheets(TWebSheetKind kind) {
  if (!remote_ || !remote_->Connected()) return;
  // Any kind other than Growth gets the Comment texts, so a new kind would need its own wording
  // here.
  const bool growth = kind == TWebSheetKind::Growth;
  const TWebImportCriteria c = Criteria();
  const QString what = growth ? QStringLiteral("Height and Weight") : QStringLiteral("Comment");
  // TestNo carries the semester here, read from the same spin box as the test number.
  if (!AskYesNo(QStringLiteral("This will download ") + what + QStringLiteral(" records for the Year : ") + QString::number(c.Year) +
                QStringLiteral(" Semester : ") + QString::number(c.TestNo) + QStringLiteral("\rDo you wish to continue ?")))
    return;
  TProgressDlg progress(this);
  progress.SetCaption((growth ? QStringLiteral("Process Import Height/Weight for Year ") : QStringLiteral("Process Import Comment for Year ")) +
                      QString::number(c.Year));
  progress.SetLabel1(QStringLiteral("Importing for Semester : ") + QString::number(c.TestNo));
  TWebMarkImport imp(*main_.db, remote_->Db(), main_.Session);
  imp.OnProgress = [&](const QString& status, int percent) { progress.SetStatus(status, percent); };
  TWebImportResult r;
  try {
    progress.Show();
    r = imp.ImportSheets(kind, c);
    progress.Close();
  } catch (const EQuorvelError& e) {
    progress.Close();
    // The prefix names the import that failed, and the original message follows on the next line.
    throw EQuorvelError((growth ? QStringLiteral("Import Height/Weight Process Error ! Please try again.\n")
                                : QStringLiteral("Import Comment Process Error ! Please try again.\n")) +
                        e.Message());
  }
  ShowInfo((growth ? QStringLiteral("Import Height/Weigh Process Completed.") : QStringLiteral("Import Comment Process Completed.")) +
           Summary(QStringLiteral("Rows"), r));
  // Same clearing as after the marks import, needed because Summary may have filled the details.
  SetMessageDetails(QString());
}

void TfrmWebMark::btnImpGrowClick() { importSheets(TWebSheetKind::Growth); }
void TfrmWebMark::btnCommentClick() { importSheets(TWebSheetKind::Comment); }
