/*
 * Lets the user pick a range of standards in two combos and prints the rows found for it. The
 * pipeline reads the same Master dataset that Build fills, so the rows gathered are the rows
 * printed. Printing goes through PrepareData, which must succeed before the base class takes over.
 * In the constructor FormCreate runs last, after the controls, the pipeline and the report
 * variables are in place.
 */
#include "kdStdLs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/Translatable.h"

TrepStdSubLs::TrepStdSubLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), data_(main.db) {
  setObjectName(QStringLiteral("repStdSubLs"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Standard Subject Listing"));
  QGridLayout* g = CriteriaLayout();
  auto standards = [this](const char* name, int current) {
    auto* c = new QComboBox(gbCriteria);
    c->setObjectName(QLatin1String(name));
    for (int s = 1; s <= 6; ++s) c->addItem(QString::number(s));
    c->setCurrentIndex(current);
    return c;
  };
  // The second argument is a zero-based index: 0 selects standard 1 and 5 selects standard 6, so
  // the window opens on the full range.
  cboStaID = standards("cboStaID", 0);
  cboEndID = standards("cboEndID", 5);
  g->addWidget(new QLabel(QStringLiteral("From"), gbCriteria), 0, 0);
  g->addWidget(cboStaID, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), 0, 2);
  g->addWidget(cboEndID, 0, 3);

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  FormCreate();
}

// Defined here because unique_ptr needs the complete DatasetPipeline to delete it, and the header
// only forward-declares that class.
TrepStdSubLs::~TrepStdSubLs() = default;

TStdSubLsCriteria TrepStdSubLs::Criteria() const { return {qv::widgets::CurrentDesignText(cboStaID), qv::widgets::CurrentDesignText(cboEndID)}; }

bool TrepStdSubLs::PrepareData() {
  const TStdSubLsCriteria c = Criteria();
  data_.SetConnection(Connection());
  // When this fails the report variables keep their earlier values, and the false answer stops
  // btnPrintClick before anything is printed.
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return false;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Range"),
                    QStringLiteral("Standard: From ") + c.FromStd + QStringLiteral(" To ") + c.ToStd);
  SetReportVariable(QStringLiteral("Rep_Order"), QString());
  return true;
}

void TrepStdSubLs::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  TrepRbRep::btnPrintClick(sender);
}
