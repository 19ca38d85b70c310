/*
 * Lets the user choose a class range and a session, builds the matching master and detail data and
 * prints them through two pipelines. The constructor lays out the criteria, ties the pipelines to
 * the datasets of data_ and fills the class lists when a connection is open. A click on print goes
 * through PrepareData, which turns the controls into criteria and builds the data; then the report
 * variables are set and the base class takes over.
 */
#include "kdClasLs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSqlQuery>

#include "framework/CodeRange.h"
#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/Translatable.h"

TrepClassLs::TrepClassLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main.db) {
  setObjectName(QStringLiteral("repClassLs"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Class Listing"));

  QGridLayout* g = CriteriaLayout();
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2, QStringLiteral("cboFromClass"),
                            QStringLiteral("cboToClass"));
  rngClass->SetExistsCheck(QStringLiteral("Class"));
  cboSession = new QComboBox(gbCriteria);
  cboSession->setObjectName(QStringLiteral("cboSession"));
  // The code kept behind each text is what Criteria hands on: choosing Afternoon gives the Session
  // "A", whatever text is shown.
  cboSession->addItem(QStringLiteral("Morning"), QStringLiteral("M"));
  cboSession->addItem(QStringLiteral("Afternoon"), QStringLiteral("A"));
  cboSession->addItem(QStringLiteral("ALL"), QString());
  qv::widgets::SetFixedItems(cboSession);
  cboSession->setCurrentIndex(0);
  g->addWidget(new QLabel(rngClass->Caption(), gbCriteria), 0, 0);
  g->addWidget(rngClass, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Session"), gbCriteria), 1, 0);
  g->addWidget(cboSession, 1, 1);

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  plDetail_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plDetail"), data_.Detail());
  // Each class's subjects are read as the report reaches it.
  plMaster_->onTraversal = [this](qv::report::ReportPipeline& p) {
    // The field is found by name, so the column order of the master does not matter. indexOf gives
    // -1 when there is no CODE, and an empty class code is then passed on instead of reading
    // value(-1).
    const int code = p.fieldNames().indexOf(QStringLiteral("CODE"));
    data_.OpenSubjects(code < 0 ? QString() : p.value(code).toString());
  };
  AddPipeline(plMaster_.get());
  AddPipeline(plDetail_.get());
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);

  FormCreate();

  // Without a connection the class lists and the range are simply left unfilled.
  if (DbConnection* db = main_.db; db && db->Connected()) {
    qv::widgets::Guarded([&] {
      main_.OpenOrRefresh({main_.tblSysCnf, main_.tblClass});
      QStringList codes;
      QSqlQuery q = db->Execute(QStringLiteral("SELECT Code FROM Class ORDER BY Code"));
      while (q.next()) codes << q.value(0).toString();
      rngClass->SetCodes(codes);
      const QVariantList mm = GetMinMaxKey(*db, QStringLiteral("Class"), QStringLiteral("Code"), QString());
      rngClass->SetRange(mm.value(0).toString(), mm.value(1).toString());
    });
  }
}

TrepClassLs::~TrepClassLs() = default;

TClassLsCriteria TrepClassLs::Criteria() const {
  TClassLsCriteria c;
  c.FromClass = rngClass->From();
  c.ToClass = rngClass->To();
  c.Session = cboSession->currentData().toString();
  return c;
}

bool TrepClassLs::PrepareData() {
  const TClassLsCriteria c = Criteria();
  // main_.db is read again here, since it need not still be the connection data_ was given in the
  // constructor.
  data_.SetConnection(main_.db);
  return GatherReportData([&] { data_.Build(c); }, data_.Master());
}

void TrepClassLs::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  const TClassLsCriteria c = Criteria();
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Order"), QString());
  SetReportVariable(QStringLiteral("Rep_Range"),
                    QStringLiteral("Class: From ") + c.FromClass + QStringLiteral(" To ") + c.ToClass);
  TrepRbRep::btnPrintClick(sender);
}
