/*
 * Prints grade patterns and per-paper analyses for a class range, taken from a school test or from
 * a semester. The two windows share one base class and differ in a single chooser: each derived
 * constructor creates its own and passes it to Finish, which builds the rest of the form. A flag
 * set at construction says how the chooser is read. On print, PrepareData checks the criteria,
 * builds the data and sets the report variables, and the base class prints only if all of that
 * succeeded.
 */
#include "kdUPSRSDtn.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include "framework/CodeRange.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "results/AnalysisRep.h"
#include "framework/Translat.h"
#include "platform/widgets/Translatable.h"

// Sets up no controls: they stay null until the derived constructor calls Finish, so nothing that
// reads them, such as Criteria or PrepareData, may run before that.
TrepUPSRSDtn::TrepUPSRSDtn(TdmMain& main, bool byTest, QWidget* owner) : TrepRbRep(owner), main_(main), byTest_(byTest) {
  SetConnection(main.db);
}

// Defined where DatasetPipeline is complete, as the unique_ptr members need it for deletion.
TrepUPSRSDtn::~TrepUPSRSDtn() = default;

// To be called once, at the end of a derived constructor. By then the object name and title are
// set, before FormCreate runs, and the chooser exists with its items, ready to be placed in the
// grid and kept for Criteria.
void TrepUPSRSDtn::Finish(QComboBox* chooser, const QString& caption) {
  cboChooser = chooser;
  QGridLayout* g = CriteriaLayout();
  rngClass = new TCodeRange(QStringLiteral("Class"), gbCriteria, 2, QStringLiteral("cboStaClass"), QStringLiteral("cboEndClass"));
  rngClass->SetExistsCheck(QStringLiteral("Code"));
  spnYear = new QSpinBox(gbCriteria);
  spnYear->setObjectName(QStringLiteral("spnYear"));
  spnYear->setRange(1900, 2900);
  spnYear->setValue(WorkYear(main_));
  cboRepType = new QComboBox(gbCriteria);
  cboRepType->setObjectName(QStringLiteral("cboRepType"));
  cboRepType->addItems(TUpsrSDtnData::ReportTypes());
  qv::widgets::SetFixedItems(cboRepType);
  cboSubject = new QComboBox(gbCriteria);
  cboSubject->setObjectName(QStringLiteral("cboSubject"));
  for (const auto& [text, code] : TUpsrSDtnData::Papers()) qv::widgets::AddFixedItem(cboSubject, text, code);
  grpControl = new QGroupBox(QStringLiteral("Minimum Distinction"), gbCriteria);
  grpControl->setObjectName(QStringLiteral("grpControl"));
  auto* mins = new QHBoxLayout(grpControl);
  // Starting minimums for A to E. They add up to 8, the most PrepareData allows, so raising B to 1
  // makes 9 and is refused until C is lowered to 7.
  const std::array<int, 5> defaults{0, 0, 8, 0, 0};
  for (std::size_t i = 0; i < 5; ++i) {
    const QString letter(QChar(u'A' + int(i)));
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
  g->addWidget(new QLabel(caption, gbCriteria), 1, 2);
  g->addWidget(chooser, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Report Type"), gbCriteria), 2, 0);
  g->addWidget(cboRepType, 2, 1, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("Subject"), gbCriteria), 3, 0);
  g->addWidget(cboSubject, 3, 1);
  g->addWidget(grpControl, 4, 0, 1, 4);
  connect(cboRepType, &QComboBox::currentIndexChanged, this, &TrepUPSRSDtn::cboRepTypeChange);

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  plDetail_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plDetail"), data_.Detail());
  plSubject_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plSubject"), data_.SubjectAnalysis());
  AddPipeline(plMaster_.get());
  AddPipeline(plDetail_.get());
  AddPipeline(plSubject_.get());
  AddReportVariable(QStringLiteral("Rep_Range"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  AddReportVariable(QStringLiteral("Company_State"), FieldType::String, 35);
  // Text and not a number, because the year is printed together with the test or period.
  AddReportVariable(QStringLiteral("UPSRYear"), FieldType::String, 40);
  FormCreate();
  // Adding the items came before the connect, so the first layout and the enabled controls are set
  // by this call.
  cboRepTypeChange();
  if (DbConnection* db = main_.db; db && db->Connected()) {
    qv::widgets::Guarded([&] {
      const QStringList classes = TableCodes(*db, QStringLiteral("Class"), QStringLiteral("ClassStd = ?"), {QStringLiteral("6")});
      rngClass->SetCodes(TableCodes(*db, QStringLiteral("Class")));
      // The range starts at the first and last class of ClassStd 6, for example 6A to 6C, and is
      // empty if there are none. The boxes themselves offer all classes.
      rngClass->SetRange(classes.value(0), classes.isEmpty() ? QString() : classes.last());
    });
  }
}

void TrepUPSRSDtn::cboRepTypeChange() {
  const int type = cboRepType->currentIndex();
  // PrepareData checks the minimums only while this group is enabled, so the two report types
  // named here are the ones that are checked.
  grpControl->setEnabled(type == TUpsrSDtnCriteria::Listing || type == TUpsrSDtnCriteria::Summary);
  cboSubject->setEnabled(type == TUpsrSDtnCriteria::Subject);
  if (type == TUpsrSDtnCriteria::Subject) cboSubject->setCurrentIndex(0);
  // The box becomes editable so that it can show a caption for all papers, which is not one of its
  // items. It is disabled at the same time, so the caption can't be changed by hand.
  cboSubject->setEditable(type == TUpsrSDtnCriteria::SubjectAll);
  if (type == TUpsrSDtnCriteria::SubjectAll) cboSubject->setEditText(TranslatedText(QStringLiteral("Kesemua UPSR Subjek")));
  KeyTypeLayout(*this, qv::widgets::CurrentDesignText(cboRepType), qv::widgets::CurrentDesignText(cboRepType), TUpsrSDtnData::ReportTypes());
}

TUpsrSDtnCriteria TrepUPSRSDtn::Criteria() const {
  TUpsrSDtnCriteria c;
  c.FromClass = rngClass->From();
  c.ToClass = rngClass->To();
  c.Year = spnYear->value();
  c.ByTest = byTest_;
  // The chooser's position counts from 0 and the criteria from 1. Test "3" is at position 2 and
  // gives Test 3; "Yearly" is also at position 2 and gives Period 3. The field that doesn't apply
  // keeps its default.
  if (byTest_) c.Test = cboChooser->currentIndex() + 1;
  else c.Period = cboChooser->currentIndex() + 1;
  c.Type = cboRepType->currentIndex();
  // Looks the paper up by its text. A text that is not an item, such as a caption set by hand,
  // gives -1, and the code of the first paper is used instead.
  const int paper = cboSubject->findText(qv::widgets::CurrentDesignText(cboSubject));
  c.Paper = cboSubject->itemData(paper < 0 ? 0 : paper).toString();
  for (std::size_t i = 0; i < 5; ++i) c.Minimum[i] = spedt[i]->value();
  return c;
}

// Goes from the cheap checks to the costly build and returns false at the first failure, before
// any report variable is touched. Only a true result means the data and variables are ready to
// print.
bool TrepUPSRSDtn::PrepareData() {
  const TUpsrSDtnCriteria c = Criteria();
  if (grpControl->isEnabled()) {
    int sum = 0;
    for (int m : c.Minimum) sum += m;
    // Each box allows 0 to 8 by itself, so the total has to be checked here: 5 + 4 passes both
    // boxes but makes 9 and is refused.
    if (sum > 8) {
      ShowInfo(QStringLiteral("A + B + C + D + E must not greater than 8"));
      return false;
    }
  }
  // Checks the class codes through Guarded, whose false result ends the preparation before the
  // range itself is tested.
  if (!qv::widgets::Guarded([&] { rngClass->Validate(); })) return false;
  if (const QString e = TUpsrSDtnData::RangeError(c.FromClass, c.ToClass); !e.isEmpty()) {
    ShowError(e);
    return false;
  }
  if (!GatherReportData([&] { data_.Build(*Connection(), c); }, nullptr)) return false;
  if (data_.StudentsFound() == 0) {
    ShowInfo(QStringLiteral("No record to print !"));
    return false;
  }
  // Only a notice: the report goes on with what was found.
  if (const QString m = data_.MissingMessage(); !m.isEmpty()) ShowInfo(m);
  SetReportVariable(QStringLiteral("Rep_Title"), qv::widgets::CurrentDesignText(cboRepType));
  SetReportVariable(QStringLiteral("Rep_Order"), QStringLiteral("Mengikut Nama"));
  SetReportVariable(QStringLiteral("Rep_Range"), QStringLiteral("Kelas: Dari ") + c.FromClass + QStringLiteral(" Hingga ") + c.ToClass);
  // Gives, for example, "2024 (Test# 3)" in the test window and "2024 (Semester 1)" in the other.
  SetReportVariable(QStringLiteral("UPSRYear"), byTest_ ? QStringLiteral("%1 (Test# %2)").arg(c.Year).arg(c.Test)
                                                        : QStringLiteral("%1 (%2)").arg(c.Year).arg(qv::widgets::CurrentDesignText(cboChooser)));
  SetReportVariable(QStringLiteral("Company_State"), SysMem ? SysMem->CompanyInfo.State : QString());
  return true;
}

void TrepUPSRSDtn::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}

TrepUPSRSDtnT::TrepUPSRSDtnT(TdmMain& main, QWidget* owner) : TrepUPSRSDtn(main, true, owner) {
  setObjectName(QStringLiteral("repUPSRSDtnT"));
  setWindowTitle(QStringLiteral("UPSR Subject Analysis by Test"));
  auto* box = new QComboBox(gbCriteria);
  box->setObjectName(QStringLiteral("cboTestNo"));
  // The numbers run from 1 without gaps, so position + 1 in Criteria equals the number shown.
  // Leaving one out would break that.
  for (int n = 1; n <= 6; ++n) box->addItem(QString::number(n));
  Finish(box, QStringLiteral("Test"));
}

TrepUPSRSDtnS::TrepUPSRSDtnS(TdmMain& main, QWidget* owner) : TrepUPSRSDtn(main, false, owner) {
  setObjectName(QStringLiteral("repUPSRSDtnS"));
  setWindowTitle(QStringLiteral("UPSR Subject Analysis by Semester"));
  auto* box = new QComboBox(gbCriteria);
  box->setObjectName(QStringLiteral("cboPeriod"));
  // The order sets the period number: 1 and 2 for the semesters, 3 for the year. A new entry must
  // go at the end to keep these.
  box->addItems({QStringLiteral("Semester 1"), QStringLiteral("Semester 2"), QStringLiteral("Yearly")});
  qv::widgets::SetFixedItems(box);
  Finish(box, QStringLiteral("Period"));
}
