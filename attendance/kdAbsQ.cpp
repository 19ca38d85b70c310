/*
 * Takes one new attendance register and then closes. Open tests the school code and makes the
 * remote before it builds the window; the first showing queues the rights test and the insert, and
 * a post or cancel that ends editing queues the close. The queued steps run from the event loop,
 * after the handler that queued them has returned.
 */
#include "kdAbsQ.h"
#include "framework/SchoolCode.h"

#include <QShowEvent>
#include <QTimer>

#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"

using qv::widgets::NavBtn;

QWidget* TfrmAbsentQ::Open(TdmMain& main, QWidget* owner) {
  const TAbsentConfig config = SchoolConfig(main);
  if (config.SchoolCodeMissing()) {
    MessageDlg(TMsgKind::Error, NoSchoolCodeMessage);
    return nullptr;
  }
  std::unique_ptr<TAbsentRemote> remote;
  // The remote is made before the window, so a failure returns null with no window to take down.
  if (!qv::widgets::Guarded([&] { remote = MakeAbsentRemote(config.Abs2Web); })) return nullptr;
  return new TfrmAbsentQ(main, config, std::move(remote), owner);
}

TfrmAbsentQ::TfrmAbsentQ(TdmMain& main, QWidget* owner) : TfrmAbsent(main, SchoolConfig(main), nullptr, true, owner) {}

TfrmAbsentQ::TfrmAbsentQ(TdmMain& main, const TAbsentConfig& config, std::unique_ptr<TAbsentRemote> remote,
                         QWidget* owner)
    : TfrmAbsent(main, config, std::move(remote), true, owner) {}

TfrmAbsentQ::~TfrmAbsentQ() = default;

void TfrmAbsentQ::showEvent(QShowEvent* e) {
  TfrmAbsent::showEvent(e);
  // Spontaneous shows come from the window system, such as a restore after minimising; they and
  // later shows must not start a second register.
  if (started_ || e->spontaneous()) return;
  started_ = true;
  // A new register at once, for a user who may add one.
  QTimer::singleShot(0, this, [this] {
    // Bit 0 is the add right: rights of 6 give 6 & 1 = 0 and close the window, 7 gives 1 and goes
    // on. A null connection ends the same way.
    if (!main_.db || (TdmAbsent::FormRights(*main_.db, main_.Session) & 1) == 0) {
      MessageDlg(TMsgKind::Information, QStringLiteral("You have no rights to add record !"));
      close();
      return;
    }
    DBNavigator1->BtnClick(NavBtn::nbInsert);
    if (edtClass && edtClass->isEnabled()) edtClass->setFocus();
  });
}

void TfrmAbsentQ::DBNavigator1Click(NavBtn b) {
  // The base acts first, so IsEditing below tells the outcome: a post that leaves the dataset
  // editing keeps the window open.
  TfrmAbsent::DBNavigator1Click(b);
  // One register: saved or abandoned, the window closes.
  if ((b == NavBtn::nbPost || b == NavBtn::nbCancel) && dm && !dm->tblM->IsEditing())
    QTimer::singleShot(0, this, [this] { close(); });
}
