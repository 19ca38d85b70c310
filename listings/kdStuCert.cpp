/*
 * Runs the student certificate from criteria to print. The constructor adds a year box to the
 * frame's criteria and sets up a master and a detail pipeline, with the honours following the
 * master row. BuildReportData fills data_ and keeps its warnings in warnings_, which
 * SetOwnVariables later shows before setting the report's own date variable.
 */
#include "kdStuCert.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"

TRepCritDef TrepStuCert::Definition() {
  TRepCritDef d;
  d.FormName = QStringLiteral("repStuCert");
  d.Caption = QStringLiteral("Student Certificate");
  TRepCritRange cls = TRepCritRange::Class(QStringLiteral("Code >= ? AND Code <= ?"));
  cls.DefaultParams = {QStringLiteral("1A"), QStringLiteral("6Z")};
  d.Ranges = {cls};
  d.DateBeforeClass = true;
  d.OrderClause = QStringLiteral(" Order by Class,SeqNo");
  return d;
}

TrepStuCert::TrepStuCert(TdmMain& main, QWidget* owner) : TrepCrit(main, Definition(), owner), data_(main) {
  spnFromYear = new QSpinBox(gbCriteria);
  spnFromYear->setObjectName(QStringLiteral("spnFromYear"));
  spnFromYear->setRange(1900, 2900);
  QGridLayout* g = CriteriaLayout();
  const int row = g->rowCount();
  g->addWidget(new QLabel(QStringLiteral("Year"), gbCriteria), row, 0);
  g->addWidget(spnFromYear, row, 1);

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  plDetail_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plDetail"), data_.Detail());
  // Each certificate printed re-reads the honours of its student.
  plMaster_->onTraversal = [this](qv::report::ReportPipeline& p) {
    // The honours are looked up by the CODE of the row the master pipeline stands on, so that
    // field must stay in the master dataset.
    data_.OpenHonours(p.value(p.fieldIndex(QStringLiteral("CODE"))));
  };
  AddPipeline(plMaster_.get());
  AddPipeline(plDetail_.get());
  AddReportVariable(QStringLiteral("SM2_EDate"), FieldType::Date);
  if (main.db && main.db->Connected()) qv::widgets::Guarded([this] { data_.OpenSharedTables(); });
  CreateCriteria();
  // The year of today stands unless the school year loads with a valid StDate1: a StDate1 of 2
  // January 2024 puts 2024 in the box whatever today is.
  int year = main.Session.Today().year();
  if (main.db && main.db->Connected())
    qv::widgets::Guarded([&] {
      if (const QDate st = TSchoolYear::Load(*main.db).StDate1; st.isValid()) year = st.year();
    });
  spnFromYear->setValue(year);
}

TrepStuCert::~TrepStuCert() = default;

void TrepStuCert::BuildReportData(SqlQuery& students) {
  // Each build replaces the warnings of the one before. An empty result without warnings is not
  // treated as an error here.
  warnings_ = data_.Build(students, spnFromYear->value(), Main().Session.WorkDate, Main().Session.DataPath);
  // Every student left out: the warning is the message.
  if (!warnings_.isEmpty() && data_.Master()->IsEmpty()) throw EQuorvelError(warnings_.join(u'\n'));
}

void TrepStuCert::SetOwnVariables() {
  // The certificates built print; the user hears of those left out first.
  if (!warnings_.isEmpty()) ShowError(warnings_.join(u'\n'));
  // Stays a null variant when no valid EnDate2 is found; the variable is set all the same, so a
  // date from an earlier print does not linger.
  QVariant end;
  qv::widgets::Guarded([&] {
    if (const QDate d = TSchoolYear::Load(*Main().db).EnDate2; d.isValid()) end = d;
  });
  SetReportVariable(QStringLiteral("SM2_EDate"), end);
}
