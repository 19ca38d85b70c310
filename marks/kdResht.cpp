/*
 * Lets the user choose classes, a year and a period, and runs the result calculation of TdmExp
 * over them with a progress window. The constructor builds the boxes and then either finds no
 * school code and schedules its own closing, or creates the data module and presets the boxes. dm_
 * therefore tells btnStartClick whether the window is usable. A run ends in one of several ways:
 * declined, nothing calculated, completed, stopped by Cancel or failed, and the closing message
 * depends on which.
 */
#include "kdResht.h"
#include "framework/SchoolCode.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/LookCboDlg.h"
#include "framework/ProgressDlg.h"
#include "framework/SqlFuc.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "marks/kdExpDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DialogLayout.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Translatable.h"

TfrmResht::TfrmResht(TdmMain& main, QWidget* owner) : Tfrm(owner), main_(main) {
  setObjectName(QStringLiteral("frmResht"));
  setWindowTitle(QStringLiteral("Calculate Result Sheet"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  SetPosition(TPosition::poScreenCenter);

  auto* top = new QVBoxLayout(this);
  // The window keeps to the size its contents ask for and cannot be resized, which is also why the
  // flags above include no maximize button.
  top->setSizeConstraint(QLayout::SetFixedSize);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setFocusPolicy(Qt::NoFocus);
  Memo1->setPlainText(
      QStringLiteral("\n  This process will calculate Result Sheet. Please specify the class, year and period to process."));
  // Room for four text lines plus a small margin; the text begins with an empty line and wraps at
  // this width.
  Memo1->setFixedSize(420, 4 * Memo1->fontMetrics().lineSpacing() + 8);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->viewport()->setAutoFillBackground(false);
  top->addWidget(Memo1);

  auto* grid = new QGridLayout;
  // Both class boxes are made here so that they behave alike: they look up by CODE, list code and
  // description, and take at most two characters through an upper-case validator.
  const auto classBox = [this](const char* name) {
    auto* c = new TLookupComboDlg(this);
    c->setObjectName(QLatin1String(name));
    c->LookupField = QStringLiteral("CODE");
    c->Selected = {{QStringLiteral("CODE"), 6, QStringLiteral("Code")}, {QStringLiteral("CDESC"), 30, QStringLiteral("Description")}};
    c->UnboundDisplayLabel = QStringLiteral("Class");
    c->Edit()->setMaxLength(2);
    c->Edit()->setFixedWidth(c->Edit()->fontMetrics().horizontalAdvance(QStringLiteral("WWWW")) + 12);
    c->Edit()->setValidator(new qv::widgets::UpperCaseValidator(c->Edit()));
    return c;
  };
  cboFromClass = classBox("cboFromClass");
  cboToClass = classBox("cboToClass");
  spnYear = new QSpinBox(this);
  spnYear->setObjectName(QStringLiteral("spnYear"));
  spnYear->setRange(1900, 2900);
  spnYear->setSingleStep(1);
  cboPeriod = new QComboBox(this);
  cboPeriod->setObjectName(QStringLiteral("cboPeriod"));
  // The item data, not the caption, is what btnStartClick reads, so a caption can be reworded
  // without changing the period calculated.
  cboPeriod->addItem(QStringLiteral("Semester 1"), QStringLiteral("1"));
  cboPeriod->addItem(QStringLiteral("Semester 2"), QStringLiteral("2"));
  qv::widgets::SetFixedItems(cboPeriod);
  cboPeriod->setCurrentIndex(0);
  int row = 0;
  grid->addWidget(new QLabel(QStringLiteral("Class"), this), row, 0);
  grid->addWidget(cboFromClass, row, 1, Qt::AlignLeft);
  grid->addWidget(new QLabel(QStringLiteral("To"), this), row, 2);
  grid->addWidget(cboToClass, row++, 3);
  grid->addWidget(new QLabel(QStringLiteral("Test Year"), this), row, 0);
  grid->addWidget(spnYear, row++, 1);
  grid->addWidget(new QLabel(QStringLiteral("Period"), this), row, 0);
  grid->addWidget(cboPeriod, row++, 1);
  grid->setColumnStretch(4, 1);
  top->addLayout(grid);

  btnStart = new QPushButton(QStringLiteral("&Start"), this);
  btnStart->setObjectName(QStringLiteral("btnStart"));
  btnClose = new QPushButton(QStringLiteral("&Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnStart);
  buttons->addWidget(btnClose);
  top->addLayout(buttons);
  connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

  // The closing is queued for the event loop because the caller is still constructing the window
  // and has yet to show it. Returning here leaves dm_ null.
  if (!SysMem || SysMem->CompanyInfo.ROC_No.trimmed().isEmpty()) {
    ShowError(NoSchoolCodeMessage);
    QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  // The window is the parent of the data module and so frees it.
  dm_ = new TdmExp(main_, this);
  // The data module puts its questions through this callback and needs no window code of its own.
  dm_->OnConfirm = [](const QString& question) { return AskYesNo(question); };
  qv::widgets::Guarded([this] {
    // The class table is opened before the two boxes are attached to it.
    main_.OpenOrRefresh({main_.tblClass});
    cboFromClass->SetLookupTable(main_.tblClass);
    cboToClass->SetLookupTable(main_.tblClass);
    // The preset range covers the lowest to the highest class code, so an unchanged window
    // processes all classes.
    const QVariantList range = GetMinMaxKey(*main_.db, QStringLiteral("Class"), QStringLiteral("Code"), QString());
    cboFromClass->SetText(range.value(0).toString());
    cboToClass->SetText(range.value(1).toString());
  });
  const QDate work = main_.Session.Today();
  // This stands outside the guarded block, so the year is preset even if reading the classes
  // failed.
  spnYear->setValue(work.year());
}

TfrmResht::~TfrmResht() = default;

void TfrmResht::btnStartClick() {
  // Without a school code the data module was never created; Start then does nothing while the
  // window waits to close.
  if (!dm_) return;
  // Kept outside the guarded block because the abort leaves that block by exception, and the
  // message about it is shown afterwards.
  bool stopped = false;
  qv::widgets::Guarded([&] {
    TResultRun run;
    {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      // Destructors run in reverse order, so the progress window goes first and the cursor is
      // restored after it, on an exception too. The messages further down then appear with the
      // normal cursor.
      struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
      } restore;
      TShowProgress shown(dm_->OnProgress, QStringLiteral("Process Calculate Result"));
      // Cancel stops the calculation within a moment; its results are stored in one transaction,
      // undone when Cancel was pressed before it was committed.
      shown.StopOnCancel();
      try {
        // Item data "2" selects period 2; anything else counts as period 1.
        run = dm_->CalculateResults(cboFromClass->Text(), cboToClass->Text(), spnYear->value(),
                                    cboPeriod->currentData().toString() == u"2" ? 2 : 1);
      } catch (const EAbort&) {
        // Cancelled must be asked here, while the progress window object still exists. It
        // separates the user's Cancel from an abort raised for another reason.
        stopped = shown.Cancelled();
        // Passing the abort on skips the completion messages below.
        throw;
      }
    }
    // The user has just answered a question with no, so no further message is needed.
    if (run.Declined) return;
    if (!run.Calculated) {
      ShowInfo(QStringLiteral("No record to print !"));
      return;
    }
    QString text = QStringLiteral("Result Calculation Process Completed.");
    // Skipped standards 4 and 5 are added as "Standard 4, 5"; the others were calculated all the
    // same.
    if (!run.SkippedStandards.isEmpty())
      text += QStringLiteral("\n\nNot calculated, no Result Default: Standard ") + run.SkippedStandards.join(QStringLiteral(", "));
    ShowInfo(text);
  });
  if (stopped) ShowInfo(ResultsStoppedMessage);
}
