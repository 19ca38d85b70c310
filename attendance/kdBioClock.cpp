/*
 * Builds the clerk's window and runs one pass of the staff clock from it. The constructor makes
 * the loader and lays out the controls; a click on the start button asks for a device, lets
 * RunClockPass wrap it in a background clock and hands that to the loader with the typed address.
 * Progress comes back through the loader's two callbacks, and the result picks the closing
 * message.
 */
#include "kdBioClock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "attendance/BioClockRun.h"
#include "attendance/kdBioClockDm.h"
#include "framework/kvMainDm.h"
#include "platform/clock/ClockDevice.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"

TfrmBioClock::TfrmBioClock(TdmMain& main, QWidget* owner) : Tfrm(owner), main_(main) {
  setObjectName(QStringLiteral("frmBioClock"));
  setWindowTitle(QStringLiteral("Load BioClock Data (Teacher)"));
  loader_ = std::make_unique<TTchClockLoader>(*main.db, main.Session);
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(QStringLiteral("This process will load BioClock transactions to the Teacher Log File."), this));
  v->addWidget(new QLabel(QStringLiteral("Please verify the IP address."), this));
  edtBCIPAddr = new QLineEdit(this);
  edtBCIPAddr->setObjectName(QStringLiteral("edtBCIPAddr"));
  // A proposal the clerk may overwrite: btnStartClick takes the address from the box, but reads
  // the other settings again at each start.
  edtBCIPAddr->setText(TStaffClockSettings::Read(*main.db).Address());
  v->addWidget(edtBCIPAddr);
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
  loader_->OnProgress = [this](const QString& m) { lblTchID->setText(m); };
  connect(btnStart, &QPushButton::clicked, this, [this] { qv::widgets::Guarded([this] { btnStartClick(); }); });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmBioClock::~TfrmBioClock() = default;

void TfrmBioClock::btnStartClick() {
  lblTchID->clear();  // the last loading's pupil or teacher says nothing of this one
  std::unique_ptr<qv::clock::IClockDevice> device = qv::clock::MakeClockDevice();
  if (!device) {
    ShowInfo(NoClockDriverMessage);
    return;
  }
  TTchClockLoader::Result r;
  {
    qv::widgets::BusyCursor busy;
    RunClockPass(this, windowTitle(), *device, [&](qv::clock::BackgroundClock& clock) {
      loader_->OnStoring = [&clock](int done, int total) { return clock.Storing(done, total); };
      // The hook holds a reference to clock, which the loader outlives, so it is unset on a throw
      // as well.
      auto unhook = qScopeGuard([&] { loader_->OnStoring = nullptr; });
      r = loader_->Load(clock, edtBCIPAddr->text().trimmed(), TStaffClockSettings::Read(*main_.db));
    });
  }
  // Tested before Read, as a pass cancelled while storing comes back with both flags set.
  if (r.Cancelled) {
    ShowInfo(ClockCancelledMessage);
    return;
  }
  // A clock with an empty log comes back with Read false and without an error.
  if (!r.Read) return;
  const QString message = TTchClockLoader::CompletionMessage(r);
  if (TTchClockLoader::NothingLoaded(r)) ShowError(message);
  else ShowInfo(message);
}
