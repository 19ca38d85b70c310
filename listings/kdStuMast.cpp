/*
 * Describes a student master list over a class range, ties the data object's master dataset to a
 * report pipeline, and passes the students query to that object with the session's work date and
 * data path.
 */
#include "kdStuMast.h"

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"

TRepCritDef TrepStuMast::Definition() {
  TRepCritDef d;
  d.FormName = QStringLiteral("repStuMast");
  d.Caption = QStringLiteral("Student Master List");
  d.Ranges = {TRepCritRange::Class()};
  d.DateBeforeClass = true;
  d.OrderClause = QStringLiteral(" Order by Class,SeqNo");  // picked students too
  return d;
}

TrepStuMast::TrepStuMast(TdmMain& main, QWidget* owner) : TrepCrit(main, Definition(), owner), data_(main) {
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  if (main.db && main.db->Connected()) qv::widgets::Guarded([this] { data_.OpenSharedTables(); });
  CreateCriteria();
}

// Kept in this file because deleting the pipeline needs its full type, which the header only
// forward-declares.
TrepStuMast::~TrepStuMast() = default;

void TrepStuMast::BuildReportData(SqlQuery& students) {
  data_.Build(students, Main().Session.WorkDate, Main().Session.DataPath);
}
