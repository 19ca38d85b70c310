// The parent panel of the student window (records/StuParentPanel): a father, mother or guardian
// shown, added or corrected without leaving the student; a double click on one of the parent's
// students shows that student.
#include "framework/LookCboDlg.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/MsgDlg.h"
#include "records/StuParentPanel.h"
#include "records/kdStu.h"
#include "platform/widgets/Translatable.h"

using namespace qv::widgets;

// Hands the panel the datasets and controls it works with. The lists ics and icFields run in
// parallel: position 0 is the father, 1 the mother, 2 the guardian, and the click handlers pass
// these same positions to Open(). A new entry has to go into both lists at the same place.
void TfrmStu::SetupParentPanel() {
  TStuParentPanel::TLinks links;
  links.student = dm_->tblStu;
  links.parent = dm_->tblParent;
  links.dsParent = dm_->dsParent;
  links.dsStuList = dm_->dsStuList;
  links.ics = {cboFather, cboMother, cboGuardian};
  links.icFields = {"FICNO", "MICNO", "GICNO"};
  links.disabled = {PageControl1, cboKelas, DBNavigator1, DBNavigator2, sBtnPrint, sBtnSearch, sBtnClose, sBtnSetRights, Panel7};
  links.focusAfter = findChild<QWidget*>(QStringLiteral("edtNAME"));
  // A function rather than a value, so the panel learns which page is showing at the moment it
  // asks.
  links.detailShowing = [this] { return PageControl1->currentWidget() == tsDetail; };
  parentPanel_->Setup(main_, links);
}

void TfrmStu::bBtnFatherClick() { parentPanel_->Open(0); }
void TfrmStu::bBtnMotherClick() { parentPanel_->Open(1); }
void TfrmStu::bBtnGuardianClick() { parentPanel_->Open(2); }
void TfrmStu::bBtnCloseClick() { parentPanel_->Close(); }

void TfrmStu::grdStuDblClick() {
  if (dm_->sqlStu->IsEmpty()) return;
  // Class, seat and code are copied before the panel is hidden or tblStu moves, so the later steps
  // do not depend on the current row of sqlStu.
  const QString cls = dm_->sqlStu->FieldValue(QStringLiteral("CLASS")).toString();
  const QVariant seq = dm_->sqlStu->FieldValue(QStringLiteral("SEQNO"));
  const QString code = dm_->sqlStu->FieldValue(QStringLiteral("CODE")).toString();
  parentPanel_->Show(false);
  // While the student is still being edited the window stays on that record; the panel is hidden
  // all the same.
  if (dm_->tblStu->IsEditing()) return;
  BusyCursor busy;
  // A privileged user may jump to another class, so the class filter is lifted first. For others
  // it stays, and a student outside it ends in the message below.
  if (privileged() && cls != qv::widgets::CurrentDesignText(cboKelas)) dm_->SetClassFilter(QString());
  if (!dm_->tblStu->Locate(QStringLiteral("CLASS;SEQNO"), QVariantList{cls, seq}) &&
      !dm_->tblStu->Locate(QStringLiteral("CODE"), code)) {
    ShowError(QStringLiteral("Record Not Found !"));
    return;
  }
  if (cls != qv::widgets::CurrentDesignText(cboKelas)) {
    const int idx = cboKelas->findText(cls);
    {
      // Signals are blocked so that selecting the class does not start the change handler; it is
      // called once, explicitly, below.
      const QSignalBlocker block(cboKelas);
      if (idx >= 0) cboKelas->setCurrentIndex(idx);
    }
    cboKelasChange();
    // The class change may leave the table on another row, so the student is looked up again by
    // code.
    dm_->tblStu->Locate(QStringLiteral("CODE"), code);
  }
}
