/*
 * Lets the clerk confirm up to five clock addresses and loads the punches of those clocks as
 * student attendance. The constructor fills the boxes from the stored settings and wires up a
 * loader that lives as long as the window. A click on Start makes the device and runs the load
 * through RunClockPass, with the text of the boxes as the address list. During that run the
 * loader's messages are collected; they are shown when the run has ended, normally or by an
 * exception.
 */
#include "kdBioClockS.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "attendance/BioClockRun.h"
#include "attendance/kdBioClockDm.h"
#include "attendance/kdBioClockSDm.h"
#include "framework/kvMainDm.h"
#include "platform/clock/ClockDevice.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"

TfrmBioClockS::TfrmBioClockS(TdmMain& main, QWidget* owner) : Tfrm(owner), main_(main) {
  setObjectName(QStringLiteral("frmBioClockS"));
  setWindowTitle(QStringLiteral("Load BioClock Data (Student)"));
  loader_ = std::make_unique<TStuClockLoader>(*main.db, main.Session);
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(QStringLiteral("This process will load BioClock transactions as Student Attendance."), this));
  v->addWidget(new QLabel(QStringLiteral("Please verify the IP address."), this));
  auto* form = new QFormLayout;
  const TStudentClockSettings settings = TStudentClockSettings::Read(*main.db);
  for (int i = 0; i < 5; ++i) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("edtBCIPAddr%1").arg(i + 1));
    // value(i) gives an empty string past the end of the list, so a short list leaves the
    // remaining boxes blank.
    e->setText(settings.Addresses.value(i));
    edtBCIPAddr << e;
    form->addRow(QString::number(i + 1), e);
  }
  v->addLayout(form);
  lblTchID = new QLabel(this);
  lblTchID->setObjectName(QStringLiteral("lblTchID"));
  v->addWidget(lblTchID);
  auto* row = new QHBoxLayout;
  btnStart = new QPushButton(QStringLiteral("&Start"), this);
  btnStart->setObjectName(QStringLiteral("btnStart"));
  btnClose = new QPushButton(QStringLiteral("&Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  row->addStretch();
  row->addWidget(btnStart);
  row->addWidget(btnClose);
  v->addLayout(row);
  loader_->OnMessage = [](const QString& m) { Tell(m); };
  loader_->OnProgress = [this](const QString& m) { lblTchID->setText(m); };
  connect(btnStart, &QPushButton::clicked, this, [this] { qv::widgets::Guarded([this] { btnStartClick(); }); });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmBioClockS::~TfrmBioClockS() = default;

void TfrmBioClockS::Tell(const QString& m) {
  // Unknown numbers and unreachable clocks are errors; the rest is information.
  if (m.startsWith(QStringLiteral("Enrollment No.")) || m.startsWith(QStringLiteral("! ConnectDevice")) ||
      m.startsWith(QStringLiteral("! ReadLog")))
    ShowError(m);
  else ShowInfo(m);
}

void TfrmBioClockS::btnStartClick() {
  lblTchID->clear();  // the last loading's pupil or teacher says nothing of this one
  std::unique_ptr<qv::clock::IClockDevice> device = qv::clock::MakeClockDevice();
  if (!device) {
    ShowInfo(NoClockDriverMessage);
    return;
  }
  QStringList addresses;
  // Blank boxes are passed on too, and the loader stops at the first one: with boxes 1 and 3
  // filled and 2 blank, clock 3 is not read.
  for (QLineEdit* e : edtBCIPAddr) addresses << e->text().trimmed();
  // What the load says is said once its progress window is gone, in the order it was said.
  QStringList said;
  loader_->OnMessage = [&said](const QString& m) { said << m; };
  // Direct display is put back before the replay, because the collecting handler refers to a local
  // list that is gone once this method returns.
  const auto tell = [&] {
    loader_->OnMessage = [](const QString& m) { Tell(m); };
    for (const QString& m : std::as_const(said)) Tell(m);
  };
  try {
    // Lives inside the try block, so the cursor is restored before tell() opens a message on
    // either path.
    qv::widgets::BusyCursor busy;
    RunClockPass(
        this, windowTitle(), *device,
        [&](qv::clock::BackgroundClock& clock) {
          // The hook refers to this callback's clock, so the guard below removes it even when Load
          // throws. A false answer from Storing cancels the load.
          loader_->OnStoring = [&clock](int done, int total) { return clock.Storing(done, total); };
          auto unhook = qScopeGuard([&] { loader_->OnStoring = nullptr; });
          loader_->Load(clock, addresses, TStudentClockSettings::Read(*main_.db));
        },
        true);
  } catch (...) {
    tell();
    throw;
  }
  tell();
}
