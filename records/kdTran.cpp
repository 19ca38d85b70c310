/*
 * Lets a user move one student to another class. The constructor creates the data module, opens
 * its lookups and binds them to the two combo boxes; btnStartClick checks the entries, asks for
 * confirmation and passes student, class and date to TransferStudent. The checks here give early
 * answers at the controls, while the data module tests the student, the class and the date again
 * inside its transaction. The window closes after a transfer without error and stays open with its
 * entries otherwise.
 */
#include "kdTran.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "framework/LookCbo.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DialogLayout.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/PictureMask.h"
#include "records/kdTranDm.h"

using qv::widgets::PictureValidator;

TfrmTransf::TfrmTransf(TdmMain& main, QWidget* owner) : Tfrm(owner), main_(main), dm_(new TdmTransf(main, this)) {
  setObjectName(QStringLiteral("frmTransf"));
  setWindowTitle(QStringLiteral("Transfer Class Process"));
  setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
  SetPosition(TPosition::poDesktopCenter);
  // Without a connection the lookups stay unopened, but the window is still built in full.
  if (main_.db && main_.db->Connected()) qv::widgets::Guarded([this] { dm_->Open(); });

  cboStu = new TLookupComboDlg(this);
  cboStu->setObjectName(QStringLiteral("cboStu"));
  // dm_ was created in the initializer list, so its sqlStu exists by the time the combo is bound
  // to it.
  cboStu->SetLookupTable(dm_->sqlStu);
  cboStu->LookupField = QStringLiteral("Code");
  cboStu->Caption = QStringLiteral("Lookup Student");
  cboStu->Selected = {{QStringLiteral("Code"), 10, QStringLiteral("Student ID")},
                      {QStringLiteral("Name"), 34, QStringLiteral("Name")},
                      {QStringLiteral("CName"), 12, QStringLiteral("(Chinese)")},
                      {QStringLiteral("Class"), 5, QStringLiteral("Class")}};
  cboStu->NotFoundLabel = QStringLiteral("Code");
  cboStu->UnboundDisplayLabel = QStringLiteral("Student");
  cboStu->Edit()->setValidator(new PictureValidator(QStringLiteral("*!"), cboStu->Edit()));
  // Ten characters is also the length the copy code is built for: TdmTransf::CopyCodeOf cuts an ID
  // of ten down to nine before it adds the T.
  cboStu->Edit()->setMaxLength(10);
  cboClass = new TLookupCombo(this);
  cboClass->setObjectName(QStringLiteral("cboClass"));
  cboClass->SetLookupTable(main_.tblClass);
  cboClass->LookupField = QStringLiteral("Code");
  cboClass->Caption = QStringLiteral("Lookup Class");
  cboClass->Selected = {{QStringLiteral("Code"), 6, QStringLiteral("Code")},
                        {QStringLiteral("CDesc"), 30, QStringLiteral("CDesc")}};
  cboClass->NotFoundLabel = QStringLiteral("Code");
  cboClass->UnboundDisplayLabel = QStringLiteral("Class");
  cboClass->Edit()->setValidator(new PictureValidator(QStringLiteral("*!"), cboClass->Edit()));
  // A class code has at most two characters here, such as 3B; the year end reads the first as the
  // standard and keeps the last when it promotes.
  cboClass->Edit()->setMaxLength(2);
  dtpTrans = new qv::widgets::DateEdit(this);
  dtpTrans->setObjectName(QStringLiteral("dtpTrans"));
  dtpTrans->setDate(main.Session.Today());
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setPlainText(QStringLiteral(
      "This process will transfer Student from one class to another class.\n"
      "The previous class Student ID will add an alphabet 'T' to the end.\n"
      "Example: '20020022' Student ID will change to '20020022T'."));
  Memo1->setFixedHeight(80);
  btnStart = new QPushButton(QStringLiteral("&Start"), this);
  btnStart->setObjectName(QStringLiteral("btnStart"));
  btnClose = new QPushButton(QStringLiteral("&Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Student"), cboStu);
  form->addRow(QStringLiteral("Transfer to Class"), cboClass);
  form->addRow(QStringLiteral("Date"), dtpTrans);
  auto* root = new QVBoxLayout(this);
  root->addLayout(form);
  root->addWidget(Memo1);
  root->addLayout(qv::widgets::ButtonRow({btnStart, btnClose}));
  setMinimumWidth(460);

  connect(btnStart, &QPushButton::clicked, this, &TfrmTransf::btnStartClick);
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmTransf::~TfrmTransf() = default;

void TfrmTransf::btnStartClick() {
  const QString student = cboStu->Text().trimmed();
  const QString cls = cboClass->Text().trimmed();
  // An empty box ends the click without a message, and nothing has been asked or changed by then.
  if (student.isEmpty() || cls.isEmpty()) return;
  // The test stops at the first failure, so the class is not validated while the student is wrong.
  if (!cboStu->ValidateText() || !cboClass->ValidateText()) return;
  if (!dtpTrans->IsValid() || dtpTrans->date().isNull()) {
    ShowError(QStringLiteral("Invalid Date !"));
    dtpTrans->setFocus();
    return;
  }
  if (!AskYesNo(QStringLiteral("This operation will transfer Class for Student Master records. \n"
                               "Do you wish to continue ?")))
    return;
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard belongs to the try block, so the normal cursor is back before either message
    // appears, after success and after an exception alike.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    dm_->TransferStudent(student, cls, dtpTrans->date());
  } catch (...) {
    // The general message comes first and the actual error second. ReportCurrentException has to
    // be called inside this handler, while the exception is still the current one. Returning here
    // keeps the window open for another attempt.
    ShowError(QStringLiteral("Transfer Process Error ! Please check your data."));
    qv::widgets::ReportCurrentException();
    return;
  }
  ShowInfo(QStringLiteral("Transfer Process Completed."));
  close();
}
