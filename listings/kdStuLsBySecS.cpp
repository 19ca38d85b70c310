/*
 * Lists students grouped by secondary school. The definition supplies a school range and a class
 * range, the frame turns them into the student query, and BuildReportData passes that query to the
 * grouped listing data opened in SecondarySchool mode. The constructor binds plMaster to the
 * dataset of data_ before any build.
 */
#include "kdStuLsBySecS.h"

#include <QComboBox>
#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"

TRepCritDef TrepStuBySecS::Definition() {
  TRepCritDef d;
  d.FormName = QStringLiteral("repStuBySecS");
  d.Caption = QStringLiteral("Student Listing By Secondary School");
  TRepCritRange sec;
  sec.Caption = QStringLiteral("Secondary School");
  sec.Table = QStringLiteral("SecdrSch");
  sec.Lookup = [](TdmMain& m) -> Dataset* { return m.tblSecSch; };
  sec.Columns = {{QStringLiteral("Code"), 5, QStringLiteral("Code")}, {QStringLiteral("Description"), 16, QStringLiteral("Description")}};
  // The same column leads both order clauses, so the range tested and the grouping follow one
  // field.
  sec.Column = QStringLiteral("SECDRSCH");
  sec.FromName = QStringLiteral("cboFromSec");
  sec.ToName = QStringLiteral("cboToSec");
  sec.FromParam = QStringLiteral("StaSec");
  sec.ToParam = QStringLiteral("EndSec");
  sec.MaxLength = 8;
  TRepCritRange cls = TRepCritRange::Class();
  cls.Checked = false;
  d.Ranges = {sec, cls};
  d.MultiSelection = TRepCritDef::Multi::Hidden;
  d.Lines = true;
  d.Orders = {QStringLiteral("Name"), QStringLiteral("Class, Seq#")};
  // With "Class, Seq#" picked, index 1, students sort by school, then class, then seat number;
  // index 0 sorts by name within the school.
  d.OrderClauses = {QStringLiteral(" Order by SECDRSCH,Name"), QStringLiteral(" Order by SECDRSCH,Class,SeqNo")};
  return d;
}

TrepStuBySecS::TrepStuBySecS(TdmMain& main, QWidget* owner)
    : TrepCrit(main, Definition(), owner), data_(main, TStuLsGroupData::Listing::SecondarySchool) {
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  if (main.db && main.db->Connected()) qv::widgets::Guarded([this] { data_.OpenSharedTables(); });
  CreateCriteria();
}

// The pipeline is declared after data_ in the class, so it is destroyed first, while the dataset
// it was given still exists.
TrepStuBySecS::~TrepStuBySecS() = default;

void TrepStuBySecS::BuildReportData(SqlQuery& students) {
  data_.Build(students, spnTotLin->value(), cboOrderBy->currentIndex(), Main().Session.WorkDate, Main().Session.DataPath);
}
