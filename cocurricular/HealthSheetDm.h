#pragma once
// The data side of the class sheets of a semester kept under the "HEALTH" right (the SEGAK sheet
// and the height-and-weight sheet): the document kind keyed Class, SmesYear, SmesNo with the
// class's description beside it, the right asked when the figures are entered, before a delete
// and before a save (not when an edit starts), and the login's document list.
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
// Under the class-level switch a user who is neither supervisor nor service user lists only the
// sheets of the classes he is form or health teacher of (`teacherListSQL` with :P0 and :P1);
// then the sheet at the top of the list.
void OpenHealthSheetList(TdmBatchDoc& dm, const char* listSQL, const char* teacherListSQL);
