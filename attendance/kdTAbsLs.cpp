/*
 * Offers the dates, reason and order of an absence listing and prints the rows that match. The
 * constructor fills the boxes, joins the master dataset to the report through plMaster_ and
 * declares the report variables. A print click takes the choices as one TTAbsLsCriteria, builds
 * the data from it and gives the same dates to the report variables, so heading and rows agree.
 * The base class prints last, once the data and variables are in place.
 */
#include "kdTAbsLs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QShowEvent>
#include <QSqlQuery>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/Translatable.h"

TrepTchAbsLs::TrepTchAbsLs(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repTchAbsLs"));
  SetConnection(main.db);
  setWindowTitle(QStringLiteral("Teacher Absent Listing"));
  auto date = [this](const char* name) {
    auto* e = new qv::widgets::DateBox(main_.Session.Today(), gbCriteria);
    e->setObjectName(QLatin1String(name));
    return e;
  };
  dtpStaDate = date("dtpStaDate");
  dtpEndDate = date("dtpEndDate");
  cboReason = new QComboBox(gbCriteria);
  cboReason->setObjectName(QStringLiteral("cboReason"));
  // The item data, not the text, goes into the criteria; "ALL" stands there in place of a reason
  // code.
  cboReason->addItem(QStringLiteral("ALL"), QStringLiteral("ALL"));
  qv::widgets::SetFixedItems(cboReason);
  cboOrderBy = new QComboBox(gbCriteria);
  cboOrderBy->setObjectName(QStringLiteral("cboOrderBy"));
  // Criteria passes on the position in this list, so the order of TchAbsOrders has to agree with
  // what data_.Build makes of the number.
  cboOrderBy->addItems(TchAbsOrders());
  qv::widgets::SetFixedItems(cboOrderBy);
  QGridLayout* g = CriteriaLayout();
  g->addWidget(new QLabel(QStringLiteral("Date"), gbCriteria), 0, 0);
  g->addWidget(dtpStaDate, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), 0, 2);
  g->addWidget(dtpEndDate, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("Reason"), gbCriteria), 1, 0);
  g->addWidget(cboReason, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Order By"), gbCriteria), 2, 0);
  g->addWidget(cboOrderBy, 2, 1);
  g->setColumnStretch(4, 1);
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  // Declared under the same names that btnPrintClick later sets; a name changed here has to change
  // there too.
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 40);
  AddReportVariable(QStringLiteral("DateFrom"), FieldType::Date);
  AddReportVariable(QStringLiteral("DateTo"), FieldType::Date);
  FormCreate();
  if (DbConnection* db = main_.db; db && db->Connected())
    qv::widgets::Guarded([&] {
      // Adds the school's reasons after "ALL", with the description to read and the trimmed code
      // as data. Without an open connection "ALL" stays the one choice.
      QSqlQuery q = db->Execute(QStringLiteral("SELECT Code, Description FROM TchAbr ORDER BY Code"));
      while (q.next()) cboReason->addItem(q.value(1).toString(), q.value(0).toString().trimmed());
    });
}

TrepTchAbsLs::~TrepTchAbsLs() = default;

// A spontaneous show event comes from the window system, as when a minimised window is restored,
// and leaves the chosen order alone. A show made by the program puts it back to the first entry.
void TrepTchAbsLs::showEvent(QShowEvent* e) {
  TrepRbRep::showEvent(e);
  if (!e->spontaneous()) cboOrderBy->setCurrentIndex(0);
}

// A box with nothing selected has index -1, which becomes 0, the first order.
TTAbsLsCriteria TrepTchAbsLs::Criteria() const {
  return {dtpStaDate->date(), dtpEndDate->date(), cboReason->currentData().toString(), std::max(0, cboOrderBy->currentIndex())};
}

void TrepTchAbsLs::btnPrintClick(QAbstractButton* sender) {
  const TTAbsLsCriteria c = Criteria();
  if (!GatherReportData([&] { data_.Build(c); }, data_.Master())) return;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Order"), qv::widgets::CurrentDesignText(cboOrderBy));
  SetReportVariable(QStringLiteral("DateFrom"), c.FromDate);
  SetReportVariable(QStringLiteral("DateTo"), c.ToDate);
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
