/*
 * Shows the NEWCLASS table and turns the print button into the command that refills it from CLASS.
 */
#include "kdTblNC.h"

#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "shell/kdTblDm.h"

TfrmTblNC::TfrmTblNC(TdmMain& main, QWidget* owner)
    : TfrmTbl(main, *FindCodeTableDef(QStringLiteral("frmTblNC")), owner) {
  sBtnPrint->setText(QStringLiteral("A"));
  sBtnPrint->setToolTip(QStringLiteral("Append from Class"));
  sBtnPrint->setVisible(true);
}

void TfrmTblNC::sBtnPrintClick() {
  qv::widgets::Guarded([this] {
    if (MessageDlg(TMsgKind::Warning, QStringLiteral("This will erase all New Class and append from Class table. <Y/N>?"),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::No)
      return;
    // static_cast checks nothing: this relies on the frmTblNC definition giving the window a
    // TdmTbl.
    static_cast<TdmTbl*>(DataModule())->RebuildNewClass();
  });
}
