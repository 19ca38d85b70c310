/*
 * Lays out the dialog that collects class size, promotion method and standard, and hands them to
 * one call on its data module. Start asks for confirmation, copies the class size into the module,
 * then runs the process with the progress window and wait cursor tied to the scope of the run. The
 * placement, the checks of the arguments and the transaction belong to the data module; the dialog
 * only reports success or failure.
 */
#include "kdProm.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QVBoxLayout>

#include "framework/ProgressDlg.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DialogLayout.h"
#include "platform/widgets/MsgDlg.h"
#include "records/ClassPlacement.h"
#include "records/kdPromDm.h"
#include "platform/widgets/Translatable.h"

TfrmNewClass::TfrmNewClass(TdmMain& main, QWidget* owner) : Tfrm(owner), dm_(new TdmNewClass(main, this)) {
  setObjectName(QStringLiteral("frmNewClass"));
  setWindowTitle(QStringLiteral("New Class Process"));
  setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
  SetPosition(TPosition::poDesktopCenter);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setPlainText(QStringLiteral(
      "This process will generate Next Year Class for Student Master records.\n"
      "The promotion is base on the ranking of 'Keputusan Keseluruhan'.\n"
      "Result of promotion can be check and change through Fast Edit in the Student File Maintanance."));
  Memo1->setFixedHeight(100);
  spnNoOfStu = new QSpinBox(this);
  spnNoOfStu->setObjectName(QStringLiteral("spnNoOfStu"));
  // The starting value of 50 equals the default of TdmNewClass::StudentsPerClass, which each run
  // overwrites with the value shown here.
  spnNoOfStu->setRange(10, 60);
  spnNoOfStu->setValue(50);
  cboType = new QComboBox(this);
  cboType->setObjectName(QStringLiteral("cboType"));
  // Each caption is paired with its method, and the method's code is stored as item data.
  // GenerateNewClass receives that code, so captions can change without affecting the run, while a
  // new method needs an entry here to be selectable.
  const QList<QPair<const char*, TPromotionType>> types = {
      {"Direct", TPromotionType::Direct},          {"Ranking", TPromotionType::Ranking},
      {"P+S", TPromotionType::PremierDeal},        {"P+D", TPromotionType::PremierKeep},
      {"S+S", TPromotionType::DealDeal},           {"P+S (Sex)", TPromotionType::PremierDealBySex},
      {"S+S (Sex)", TPromotionType::DealDealBySex},
  };
  for (const auto& [text, type] : types) cboType->addItem(QLatin1String(text), PromotionTypeCode(type));
  qv::widgets::SetFixedItems(cboType);
  cboType->setCurrentIndex(0);
  spnStd = new QSpinBox(this);
  spnStd->setObjectName(QStringLiteral("spnStd"));
  // The range keeps the text at a single digit from "0" to "6", the only form GenerateNewClass
  // accepts for a standard.
  spnStd->setRange(0, 6);
  spnStd->setValue(0);
  btnStart = new QPushButton(QStringLiteral("&Start"), this);
  btnStart->setObjectName(QStringLiteral("btnStart"));
  btnClose = new QPushButton(QStringLiteral("&Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));

  auto* perClass = new QHBoxLayout;
  perClass->addWidget(spnNoOfStu);
  perClass->addWidget(new QLabel(QStringLiteral("(Follow 1st Class in the Standard)"), this));
  perClass->addStretch();
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("No. of student in a class"), perClass);
  form->addRow(QStringLiteral("Promotion Type"), cboType);
  form->addRow(QStringLiteral("Standard (0 for All)"), spnStd);
  auto* root = new QVBoxLayout(this);
  root->addWidget(Memo1);
  root->addLayout(form);
  root->addLayout(qv::widgets::ButtonRow({btnStart, btnClose}));
  setMinimumWidth(460);

  connect(btnStart, &QPushButton::clicked, this, &TfrmNewClass::btnStartClick);
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmNewClass::~TfrmNewClass() = default;

void TfrmNewClass::btnStartClick() {
  if (!AskYesNo(QStringLiteral("This operation will update Next Year Class for Student Master records. \n"
                               "Do you wish to continue ?")))
    return;
  // The class size travels as a member of the module, not as an argument, so it must be set before
  // the run starts.
  dm_->StudentsPerClass = spnNoOfStu->value();
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on normal exit and on an exception. Locals are destroyed in
    // reverse order, so the progress object goes first and the cursor follows, both before the
    // catch block shows its message.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    TShowProgress shown(dm_->OnProgress, QStringLiteral("Process Next Year Class"));
    dm_->GenerateNewClass(cboType->currentData().toString(), spnStd->text());
  } catch (...) {
    // The general message comes first, then the actual exception. ReportCurrentException has to be
    // called inside this handler, while the exception is still current. Returning here leaves the
    // window open with its entries, so the user can start again.
    ShowError(QStringLiteral("New Class Process Error ! Please check your data."));
    qv::widgets::ReportCurrentException();
    return;
  }
  ShowInfo(QStringLiteral("New Class Process Completed."));
  close();
}
