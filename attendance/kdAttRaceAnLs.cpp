/*
 * Prints one class's race analysis for a year, with an option to check against attendance. The
 * constructor builds the criteria and pipeline and then, if the database is connected, loads the
 * class codes and picks a first class. Printing copies class, year and option into one criteria
 * value, which the data object builds from before the base class prints.
 */
#include "kdAttRaceAnLs.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "attendance/AttRepFuc.h"
#include "framework/CodeCombo.h"
#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"

TrepAttRaceAnLs::TrepAttRaceAnLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repAttRaceAnLs"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Monthly Race Analysis"));
  cboFromClass = new TCodeCombo(gbCriteria, QStringLiteral("cboFromClass"), 2);
  spnFromYear = new QSpinBox(gbCriteria);
  spnFromYear->setObjectName(QStringLiteral("spnFromYear"));
  // Set before the value, since the default limit of 99 would cut a year such as 2024 to 99, and
  // this range would then lift it to 1900.
  spnFromYear->setRange(1900, 2900);
  spnFromYear->setValue(main.Session.Today().year());
  chkAtt = new QCheckBox(QStringLiteral("Check with attendance"), gbCriteria);
  chkAtt->setObjectName(QStringLiteral("chkAtt"));
  QGridLayout* g = CriteriaLayout();
  g->addWidget(new QLabel(QStringLiteral("Class"), gbCriteria), 0, 0);
  g->addWidget(cboFromClass, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("Year"), gbCriteria), 1, 0);
  g->addWidget(spnFromYear, 1, 1);
  g->addWidget(chkAtt, 2, 1);
  g->setColumnStretch(2, 1);
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  // The report gets a plain pointer; plMaster_ keeps ownership, so the pipeline lives as long as
  // the window's members.
  AddPipeline(plMaster_.get());
  FormCreate();
  if (DbConnection* db = main_.db; db && db->Connected())
    qv::widgets::Guarded([&] {
      cboFromClass->addItems(ClassCodes(*db));
      // Only the lowest code is used, since this window takes a single class: with 1A to 6C it
      // starts at 1A. An empty result gives an empty code.
      cboFromClass->SetCode(GetMinMaxKey(*db, QStringLiteral("Class"), QStringLiteral("Code"), QString()).value(0).toString());
    });
}

TrepAttRaceAnLs::~TrepAttRaceAnLs() = default;

TAttRaceAnCriteria TrepAttRaceAnLs::Criteria() const { return {cboFromClass->Code(), spnFromYear->value(), chkAtt->isChecked()}; }

void TrepAttRaceAnLs::btnPrintClick(QAbstractButton* sender) {
  const TAttRaceAnCriteria c = Criteria();
  // Build runs inside GatherReportData, and a false result leaves without printing.
  if (!GatherReportData([&] { data_.Build(c); }, nullptr)) return;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
