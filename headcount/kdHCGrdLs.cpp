/*
 * Adds a standard box to the shared criteria and builds the report's rows for that standard, one
 * subject and a year. The base class calls the builder, then the range texts, and both read the
 * standard straight from the box.
 */
#include "kdHCGrdLs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/widgets/Translatable.h"

TrepHCGrdLs::TrepHCGrdLs(TdmMain& main, QWidget* owner)
    : TrepHCRep(main, QStringLiteral("repHCGrdLs"), QStringLiteral("Head Count (1)"), owner,
                THCRepOptions{TRepKeyPolicy::Base, false, 1}),
      data_(this) {
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Rows());
  AddPipeline(plMaster_.get());
  cboStaID = new QComboBox(gbCriteria);
  cboStaID->setObjectName(QStringLiteral("cboStaID"));
  for (int n = 1; n <= 6; ++n) cboStaID->addItem(QString::number(n));
  // Set after the items are in, since a box that is not editable takes only a text it already
  // holds.
  cboStaID->setCurrentText(QStringLiteral("6"));
  QGridLayout* g = CriteriaLayout();
  const int row = g->rowCount();
  g->addWidget(new QLabel(QStringLiteral("Standard"), gbCriteria), row, 0);
  g->addWidget(cboStaID, row, 1);
  CreateCriteria();
  HideCriteriaRow(0);     // the class range follows the standard
  OneSubject();
}

TrepHCGrdLs::~TrepHCGrdLs() = default;

// The class range in c is not passed on, so a class preset through PresetSheet does not narrow
// this report.
QStringList TrepHCGrdLs::BuildHeadCount(const THCRepCriteria& c) {
  THCGrdLsCriteria hc;
  hc.Standard = qv::widgets::CurrentDesignText(cboStaID);
  hc.Subject = c.FromSubject;
  hc.Year = c.Year;
  hc.Order = c.Order;
  data_.Build(*Main().db, hc);
  return data_.MissingStandards();
}

// Reuses the three variables of the base class: Range_Class carries the standard, such as
// "Standard: 6".
void TrepHCGrdLs::SetRangeVariables(const THCRepCriteria& c) {
  SetReportVariable(QStringLiteral("Range_Class"), QStringLiteral("Standard: ") + qv::widgets::CurrentDesignText(cboStaID));
  SetReportVariable(QStringLiteral("Range_Subject"), QStringLiteral("Subject: ") + c.FromSubject);
  SetReportVariable(QStringLiteral("Range_Test"), QStringLiteral("Year: ") + QString::number(c.Year));
}
