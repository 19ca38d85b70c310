/*
 * Lists students grouped by sport group, with a choice of sex. The group and class ranges come
 * from the definition, while the sex box is added by the constructor and reaches the statement
 * through OwnStatementCriteria. Build therefore gets a query already narrowed by sex and is told
 * just the line total and the order index.
 */
#include "kdStuLsBySGrp.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Translatable.h"

TRepCritDef TrepStuBySGrp::Definition() {
  TRepCritDef d;
  d.FormName = QStringLiteral("repStuBySGrp");
  d.Caption = QStringLiteral("Student Listing By Sport Group");
  TRepCritRange grp;
  grp.Caption = QStringLiteral("Sport Group");
  grp.Table = QStringLiteral("SportGrp");
  grp.Lookup = [](TdmMain& m) -> Dataset* { return m.tblSportGrp; };
  grp.Columns = {{QStringLiteral("Code"), 5, QStringLiteral("Code")}, {QStringLiteral("Description"), 16, QStringLiteral("Description")}};
  // The range tests the student's SGroup column, while the codes offered are looked up in the
  // sport group table.
  grp.Column = QStringLiteral("SGroup");
  grp.FromName = QStringLiteral("cboFromGrp");
  grp.ToName = QStringLiteral("cboToGrp");
  grp.FromParam = QStringLiteral("StaGrp");
  grp.ToParam = QStringLiteral("EndGrp");
  grp.MaxLength = 1;
  TRepCritRange cls = TRepCritRange::Class();
  cls.Checked = false;
  d.Ranges = {grp, cls};
  d.MultiSelection = TRepCritDef::Multi::Hidden;
  d.Lines = true;
  d.Orders = {QStringLiteral("Name"), QStringLiteral("Class, Seq#")};
  // The position must match Orders, and SGroup has to come first: sorting by name alone would
  // scatter a group's students through the list.
  d.OrderClauses = {QStringLiteral(" Order by SGroup,Name"), QStringLiteral(" Order by SGroup,Class,SeqNo")};
  return d;
}

TrepStuBySGrp::TrepStuBySGrp(TdmMain& main, QWidget* owner)
    : TrepCrit(main, Definition(), owner), data_(main, TStuLsGroupData::Listing::SportGroup) {
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  cboSex = new QComboBox(gbCriteria);
  cboSex->setObjectName(QStringLiteral("cboSex"));
  // The item text is for the user and the data is for the filter, so a reworded or translated text
  // leaves the query as it was.
  cboSex->addItem(QStringLiteral("Male"), QStringLiteral("M"));
  cboSex->addItem(QStringLiteral("Female"), QStringLiteral("F"));
  cboSex->addItem(QStringLiteral("ALL"), QStringLiteral("A"));
  qv::widgets::SetFixedItems(cboSex);
  // Index 2 is "ALL", the last item added; putting another item before it would change the default
  // sex.
  cboSex->setCurrentIndex(2);
  const int row = CriteriaLayout()->rowCount();
  CriteriaLayout()->addWidget(new QLabel(QStringLiteral("Sex"), gbCriteria), row, 0);
  CriteriaLayout()->addWidget(cboSex, row, 1);
  if (main.db && main.db->Connected()) qv::widgets::Guarded([this] { data_.OpenSharedTables(); });
  CreateCriteria();
}

TrepStuBySGrp::~TrepStuBySGrp() = default;

void TrepStuBySGrp::BuildReportData(SqlQuery& students) {
  data_.Build(students, spnTotLin->value(), cboOrderBy->currentIndex(), Main().Session.WorkDate, Main().Session.DataPath);
}

void TrepStuBySGrp::OwnStatementCriteria(TStuStatementCriteria& c) const {
  // Hands over M, F or A; the meaning of A, both sexes, is left to AddSexFilter.
  TStuLsGroupData::AddSexFilter(c, cboSex->currentData().toString());
}
