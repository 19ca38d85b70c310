#pragma once
// The data side of the class sheets of a semester kept under the "HEALTH" right (the SEGAK sheet
// and the height-and-weight sheet): the document kind keyed Class, SmesYear, SmesNo with the
// class's description beside it, the right asked when the figures are entered, before a delete
// and before a save (not when an edit starts). The document list is the class sheets' one
// (OpenSheetList, framework/ClassSheetDm).
#include <QString>
#include <functional>

#include "framework/kvBatchDoc.h"

// The kind of a sheet on `header`/`detail`; `classChanged` runs when the header's class changes
// (not while loading) and fills ClassDesc and whatever else the sheet presets.
TBatchDocDef HealthSheetDef(const QString& header, const QString& detail, const char* listSQL,
                            std::function<void(TdmBatchDoc&)> classChanged);
// ClassDesc := CDesc of the header's class (empty without a class).
void FillHealthClassDesc(TdmBatchDoc& dm);
// "You have no right to add/edit/delete." (ERightsError) when the session may not change the
// health records of the header's class.
void RequireHealthSheetRights(TdmBatchDoc& dm);
