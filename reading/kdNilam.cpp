/*
 * Sets up the weekly sheet window for Nilam counts: it supplies the data module and the count
 * columns, and TfrmReadingSheet does the rest.
 */
#include "kdNilam.h"

#include "framework/FieldBinding.h"
#include "framework/kvMainDm.h"
#include "reading/kdNlmDm.h"

TfrmNilam::TfrmNilam(TdmMain& main, QWidget* owner) : TfrmReadingSheet(main, owner) {
  setObjectName(QStringLiteral("frmNilam"));
  setWindowTitle(QStringLiteral("Nilam Processing"));
  // Left to the end of this constructor, since the base constructor could not reach the overrides
  // below.
  FormCreate();
}

TfrmNilam::~TfrmNilam() = default;

void TfrmNilam::CreateDataModule() {
  dm = new TdmNlm(main_, this);
  // The document is set first, then the controls are bound to its header source.
  SetDocument(dm);
  BindFields(this, dm->dsM);
}

void TfrmNilam::SetupDetailGrid() {
  // Each pair is a field name and its heading; the names must match the fields of TdmNlm.
  SetCountColumns({{QStringLiteral("R1_10"), QStringLiteral("R1.10")},
                   {QStringLiteral("R1_20"), QStringLiteral("R1.20")},
                   {QStringLiteral("R1_30"), QStringLiteral("R1.30")},
                   {QStringLiteral("R1_40"), QStringLiteral("R1.40")},
                   {QStringLiteral("R1_50"), QStringLiteral("R1.50")},
                   {QStringLiteral("G1"), QStringLiteral("G1")},
                   {QStringLiteral("G2"), QStringLiteral("G2")},
                   {QStringLiteral("G3"), QStringLiteral("G3")},
                   {QStringLiteral("G4"), QStringLiteral("G4")},
                   {QStringLiteral("G5"), QStringLiteral("G5")},
                   {QStringLiteral("Activity"), QStringLiteral("Activity")}});
}
