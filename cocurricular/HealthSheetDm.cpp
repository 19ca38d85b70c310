/*
 * Describes a health sheet to the batch-document framework as a definition of table names, keys
 * and callbacks. The class description is not stored with the sheet, so it is derived on two
 * paths: by classChanged when the user changes the class, and by AfterLoadHeader when a sheet is
 * read.
 */
#include "HealthSheetDm.h"

#include "framework/kvMainDm.h"
#include "framework/kvStdFuc.h"
#include "platform/db/Connection.h"

namespace {
const QString kClass = QStringLiteral("Class");
}  // namespace

void FillHealthClassDesc(TdmBatchDoc& dm) {
  const QString cls = dm.tblM->FieldByName(kClass).AsString();
  QString desc;
  if (!cls.isEmpty()) desc = dm.Connection()->Scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code=?"), {cls}).toString();
  dm.tblM->FieldByName(QStringLiteral("ClassDesc")).SetValue(desc);
}

void RequireHealthSheetRights(TdmBatchDoc& dm) {
  RequireClassRights(*dm.Connection(), dm.Session, dm.tblM->FieldByName(kClass).AsString(), QStringLiteral("HEALTH"));
}

TBatchDocDef HealthSheetDef(const QString& header, const QString& detail, const char* listSQL,
                            std::function<void(TdmBatchDoc&)> classChanged) {
  TBatchDocDef def;
  def.HeaderTable = header;
  def.DetailTable = detail;
  def.KeyFields = {kClass, QStringLiteral("SmesYear"), QStringLiteral("SmesNo")};
  def.KeyTitles = {QStringLiteral("Class"), QStringLiteral("SmesYear"), QStringLiteral("Smes#")};
  def.KeyCaption = QStringLiteral("Class, Year, Smester#");
  def.ListSQL = QString::fromLatin1(listSQL);
  def.CheckClassRights = false;
  def.Guard = [](TdmBatchDoc& dm, TBatchDocAction action) {
    // Starting an edit passes unchecked; every other action throws here when the right is missing,
    // which stops it.
    if (action != TBatchDocAction::Edit) RequireHealthSheetRights(dm);
  };
  def.DefineFields = [classChanged](TdmBatchDoc& module) {
    // The change handler runs long after this callback has returned, so it keeps a pointer to the
    // module and its own copy of classChanged.
    TdmBatchDoc* dm = &module;
    Dataset& h = *dm->tblM;
    h.AddField(QStringLiteral("ClassDesc"), FieldType::String, 50).Tag = 99;
    h.FieldByName(kClass).Tag = -1;
    h.FieldByName(kClass).OnChange = [dm, classChanged](Field&) {
      // Loading also sets the class field; without this test, opening a stored sheet would run the
      // presets meant for a newly chosen class.
      if (!dm->Loading()) classChanged(*dm);
    };
    dm->tblD->FieldByName(QStringLiteral("ItemNo")).Alignment = Qt::AlignCenter;
  };
  def.AfterLoadHeader = [](TdmBatchDoc& dm, Dataset&) { FillHealthClassDesc(dm); };
  return def;
}
