/*
 * Joins the ID-change window to the teacher data module; tch stays valid after the move because
 * ownership passes, not the object.
 */
#include "kdUpdTchID.h"

#include "shell/kdUpdTchIDDm.h"

TfrmUpdTchID::TfrmUpdTchID(TdmMain& main, QWidget* owner)
    : TfrmUpdID(QStringLiteral("frmUpdTchID"), QStringLiteral("Teacher"), owner) {
  auto dm = std::make_unique<TdmUpdTchID>(main);
  TdmUpdTchID* tch = dm.get();
  SetModule(std::move(dm), [tch](const QString& oldId, const QString& newId) { return tch->ChangeTeacherID(oldId, newId); });
}
