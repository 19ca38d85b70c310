/*
 * Gathers UPSR grade patterns and per-paper tallies for a range of classes and hands them to the
 * report engine. The constructor builds the criteria controls, wraps the three datasets of data_
 * in pipelines and declares the report variables. Choosing a report type switches the layout and
 * enables the controls that type uses. On print, Criteria copies the controls into one struct,
 * data_ builds its datasets from it, the variables are set, and the base class then does the
 * printing.
 */
#include "kdUPSRDistn.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include "framework/SysMems.h"
#include "framework/UpsrPapers.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "results/AnalysisRep.h"
#include "framework/Translat.h"
#include "platform/widgets/Translatable.h"

TrepUPSRDistn::TrepUPSRDistn(TdmMain& main, QWidget* owner) : TrepRbRep(owner), main_(main), data_(main) {
  setObjectName(QStringLiteral("repUPSRDistn"));
  setWindowTitle(QStringLiteral("UPSR Distinction Analysis"));
  SetConnection(main.db);
  QGridLayout* g = CriteriaLayout();
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2, QStringLiteral("cboStaClass"), QStringLiteral("cboEndClass"));
  rngClass->SetExistsCheck(QStringLiteral("Code"));
  spnYear = new QSpinBox(gbCriteria);
  spnYear->setObjectName(QStringLiteral("spnYear"));
  spnYear->setRange(1900, 2900);
  spnYear->setValue(WorkYear(main));
  cboRepType = new QComboBox(gbCriteria);
  cboRepType->setObjectName(QStringLiteral("cboRepType"));
  cboRepType->addItems(TUpsrDistnData::ReportTypes());
  qv::widgets::SetFixedItems(cboRepType);
  cboSubject = new QComboBox(gbCriteria);
  cboSubject->setObjectName(QStringLiteral("cboSubject"));
  // The caption is what the user sees; the paper's field name travels as item data, and Criteria
  // passes that on as Paper.
  for (const TUpsrPaper& p : UpsrPapers()) qv::widgets::AddFixedItem(cboSubject, p.Caption, p.Field);
  cboUPSR = new QComboBox(gbCriteria);
  cboUPSR->setObjectName(QStringLiteral("cboUPSR"));
  cboUPSR->addItem(TUpsrDistnData::CodeGroups().at(0), QStringLiteral("1"));
  cboUPSR->addItem(TUpsrDistnData::CodeGroups().at(1), QStringLiteral("2"));
  grpControl = new QGroupBox(QStringLiteral("Minimum Distinction"), gbCriteria);
  grpControl->setObjectName(QStringLiteral("grpControl"));
  auto* mins = new QHBoxLayout(grpControl);
  // One starting value for each grade A to E, in the order Criteria copies them into Minimum. At i
  // = 2 the letter is 'A' + 2 = C, so spedtC starts at 8 and the others at 0.
  const std::array<int, 5> defaults{0, 0, 8, 0, 0};
  for (int i = 0; i < 5; ++i) {
    const QString letter(QChar(u'A' + i));
    spedt[i] = new QSpinBox(grpControl);
    spedt[i]->setObjectName(QStringLiteral("spedt") + letter);
    spedt[i]->setRange(0, 8);
    spedt[i]->setValue(defaults[i]);
    mins->addWidget(new QLabel(letter, grpControl));
    mins->addWidget(spedt[i]);
  }
  g->addWidget(new QLabel(rngClass->Caption(), gbCriteria), 0, 0);
  g->addWidget(rngClass, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Test Year"), gbCriteria), 1, 0);
  g->addWidget(spnYear, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Report Type"), gbCriteria), 2, 0);
  g->addWidget(cboRepType, 2, 1, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("Subject"), gbCriteria), 3, 0);
  g->addWidget(cboSubject, 3, 1);
  g->addWidget(new QLabel(QStringLiteral("UPSR Code"), gbCriteria), 3, 2);
  g->addWidget(cboUPSR, 3, 3);
  g->addWidget(grpControl, 4, 0, 1, 4);
  connect(cboRepType, &QComboBox::currentIndexChanged, this, &TrepUPSRDistn::cboRepTypeChange);

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  plDetail_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plDetail"), data_.Detail());
  plSubject_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plSubject"), data_.SubjectAnalysis());
  AddPipeline(plMaster_.get());
  AddPipeline(plDetail_.get());
  AddPipeline(plSubject_.get());
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  AddReportVariable(QStringLiteral("Company_State"), FieldType::String, 35);
  AddReportVariable(QStringLiteral("UPSRYear"), FieldType::Smallint);
  FormCreate();
  // The change signal was connected after the items were added, so adding them did not run the
  // handler. This call sets the layout and the enabled controls for the type shown at start.
  cboRepTypeChange();
  if (DbConnection* db = main_.db; db && db->Connected()) {
    qv::widgets::Guarded([&] {
      // The boxes offer the codes of all classes, but the starting range spans just those with
      // ClassStd 6: a list of 6A, 6B, 6C gives 6A to 6C. With no such class, value(0) gives an
      // empty string, and last() must not be called on an empty list, hence the test.
      const QStringList classes = TableCodes(*db, QStringLiteral("Class"), QStringLiteral("ClassStd = ?"), {QStringLiteral("6")});
      rngClass->SetCodes(TableCodes(*db, QStringLiteral("Class")));
      rngClass->SetRange(classes.value(0), classes.isEmpty() ? QString() : classes.last());
    });
  }
}

// Defined here because the header only forward-declares DatasetPipeline, and unique_ptr needs the
// complete type to delete it.
TrepUPSRDistn::~TrepUPSRDistn() = default;

void TrepUPSRDistn::cboRepTypeChange() {
  const int type = cboRepType->currentIndex();
  // btnPrintClick reads this enabled state to decide whether the minimums are checked, so it
  // affects more than the look of the window.
  grpControl->setEnabled(type == TUpsrDistnCriteria::Listing || type == TUpsrDistnCriteria::Summary);
  cboSubject->setEnabled(type == TUpsrDistnCriteria::Subject);
  if (type == TUpsrDistnCriteria::Subject) cboSubject->setCurrentIndex(0);
  // A caption that is not among the items can be shown only in an editable combo box. The box is
  // disabled for this type, so the user can't type in it, and setEditText leaves the current index
  // as it was.
  cboSubject->setEditable(type == TUpsrDistnCriteria::SubjectAll);
  if (type == TUpsrDistnCriteria::SubjectAll) cboSubject->setEditText(TranslatedText(QStringLiteral("Kesemua UPSR Subjek")));
  cboUPSR->setEnabled(cboSubject->isEnabled());
  KeyTypeLayout(*this, qv::widgets::CurrentDesignText(cboRepType), qv::widgets::CurrentDesignText(cboRepType), TUpsrDistnData::ReportTypes());
}

TUpsrDistnCriteria TrepUPSRDistn::Criteria() const {
  TUpsrDistnCriteria c;
  c.FromClass = rngClass->From();
  c.ToClass = rngClass->To();
  c.Year = spnYear->value();
  c.Type = cboRepType->currentIndex();
  c.Paper = cboSubject->currentData().toString();
  c.CodeGroup = cboUPSR->currentData().toString();
  for (int i = 0; i < 5; ++i) c.Minimum[i] = spedt[i]->value();
  return c;
}

void TrepUPSRDistn::btnPrintClick(QAbstractButton* sender) {
  // Taken once, so that the data and the range and year printed in the heading come from the same
  // choices.
  const TUpsrDistnCriteria c = Criteria();
  if (grpControl->isEnabled())
    if (const QString e = TUpsrDistnData::MinimumError(c.Minimum); !e.isEmpty()) {
      ShowInfo(e);
      return;
    }
  if (!GatherReportData([&] { data_.Build(c); }, nullptr)) return;
  // The count belongs to the build just made, so it can be tested only after GatherReportData.
  if (data_.StudentsFound() == 0) {
    ShowInfo(QStringLiteral("No record to print !"));
    return;
  }
  // Missing settings are reported but do not stop the print, unlike the checks above.
  if (const QString m = data_.MissingMessage(); !m.isEmpty()) ShowInfo(m);
  SetReportVariable(QStringLiteral("Rep_Title"), qv::widgets::CurrentDesignText(cboRepType));
  SetReportVariable(QStringLiteral("Rep_Order"), QStringLiteral("Mengikut Nama"));
  SetReportVariable(QStringLiteral("Rep_Range"), QStringLiteral("Kelas: Dari ") + c.FromClass + QStringLiteral(" Hingga ") + c.ToClass);
  SetReportVariable(QStringLiteral("UPSRYear"), c.Year);
  SetReportVariable(QStringLiteral("Company_State"), SysMem ? SysMem->CompanyInfo.State : QString());
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
