/*
 * Builds the weekly sheet's document from the shared reading-sheet definition for ReadNm and names
 * a row's count fields.
 */
#include "kdNlmDm.h"

#include "framework/kvMainDm.h"
#include "reading/kdReadDm.h"

const QStringList& TdmNlm::CountFields() {
  static const QStringList fields{QStringLiteral("R1_10"), QStringLiteral("R1_20"), QStringLiteral("R1_30"),
                                  QStringLiteral("R1_40"), QStringLiteral("R1_50"), QStringLiteral("G1"),
                                  QStringLiteral("G2"),    QStringLiteral("G3"),    QStringLiteral("G4"),
                                  QStringLiteral("G5"),    QStringLiteral("Activity")};
  return fields;
}

TdmNlm::TdmNlm(TdmMain& main, QObject* owner)
    : TdmBatchDoc(TReadingSheet::Definition(QStringLiteral("ReadNm"), {}), main.db, owner) {
  setObjectName(QStringLiteral("dmNlm"));
  // Set before OpenDocumentList, which is handed only this module and the table name and so has
  // just the module to learn the user from.
  Session = main.Session;
  TReadingSheet::OpenDocumentList(*this, QStringLiteral("ReadNm"));
}

TdmNlm::~TdmNlm() = default;
