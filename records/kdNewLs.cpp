/*
 * Turns the chosen class and ID ranges, line count and print date into a criteria record, has the
 * data object build its work table from that, and prints the table through a report pipeline. The
 * constructor sets up controls, pipeline and report variables before FormCreate, and fills the
 * code lists and line count after it. Printing goes through PrepareData first and sets the report
 * variables once that has succeeded.
 */
#include "kdNewLs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSqlQuery>

#include "framework/CodeRange.h"
#include "framework/SqlFuc.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DateBox.h"

TrepNewStu::TrepNewStu(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repNewStu"));
  setWindowTitle(QStringLiteral("New Student Listing"));
  SetConnection(main.db);
  // The pointer may be null or the connection closed. The window is still built then, with the
  // settings refresh and the code lists left out.
  DbConnection* db = main_.db;
  const bool open = db && db->Connected();
  if (open) qv::widgets::Guarded([&] { main_.OpenOrRefresh({main_.tblSysCnf}); });

  QGridLayout* g = CriteriaLayout();
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  rngCode = new TCodeRange(QStringLiteral("Student ID"), gbCriteria, 10);
  rngClass->SetExistsCheck(QStringLiteral("Code"));
  rngCode->SetExistsCheck(QStringLiteral("Code"));
  spnTotalLine = new QSpinBox(gbCriteria);
  spnTotalLine->setObjectName(QStringLiteral("spnTotalLine"));
  spnTotalLine->setRange(1, 99);
  dtpPrintDate = new qv::widgets::DateBox(main.Session.Today(), gbCriteria);
  dtpPrintDate->setObjectName(QStringLiteral("dtpPrintDate"));
  int r = 0;
  // The counter is captured by reference and moves on with each call, so the order of the calls
  // below is the order of the rows on screen.
  auto row = [&](const QString& caption, QWidget* w) {
    g->addWidget(new QLabel(caption, gbCriteria), r, 0);
    g->addWidget(w, r++, 1);
  };
  row(rngClass->Caption(), rngClass);
  row(rngCode->Caption(), rngCode);
  row(QStringLiteral("Total Line"), spnTotalLine);
  row(QStringLiteral("Print Date"), dtpPrintDate);

  // The pipeline is given the table inside data_. It is declared after data_ in the class, so it
  // is destroyed before it.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 30);
  AddReportVariable(QStringLiteral("Company_State"), FieldType::String, 35);
  AddReportVariable(QStringLiteral("Print_Date"), FieldType::Date);

  FormCreate();

  if (open) {
    qv::widgets::Guarded([&] {
      // Both lists are read in full before either range receives its codes, so an exception in the
      // second query leaves both ranges without codes.
      QStringList classes, codes;
      QSqlQuery c = db->Execute(QStringLiteral("SELECT Code FROM Class ORDER BY Code"));
      while (c.next()) classes << c.value(0).toString();
      QSqlQuery s = db->Execute(QStringLiteral("SELECT Code FROM StuNew ORDER BY Code"));
      while (s.next()) codes << s.value(0).toString();
      rngClass->SetCodes(classes);
      rngCode->SetCodes(codes);
    });
  }
  // Zero stands for a closed or empty settings table as well as an unset value, and gives 55
  // lines. The spin box limits the rest to 1 to 99, so a RepLine of 120 shows as 99.
  int repLine = 0;
  if (main_.tblSysCnf->Active() && !main_.tblSysCnf->IsEmpty())
    repLine = main_.tblSysCnf->FieldByName(QStringLiteral("RepLine")).AsInteger();
  spnTotalLine->setValue(repLine > 0 ? repLine : 55);
}

// Defined here because the header only forward-declares DatasetPipeline, and the unique_ptr needs
// the complete type to delete it.
TrepNewStu::~TrepNewStu() = default;

TNewStuLsCriteria TrepNewStu::Criteria() const {
  TNewStuLsCriteria c;
  c.FromClass = rngClass->From();
  c.ToClass = rngClass->To();
  c.FromCode = rngCode->From();
  c.ToCode = rngCode->To();
  c.TotalLine = spnTotalLine->value();
  // The work date and data path come from the session, not from a control.
  c.WorkDate = main_.Session.WorkDate;
  c.DataPath = main_.Session.DataPath;
  return c;
}

bool TrepNewStu::PrepareData() {
  const TNewStuLsCriteria c = Criteria();
  return GatherReportData([&] { data_.Build(c); }, data_.Master());
}

void TrepNewStu::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  const TNewStuLsCriteria c = Criteria();
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Order"), QString());
  // IDs 1001 to 1050 give "Student: From 1001 To 1050"; the class range does not appear in this
  // text.
  SetReportVariable(QStringLiteral("Rep_Range"), QStringLiteral("Student: From ") + c.FromCode + QStringLiteral(" To ") + c.ToCode);
  // SysMem can be null; the state is then passed as an invalid QVariant.
  SetReportVariable(QStringLiteral("Company_State"), SysMem ? QVariant(SysMem->CompanyInfo.State) : QVariant());
  SetReportVariable(QStringLiteral("Print_Date"), dtpPrintDate->date());
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
