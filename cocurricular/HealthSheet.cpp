/*
 * Builds the header shared by the class sheets and joins the batch-document window to the sheet's
 * rights check and its report. A derived window passes the report name to the constructor, calls
 * BuildHealthHeader and hands over its data module through SetSheet; until then EntryRefused
 * refuses nothing. The report name serves twice, to decide whether Print may be enabled and to
 * open the report.
 */
#include "HealthSheet.h"

#include <QGridLayout>
#include <QLabel>

#include "cocurricular/HealthSheetDm.h"
#include "framework/ClassSheet.h"
#include "framework/FieldBinding.h"
#include "framework/FormFuc.h"
#include "framework/kvMainDm.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Tag.h"
#include "shell/FormRegistry.h"
#include "platform/widgets/Translatable.h"

using qv::widgets::DBComboBox;
using qv::widgets::DBEdit;
using qv::widgets::SetTag;

TfrmHealthSheet::TfrmHealthSheet(TdmMain& main, const QString& report, QWidget* owner)
    : TfrmBatchDoc(main, owner), main_(main), report_(report) {}

void TfrmHealthSheet::BuildHealthHeader() {
  auto* g = new QGridLayout(Panel2);
  auto label = [&](const QString& caption, QWidget* buddy, int row, int col) {
    auto* l = new QLabel(caption, Panel2);
    l->setBuddy(buddy);
    g->addWidget(l, row, col);
  };
  cboClass = Named(Bound(new DBComboBox(Panel2), "Class"), "cboClass");
  SetTag(cboClass, -1);
  auto* edtCDesc = Named(Bound(new DBEdit(Panel2), "ClassDesc"), "edtCDesc");
  // The description follows from the class code and is filled by the data side, so it cannot be
  // typed into.
  edtCDesc->setReadOnly(true);
  edtCDesc->setEnabled(false);
  SetTag(edtCDesc, 99);
  label(QStringLiteral("Class"), cboClass, 0, 0);
  g->addWidget(cboClass, 0, 1);
  g->addWidget(edtCDesc, 0, 2, 1, 2);
  auto* edtTestYear = Named(Bound(new DBEdit(Panel2), "SmesYear"), "edtTestYear");
  edtTestYear->SetPicture(QStringLiteral("####"));
  edtTestYear->setMaxLength(4);
  SetTag(edtTestYear, 1);
  label(QStringLiteral("Year"), edtTestYear, 1, 0);
  g->addWidget(edtTestYear, 1, 1);
  auto* cboSmesNo = Named(Bound(new DBComboBox(Panel2), "SmesNo"), "cboSmesNo");
  // The text shown and the number stored are separate: choosing "Penggal 2" puts 2 in SmesNo.
  cboSmesNo->SetItems({QStringLiteral("Penggal 1"), QStringLiteral("Penggal 2")}, {1, 2});
  qv::widgets::SetFixedItems(cboSmesNo);
  SetTag(cboSmesNo, 1);
  label(QStringLiteral("Semester #"), cboSmesNo, 1, 2);
  g->addWidget(cboSmesNo, 1, 3);
  for (QWidget* w : std::initializer_list<QWidget*>{cboClass, edtTestYear, cboSmesNo}) w->setMaximumWidth(140);
  g->setColumnStretch(4, 1);
  Panel3->hide();

  HideReGenerate();
  grdDetail->EnterMovesCells = true;
  grdDetail->AllowInsert = false;
  grdDetail->AllowDelete = true;
  dlgLookup->Selected = {{QStringLiteral("Class"), 8, QStringLiteral("Class")},
                         {QStringLiteral("SmesYear"), 10, QStringLiteral("Year")},
                         {QStringLiteral("SmesNo"), 6, QStringLiteral("Smester#")}};
  NavHotKey()->OnPrint = [this] { sBtnPrintClick(); };
}

bool TfrmHealthSheet::EntryRefused() {
  if (!sheet_) return false;
  // RequireHealthSheetRights reads the session from the sheet, not from the main module, so the
  // current one is copied over before each check.
  sheet_->Session = main_.Session;
  // The rights check reports a refusal by throwing; Guarded turns that into false, hence the
  // negation.
  return !qv::widgets::Guarded([this] { RequireHealthSheetRights(*sheet_); });
}

void TfrmHealthSheet::SetEditMode(bool editing, DataSetState state) {
  TfrmBatchDoc::SetEditMode(editing, state);
  // Comes after the base call, which would otherwise have the last word on the button.
  if (!FindFormClass(report_)) sBtnPrint->setEnabled(false);
}

void TfrmHealthSheet::sBtnPrintClick() {
  ShowReportWindow(this, main_, report_);
}
