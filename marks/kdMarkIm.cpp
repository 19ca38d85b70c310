/*
 * Leads the user through an import in two steps: Connect opens the named file and makes sure it
 * has records, then Import runs it and shows the rows' errors in the log. The Import button is
 * shown only after a successful Connect. A changed file name, a new Connect or an import
 * disconnects and hides it again, so one connection serves at most one import. The log stays for
 * printing until the next successful Connect or the next import clears it.
 */
#include "kdMarkIm.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/FormFuc.h"
#include "framework/ProgressDlg.h"
#include "framework/kvMainDm.h"
#include "marks/kvChkRp.h"
#include "platform/core/Errors.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"

// The connection is dereferenced here, so main.db must not be null when the window is made.
TfrmMarkImp::TfrmMarkImp(TdmMain& main, QWidget* owner)
    : Tfrm(owner), main_(main), imp_(std::make_unique<TMarkImport>(*main.db, main.Session)) {
  setObjectName(QStringLiteral("frmMarkImp"));
  setWindowTitle(QStringLiteral("Mark Sheet Import"));
  setWindowFlag(Qt::Dialog, true);
  SetPosition(TPosition::poScreenCenter);
  AddSystemMenuItem(this, SC_SETUSERRIGHTS, QStringLiteral("Set User Rights"));

  edtDataBase = new QLineEdit(this);
  edtDataBase->setObjectName(QStringLiteral("edtDataBase"));
  edtDataBase->setMinimumWidth(420);
  cboDataBase = new QToolButton(this);
  cboDataBase->setObjectName(QStringLiteral("cboDataBase"));
  cboDataBase->setText(QStringLiteral("..."));
  cboDataBase->setToolTip(QStringLiteral("Choose the mark sheet file"));
  cboRemark = new QLineEdit(this);
  cboRemark->setObjectName(QStringLiteral("cboRemark"));
  cboRemark->setReadOnly(true);
  cboRemark->setFocusPolicy(Qt::NoFocus);
  memoErrLog = new QPlainTextEdit(this);
  memoErrLog->setObjectName(QStringLiteral("memoErrLog"));
  memoErrLog->setReadOnly(true);
  memoErrLog->setMinimumHeight(220);
  auto button = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    return b;
  };
  btnConnect = button("btnConnect", QStringLiteral("Connect"));
  btnImport = button("btnImport", QStringLiteral("Import"));
  btnPrint = button("btnPrint", QStringLiteral("&Print Error Log"));
  btnClose = button("btnClose", QStringLiteral("Close"));
  // Nothing is connected and the log is empty at the start, so there is nothing to import or print
  // yet.
  btnImport->hide();
  btnPrint->setEnabled(false);

  auto* g = new QGridLayout;
  g->addWidget(new QLabel(QStringLiteral("Database Name"), this), 0, 0);
  auto* file = new QHBoxLayout;
  file->setSpacing(2);
  file->addWidget(edtDataBase, 1);
  file->addWidget(cboDataBase);
  g->addLayout(file, 0, 1);
  g->addWidget(cboRemark, 1, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnConnect, btnImport, btnPrint}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(btnClose);
  auto* v = new QVBoxLayout(this);
  v->addLayout(g);
  v->addWidget(memoErrLog, 1);
  v->addLayout(buttons);

  connect(cboDataBase, &QToolButton::clicked, this, &TfrmMarkImp::cboDataBaseDropDown);
  // textChanged is also sent when the file dialog sets the text, so a chosen file resets the
  // window just as typing does.
  connect(edtDataBase, &QLineEdit::textChanged, this, &TfrmMarkImp::fileNameChanged);
  connect(btnConnect, &QPushButton::clicked, this, &TfrmMarkImp::btnConnectClick);
  connect(btnImport, &QPushButton::clicked, this, &TfrmMarkImp::btnImportClick);
  connect(btnPrint, &QPushButton::clicked, this, &TfrmMarkImp::btnPrintClick);
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmMarkImp::~TfrmMarkImp() = default;

// Splitting an empty text would give one empty line, so an empty log is answered with an empty
// list.
QStringList TfrmMarkImp::ErrorLines() const {
  const QString text = memoErrLog->toPlainText();
  return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void TfrmMarkImp::cboDataBaseDropDown() {
  // Starts in the folder of the file named now, or in the session's data path when none is.
  const QString start = edtDataBase->text().isEmpty() ? main_.Session.DataPath : QFileInfo(edtDataBase->text()).path();
  const QString name = QFileDialog::getOpenFileName(
      this, QStringLiteral("Open"), start,
      QStringLiteral("Mark Sheet (*.xlsx *.xls *.csv *.txt);;Excel Workbook (*.xlsx);;Excel 97-2003 Workbook (*.xls);;"
                     "CSV File (*.csv);;Text File (*.txt)"));
  // A cancelled dialog returns an empty name and leaves the text and the connection as they are.
  if (!name.isEmpty()) edtDataBase->setText(name);
}

// Runs on each change of the text, so even one typed letter drops the connection. Import therefore
// cannot run on a file other than the one named.
void TfrmMarkImp::fileNameChanged() {
  imp_->Disconnect();
  btnImport->hide();
  // The description belongs to the sheet connected: another file has none until it connects.
  cboRemark->clear();
}

void TfrmMarkImp::btnConnectClick() {
  imp_->Disconnect();
  btnImport->hide();
  cboRemark->clear();
  try {
    // Lives inside the try block, so the busy cursor is gone before the handler shows its message.
    qv::widgets::BusyCursor busy;
    imp_->Connect(edtDataBase->text().trimmed());
  } catch (const EQuorvelError& e) {
    // Connect may have failed halfway, so whatever it opened is let go.
    imp_->Disconnect();
    // A file that is there but cannot be read is no missing name: say what was found in it.
    const QString file = edtDataBase->text().trimmed();
    // An empty name, a folder or a missing file counts as not found. Both messages are followed by
    // the text of the error itself.
    ShowError((!file.isEmpty() && QFileInfo(file).isFile() ? QStringLiteral("The mark sheet file cannot be read !")
                                                          : QStringLiteral("Database Name not found !")) +
              QStringLiteral("\n\n") + e.Message());
    return;
  }
  if (!imp_->HasRecords()) {
    imp_->Disconnect();
    ShowInfo(QStringLiteral("No record found !"));
    return;
  }
  cboRemark->setText(imp_->Description());
  // Cleared only now, so a failed Connect leaves the log of the last import on screen and
  // printable.
  memoErrLog->clear();
  btnPrint->setEnabled(false);
  btnImport->show();
}

void TfrmMarkImp::btnImportClick() {
  if (!imp_->HasRecords()) return;
  // Held disabled until the import has ended, failed or not, so this button cannot close the
  // window in the middle of it.
  btnClose->setEnabled(false);
  btnImport->hide();
  memoErrLog->clear();
  btnPrint->setEnabled(false);
  const bool done = qv::widgets::Guarded([&] {
    qv::widgets::BusyCursor busy;
    TShowProgress shown(imp_->OnProgress, QStringLiteral("Import Entry"));
    // The rows are checked before the question: their progress window is gone before it is asked.
    imp_->OnConfirmOverwrite = [&shown](const QString& question) {
      shown.Dialog().Close();
      return AskYesNo(question);
    };
    imp_->Import();
  });
  // The callback refers to the local progress object, which no longer exists here. It is cleared
  // after a failure too.
  imp_->OnConfirmOverwrite = nullptr;
  // Every import needs a new Connect.
  imp_->Disconnect();
  btnClose->setEnabled(true);
  // After a failure the log stays empty and Print stays disabled.
  if (!done) return;
  // The error lines and the completion message are read after Disconnect, so Disconnect must keep
  // them.
  memoErrLog->setPlainText(imp_->ErrorLines().join(u'\n'));
  ShowInfo(imp_->CompletionMessage());
  btnPrint->setEnabled(!imp_->ErrorLines().isEmpty());
}

// Prints the lines in the log box, not those of the importer, so the report matches what is on
// screen.
void TfrmMarkImp::btnPrintClick() { ShowErrorLogReport(ErrorLines(), this); }
