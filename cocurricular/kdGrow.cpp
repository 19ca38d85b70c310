/*
 * Sets up the height and weight entry window on top of the shared health sheet form; only the
 * title, the kinds of teacher, the data module and the grid columns are particular to it.
 */
#include "kdGrow.h"

#include "cocurricular/kdGrowDm.h"
#include "framework/FieldBinding.h"
#include "framework/kvMainDm.h"

TfrmGrow::TfrmGrow(TdmMain& main, QWidget* owner) : TfrmHealthSheet(main, QStringLiteral("repSHWLs"), owner) {
  setObjectName(QStringLiteral("frmGrow"));
  setWindowTitle(QStringLiteral("Height and Weight Processing"));
  ClassTeachers = TClassTeacher::Form | TClassTeacher::Health;
  BuildHealthHeader();
  FormCreate();
}

TfrmGrow::~TfrmGrow() = default;

// A single TdmGrow serves both as the form's document and as its sheet. The fields are bound last
// because they need its dsM.
void TfrmGrow::CreateDataModule() {
  dm = new TdmGrow(main_, this);
  SetDocument(dm);
  SetSheet(dm);
  BindFields(this, dm->dsM);
}

void TfrmGrow::SetupDetailGrid() {
  SetDetailColumns({{QStringLiteral("ItemNo"), 6, QStringLiteral("No."), true},
                    {QStringLiteral("StuID"), 12, QStringLiteral("Student ID"), true},
                    {QStringLiteral("StuName"), 42, QStringLiteral("Student Name"), true},
                    {QStringLiteral("StuCName"), 10, QStringLiteral("Name"), true},
                    {QStringLiteral("Height"), 10, QStringLiteral("Height (cm)")},
                    {QStringLiteral("Weight"), 10, QStringLiteral("Weight (kg)")}},
                   4);
}
