/*
 * Joins the ID-change window to the student data module; stu stays valid after the move because
 * ownership passes, not the object.
 */
#include "kdUpdStuID.h"

#include "shell/kdUpdStuIDDm.h"

TfrmUpdStuID::TfrmUpdStuID(TdmMain& main, QWidget* owner)
    : TfrmUpdID(QStringLiteral("frmUpdStuID"), QStringLiteral("Student"), owner) {
  auto dm = std::make_unique<TdmUpdStuID>(main);
  TdmUpdStuID* stu = dm.get();
  SetModule(std::move(dm), [stu](const QString& oldId, const QString& newId) { return stu->ChangeStudentID(oldId, newId); });
}
