/*
 * Collects the criteria of a printed student listing and turns them into a built, titled report.
 * The constructor lays out the controls, puts two pipelines over the master and detail datasets of
 * data_, and fills the code ranges from the database. When printing starts, Criteria() reads the
 * controls into one record, PrepareData() builds data_ from it, and btnPrintClick() sets the
 * heading variables before the base class prints. The flag exStudents_ decides both which student
 * codes the range offers and what the build is told, so ListExStudents() has to be called before
 * printing to affect the report.
 */
#include "kdStuLs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

#include "framework/FormFuc.h"
#include "framework/CodeRange.h"
#include "platform/widgets/DateBox.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DataLink.h"
#include "framework/SqlFuc.h"
#include "framework/SysMems.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/widgets/Translatable.h"

TrepStuByClass::TrepStuByClass(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repStuByClass"));
  setWindowTitle(QStringLiteral("Student Listing By Class"));
  // Read this early because the end of the constructor takes RepLine from it; without a connection
  // the table may stay closed and the default line count is used.
  if (main_.db->Connected()) main_.OpenOrRefresh({main_.tblSysCnf});

  QGridLayout* g = CriteriaLayout();
  rngCode = new TCodeRange(QStringLiteral("Student ID"), gbCriteria, 10);
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  cboFromCode = rngCode->FromCombo();
  cboToCode = rngCode->ToCombo();
  cboFromClass = rngClass->FromCombo();
  cboToClass = rngClass->ToCombo();
  for (TCodeRange* r : {rngCode, rngClass}) r->SetExistsCheck(QStringLiteral("Code"));
  chkDate = new QCheckBox(QStringLiteral("Check Date"), gbCriteria);
  chkDate->setObjectName(QStringLiteral("chkDate"));
  dtpFromDate = new qv::widgets::DateBox(gbCriteria);
  dtpFromDate->setObjectName(QStringLiteral("dtpFromDate"));
  dtpToDate = new qv::widgets::DateBox(gbCriteria);
  dtpToDate->setObjectName(QStringLiteral("dtpToDate"));
  chkOrderByDate = new QCheckBox(QStringLiteral("Order By Starting Date"), gbCriteria);
  chkOrderByDate->setObjectName(QStringLiteral("chkOrderByDate"));
  cboStatus = new QComboBox(gbCriteria);
  cboStatus->setObjectName(QStringLiteral("cboStatus"));
  cboStatus->addItem(QStringLiteral("Current"), QStringLiteral("C"));
  cboStatus->addItem(QStringLiteral("Quit"), QStringLiteral("Q"));
  cboStatus->addItem(QStringLiteral("ALL"), QStringLiteral("A"));
  // Criteria() reads the letters C, Q and A stored with the items, not their captions, so a
  // caption can change without changing the choice.
  qv::widgets::SetFixedItems(cboStatus);
  spnTotalLine = new QSpinBox(gbCriteria);
  spnTotalLine->setObjectName(QStringLiteral("spnTotalLine"));
  spnTotalLine->setRange(1, 99);
  dtpPrintDate = new qv::widgets::DateBox(main.Session.Today(), gbCriteria);
  dtpPrintDate->setObjectName(QStringLiteral("dtpPrintDate"));
  for (QDateEdit* d : {dtpFromDate, dtpToDate, dtpPrintDate}) {
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
  }
  int r = 0;
  // Places a caption and one or two controls on grid row r, then moves r on. The two check boxes
  // have no caption label, so they are added directly and advance r themselves.
  auto row = [&](const QString& caption, QWidget* a, QWidget* b = nullptr) {
    g->addWidget(new QLabel(caption, gbCriteria), r, 0);
    g->addWidget(a, r, 1);
    if (b) {
      g->addWidget(new QLabel(QStringLiteral("To"), gbCriteria), r, 2);
      g->addWidget(b, r, 3);
    }
    ++r;
  };
  row(rngCode->Caption(), rngCode);
  row(rngClass->Caption(), rngClass);
  g->addWidget(chkDate, r++, 1);
  row(QStringLiteral("Starting Date"), dtpFromDate, dtpToDate);
  g->addWidget(chkOrderByDate, r++, 1);
  row(QStringLiteral("Status"), cboStatus);
  row(QStringLiteral("Total Line"), spnTotalLine);
  row(QStringLiteral("Print Date"), dtpPrintDate);
  connect(chkDate, &QCheckBox::toggled, this, [this] { chkDateClick(); });

  DbConnection* db = main_.db;
  // The pipelines refer to datasets inside data_. In the class data_ is declared before them and
  // so is destroyed after them; keep that order.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  plDetail_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plDetail"), data_.Detail());
  AddPipeline(plMaster_.get());
  AddPipeline(plDetail_.get());
  // btnPrintClick() fills these variables by the same names, so a renamed variable has to be
  // changed in both places.
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 30);
  AddReportVariable(QStringLiteral("Company_State"), FieldType::String, 35);
  AddReportVariable(QStringLiteral("Print_Date"), FieldType::Date);

  FormCreate();

  if (db && db->Connected()) {
    qv::widgets::Guarded([&] {
      QStringList classes;
      QSqlQuery c = db->Execute(QStringLiteral("SELECT Code FROM Class ORDER BY Code"));
      while (c.next()) classes << c.value(0).toString();
      rngClass->SetCodes(classes);
    });
    // Called outside the guard above because the method has its own connection check and guard,
    // which ListExStudents() relies on too.
    loadStudentCodes();
  }
  int repLine = 0;
  if (main_.tblSysCnf->Active() && !main_.tblSysCnf->IsEmpty())
    repLine = main_.tblSysCnf->FieldByName(QStringLiteral("RepLine")).AsInteger();
  // A missing row, or a RepLine of 0 or less, gives 55. The spin box's range also limits the
  // result: a RepLine of 120 becomes 99.
  spnTotalLine->setValue(repLine > 0 ? repLine : 55);
  // The toggled signal comes only with a change, so the unticked starting state of the date
  // controls has to be applied by hand.
  chkDateClick();
}

TrepStuByClass::~TrepStuByClass() = default;

// Offers the codes of one group only: GYear<>0 when exStudents_ is set, GYear=0 otherwise. It
// replaces the list in the range, so it has to run again whenever the flag changes. Without a
// connection the range is left as it is.
void TrepStuByClass::loadStudentCodes() {
  DbConnection* db = main_.db;
  if (!db || !db->Connected()) return;
  qv::widgets::Guarded([&] {
    QStringList codes;
    QSqlQuery q = db->Execute(exStudents_ ? QStringLiteral("SELECT Code FROM Student WHERE GYear<>0 ORDER BY Code")
                                          : QStringLiteral("SELECT Code FROM Student WHERE GYear=0 ORDER BY Code"));
    while (q.next()) codes << q.value(0).toString();
    rngCode->SetCodes(codes);
  });
}

void TrepStuByClass::ListExStudents() {
  // A second call changes nothing, so a Status the user picked after the first call is kept.
  // Nothing in this class sets the flag back; a listing of current students needs a new window.
  if (exStudents_) return;
  exStudents_ = true;
  loadStudentCodes();
  cboStatus->setCurrentIndex(cboStatus->findData(QStringLiteral("A")));
}

void TrepStuByClass::chkDateClick() {
  const bool on = chkDate->isChecked();
  CheckDateRange(on, dtpFromDate, dtpToDate);
  chkOrderByDate->setEnabled(on);
  // Unticked as well as disabled: Criteria() and the report title read the tick, not the enabled
  // state, and would otherwise still order by date.
  if (!on) chkOrderByDate->setChecked(false);
}

TStuByClassCriteria TrepStuByClass::Criteria() const {
  TStuByClassCriteria c;
  c.FromCode = rngCode->From();
  c.ToCode = rngCode->To();
  c.FromClass = rngClass->From();
  c.ToClass = rngClass->To();
  c.CheckDate = chkDate->isChecked();
  // Both dates are copied even when the date check is off; CheckDate tells the build whether they
  // count.
  c.FromDate = dtpFromDate->date();
  c.ToDate = dtpToDate->date();
  c.OrderByDate = chkOrderByDate->isChecked();
  const QString status = cboStatus->currentData().toString();
  // Anything other than C or Q falls through to All, including a combo with no item selected.
  c.State = status == u"C" ? TStuByClassCriteria::Status::Current
            : status == u"Q" ? TStuByClassCriteria::Status::Quit
                             : TStuByClassCriteria::Status::All;
  c.ExStudents = exStudents_;
  c.TotalLine = spnTotalLine->value();
  c.WorkDate = main_.Session.WorkDate;
  c.DataPath = main_.Session.DataPath;
  return c;
}

bool TrepStuByClass::PrepareData() {
  // The controls are read once, before the build starts, so the whole build works on one set of
  // choices.
  const TStuByClassCriteria c = Criteria();
  return GatherReportData([&] { data_.Build(c); }, data_.Master());
}

void TrepStuByClass::btnPrintClick(QAbstractButton* sender) {
  // Stops before any report variable is set when there is nothing to print or the build failed.
  if (!PrepareData()) return;
  const bool byDate = chkOrderByDate->isChecked();
  SetReportVariable(QStringLiteral("Rep_Title"), byDate ? QStringLiteral("Student Listing By Starting Date") : QStringLiteral("Student Listing By Class"));
  SetReportVariable(QStringLiteral("Rep_Order"), byDate ? QStringLiteral("Starting Date, Student ID") : QStringLiteral("Class, Seq No."));
  // Only the student range is printed here; the class range limits the data but does not appear in
  // this text.
  SetReportVariable(QStringLiteral("Rep_Range"), QStringLiteral("Student: From ") + qv::widgets::CurrentDesignText(cboFromCode).trimmed() +
                                                     QStringLiteral(" To ") + qv::widgets::CurrentDesignText(cboToCode).trimmed());
  // SysMem can be null; the state is then an empty value instead of a read through a null pointer.
  SetReportVariable(QStringLiteral("Company_State"), SysMem ? QVariant(SysMem->CompanyInfo.State) : QVariant());
  SetReportVariable(QStringLiteral("Print_Date"), dtpPrintDate->date());
  SetPrintDialog(false);
  // The base class does the printing, so every variable has to be set before this call.
  TrepRbRep::btnPrintClick(sender);
}
