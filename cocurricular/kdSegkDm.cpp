/*
 * Describes the SEGAK sheet to the batch document framework: Definition extends the common health
 * sheet definition with the defaults of a new header and a new student row.
 */
#include "kdSegkDm.h"

#include <QDate>

#include "cocurricular/HealthSheetDm.h"
#include "framework/ClassSheetDm.h"
#include "framework/kvMainDm.h"
#include "framework/kvStdFuc.h"
#include "platform/db/Connection.h"

namespace {
// These are field names of the detail dataset and also column names in TfrmSegk::SetupDetailGrid;
// a score added to one place needs adding to the other.
const QStringList kScores{QStringLiteral("NTB"), QStringLiteral("TKT"), QStringLiteral("RTS"), QStringLiteral("JKM")};
}  // namespace

TBatchDocDef TdmSegk::Definition() {
  // Choosing a class only fills in its description here; unlike in TdmGrow, the semester is not
  // changed by it.
  TBatchDocDef def = HealthSheetDef(QStringLiteral("StuSegk"), QStringLiteral("StuSegkD"), kListSQL, FillHealthClassDesc);
  def.NewHeader = [](TdmBatchDoc& dm, Dataset& h) {
    const QDate work = dm.Session.Today();
    h.FieldByName(QStringLiteral("SmesYear")).SetValue(work.year());
    h.FieldByName(QStringLiteral("SmesNo")).SetValue(1);
  };
  def.NewDetail = [](TdmBatchDoc&, Dataset& d, const TBatchStudent&) {
    for (const QString& s : kScores) d.FieldByName(s).SetValue(0);
  };
  return def;
}

TdmSegk::TdmSegk(TdmMain& main, QObject* owner) : TdmBatchDoc(Definition(), main.db, owner) {
  setObjectName(QStringLiteral("dmSegk"));
  // Set before the list is opened, because which sheets are listed depends on the login.
  Session = main.Session;
  OpenDocumentList();
}

TdmSegk::~TdmSegk() = default;

void TdmSegk::OpenDocumentList() { OpenSheetList(*this, kListSQL, kTeacherListSQL); }

void TdmSegk::RequireHealthRights() { RequireHealthSheetRights(*this); }
