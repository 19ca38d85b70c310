/*
 * Lists students grouped by religion. The definition adds a religion range ahead of the class
 * range, and data_ is the shared grouped listing data in its Religion mode. The student query made
 * from these criteria goes to Build with the line total and order index, and the result reaches
 * the report through plMaster.
 */
#include "kdStuLsByRlg.h"

#include <QComboBox>
#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"

TRepCritDef TrepStuByRlg::Definition() {
  TRepCritDef d;
  d.FormName = QStringLiteral("repStuByRlg");
  d.Caption = QStringLiteral("Student Listing By Religion");
  TRepCritRange rlg;
  rlg.Caption = QStringLiteral("Religion");
  rlg.Table = QStringLiteral("Religion");
  rlg.Lookup = [](TdmMain& m) -> Dataset* { return m.tblReligion; };
  rlg.Columns = {{QStringLiteral("Code"), 5, QStringLiteral("Code")}, {QStringLiteral("Description"), 16, QStringLiteral("Description")}};
  rlg.Column = QStringLiteral("Religion");
  rlg.FromName = QStringLiteral("cboFromRlg");
  rlg.ToName = QStringLiteral("cboToRlg");
  // The religion limits have parameter names of their own, which keeps them apart from those of
  // the class range in the same statement.
  rlg.FromParam = QStringLiteral("StaRlg");
  rlg.ToParam = QStringLiteral("EndRlg");
  rlg.MaxLength = 3;
  TRepCritRange cls = TRepCritRange::Class();
  // The class range starts unticked, so the religion range is the one offered ready for use.
  cls.Checked = false;
  d.Ranges = {rlg, cls};
  d.MultiSelection = TRepCritDef::Multi::Hidden;
  d.Lines = true;
  d.Orders = {QStringLiteral("Name"), QStringLiteral("Class, Seq#")};
  // Religion leads both clauses so that a group's students arrive together; index 1 then sorts by
  // class and seat within it.
  d.OrderClauses = {QStringLiteral(" Order by Religion,Name"), QStringLiteral(" Order by Religion,Class,SeqNo")};
  return d;
}

TrepStuByRlg::TrepStuByRlg(TdmMain& main, QWidget* owner)
    : TrepCrit(main, Definition(), owner), data_(main, TStuLsGroupData::Listing::Religion) {
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  if (main.db && main.db->Connected()) qv::widgets::Guarded([this] { data_.OpenSharedTables(); });
  CreateCriteria();
}

TrepStuByRlg::~TrepStuByRlg() = default;

void TrepStuByRlg::BuildReportData(SqlQuery& students) {
  data_.Build(students, spnTotLin->value(), cboOrderBy->currentIndex(), Main().Session.WorkDate, Main().Session.DataPath);
}
