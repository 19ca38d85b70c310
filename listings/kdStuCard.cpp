/*
 * Puts the student card's criteria form in front of its data object. The constructor binds the
 * master dataset of data_ to a pipeline, and when a report is built the frame's student query goes
 * to data_.Build together with the picked codes.
 */
#include "kdStuCard.h"

#include <QCheckBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"

TRepCritDef TrepStuCard::Definition() {
  TRepCritDef d;
  d.FormName = QStringLiteral("repStuCard");
  d.Caption = QStringLiteral("Student Card");
  d.Ranges = {TRepCritRange::Class()};
  d.DateBeforeClass = true;
  d.OrderClause = QStringLiteral(" Order by Class,SeqNo");
  d.OrderWhenPicked = false;  // the builder orders the picked cards itself
  return d;
}

TrepStuCard::TrepStuCard(TdmMain& main, QWidget* owner) : TrepCrit(main, Definition(), owner), data_(main) {
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  if (main.db && main.db->Connected()) qv::widgets::Guarded([this] { data_.OpenSharedTables(); });
  CreateCriteria();
}

// Defined here because the header only forward-declares DatasetPipeline, and unique_ptr needs the
// complete type to delete it.
TrepStuCard::~TrepStuCard() = default;

void TrepStuCard::BuildReportData(SqlQuery& students) {
  // With the box absent or clear, an empty list is passed even if Picked still holds codes.
  const bool picked = chkMultiSel && chkMultiSel->isChecked();
  data_.Build(students, picked ? Picked : QStringList(), Main().Session.DataPath);
}
