/*
 * Sets up the SEGAK score entry window on top of the shared health sheet form, with its own title,
 * kinds of teacher, data module and grid columns.
 */
#include "kdSegk.h"

#include "cocurricular/kdSegkDm.h"
#include "framework/FieldBinding.h"
#include "framework/kvMainDm.h"

TfrmSegk::TfrmSegk(TdmMain& main, QWidget* owner) : TfrmHealthSheet(main, QStringLiteral("repSegkSLs"), owner) {
  setObjectName(QStringLiteral("frmSegk"));
  setWindowTitle(QStringLiteral("Segak Processing"));
  // The flags are combined with OR, so a class counts under each of the three roles; subject
  // teachers are included here, unlike in TfrmGrow.
  ClassTeachers = TClassTeacher::Form | TClassTeacher::Health | TClassTeacher::Subject;
  BuildHealthHeader();
  FormCreate();
}

TfrmSegk::~TfrmSegk() = default;

// The same TdmSegk is handed over as document and as sheet, and must exist before the fields can
// be bound to its dsM.
void TfrmSegk::CreateDataModule() {
  dm = new TdmSegk(main_, this);
  SetDocument(dm);
  SetSheet(dm);
  BindFields(this, dm->dsM);
}

void TfrmSegk::SetupDetailGrid() {
  SetDetailColumns({{QStringLiteral("ItemNo"), 6, QStringLiteral("No."), true},
                    {QStringLiteral("StuID"), 12, QStringLiteral("Student ID"), true},
                    {QStringLiteral("StuName"), 30, QStringLiteral("Student Name"), true},
                    {QStringLiteral("StuCName"), 10, QStringLiteral("Name"), true},
                    {QStringLiteral("NTB"), 8, QStringLiteral("NTB")},
                    {QStringLiteral("TKT"), 8, QStringLiteral("TKT")},
                    {QStringLiteral("RTS"), 8, QStringLiteral("RTS")},
                    {QStringLiteral("JKM"), 8, QStringLiteral("JKM")}},
                   4);
}
