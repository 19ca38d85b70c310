/*
 * Runs the five reading-partner report windows, each joining a criteria panel to a data object and
 * a pipeline named plMaster over that object's master dataset. Constructors register the pipeline
 * and declare the report variables before CreateCriteria(). After that BuildData() turns the
 * controls into a criteria record and fills the data object, and SetOwnVariables() copies the
 * year, and in the two by-standard windows also the results, into the variables. The two reward
 * windows share one class that works either by student or by standard.
 */
#include "kdRderLs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/widgets/Translatable.h"

namespace {
const QString kTitle = QStringLiteral("Laporan Maklumat Bacaan Murid (Program Nilam - Rakan Pembaca)");

// Serves the four windows that share kTitle; the reading-habit window fills its own definition
// because its title differs and it has no class range.
TReadRepDef ReportDef(const QString& formName, const QString& caption, bool oneClass) {
  TReadRepDef d;
  d.FormName = formName;
  d.Caption = caption;
  d.Title = kTitle;
  d.OneClass = oneClass;
  return d;
}
}  // namespace

// ---- TrepRderStuLs

TrepRderStuLs::TrepRderStuLs(TdmMain& main, QWidget* owner)
    : TrepReadRep(main, ReportDef(QStringLiteral("repRderStuLs"), QStringLiteral("Student Reading Info (Rakan Pembaca)"), true),
                  owner),
      data_(this) {
  spnYear = AddSpin(QStringLiteral("spnYear"), QStringLiteral("Year"), 1997, 2050, WorkDate().year());
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Year"), FieldType::String, 4);
  CreateCriteria();
}

// The destructors are defined here because the header only forward-declares DatasetPipeline, and
// unique_ptr needs the complete type to delete it.
TrepRderStuLs::~TrepRderStuLs() = default;

TRderClassCriteria TrepRderStuLs::Criteria() const { return {spnYear->value(), FromClass()}; }

bool TrepRderStuLs::BuildData() { return data_.Build(*Main().db, Criteria()); }

void TrepRderStuLs::SetOwnVariables() { SetReportVariable(QStringLiteral("Year"), QString::number(spnYear->value())); }

// ---- TrepRkYrStuLs

TrepRkYrStuLs::TrepRkYrStuLs(TdmMain& main, QWidget* owner)
    : TrepReadRep(main, ReportDef(QStringLiteral("repRkYrStuLs"), QStringLiteral("Student 6 Years Reading (Rakan Pembaca)"), true),
                  owner),
      data_(this) {
  spnYear = AddSpin(QStringLiteral("spnYear"), QStringLiteral("Year"), 1997, 2050, WorkDate().year());
  // The box is locked but keeps its value, so Criteria() and the "Year" variable read the year
  // from it just as in the other windows.
  spnYear->setEnabled(false);
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Year"), FieldType::String, 4);
  CreateCriteria();
}

TrepRkYrStuLs::~TrepRkYrStuLs() = default;

TRderClassCriteria TrepRkYrStuLs::Criteria() const { return {spnYear->value(), FromClass()}; }

bool TrepRkYrStuLs::BuildData() { return data_.Build(*Main().db, Criteria()); }

void TrepRkYrStuLs::SetOwnVariables() { SetReportVariable(QStringLiteral("Year"), QString::number(spnYear->value())); }

// ---- TrepRderStdLs

TrepRderStdLs::TrepRderStdLs(TdmMain& main, QWidget* owner)
    : TrepReadRep(main,
                  [] {
                    TReadRepDef d;
                    d.FormName = QStringLiteral("repRderStdLs");
                    d.Caption = QStringLiteral("Reading Habit By Standard (Rakan Pembaca)");
                    d.Title = QStringLiteral("Laporan Program Membina Tabiat Membaca (Program Nilam - Rakan Pembaca)");
                    d.ClassRange = false;
                    return d;
                  }(),
                  owner),
      data_(this) {
  AddHalfYear();
  // Starts from the session's current date, whereas the other windows here start from the work
  // date, so the two can open on different years.
  spnYear = AddSpin(QStringLiteral("spnYear"), QStringLiteral("Year"), 1900, 2900, main.Session.Today().year(), true);
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Year"), FieldType::String, 4);
  // Declares MonthT1 to MonthT6; SetOwnVariables() builds the same names, so both loops have to
  // cover the same six.
  for (int i = 1; i <= 6; ++i) AddReportVariable(QStringLiteral("MonthT%1").arg(i), FieldType::String, 20);
  AddReportVariable(QStringLiteral("TotalBk"), FieldType::Integer);
  AddReportVariable(QStringLiteral("TotalStu"), FieldType::Integer);
  AddReportVariable(QStringLiteral("BkFrac"), FieldType::Float);
  CreateCriteria();
}

TrepRderStdLs::~TrepRderStdLs() = default;

// The class limit is not taken in here. BuildData() adds it to its own copy, so any other caller
// gets criteria without it.
TRderStdCriteria TrepRderStdLs::Criteria() const { return {spnYear->value(), qv::widgets::CurrentDesignText(cboMonth), {}}; }

bool TrepRderStdLs::BuildData() {
  TRderStdCriteria c = Criteria();
  c.Limit = ClassLimit();
  data_.Build(*Main().db, c);
  // Returns true whatever the build found, so an empty result does not stop the report; the other
  // windows return the build's own answer.
  return true;
}

// The month names and totals are what the last build left in data_, so this has to follow
// BuildData(); the year is read from its box.
void TrepRderStdLs::SetOwnVariables() {
  SetReportVariable(QStringLiteral("Year"), QString::number(spnYear->value()));
  // The list counts from 0 and the variables from 1: entry 0 goes to MonthT1, entry 5 to MonthT6.
  // value() gives an empty text for an entry that is not there.
  for (int i = 0; i < 6; ++i) SetReportVariable(QStringLiteral("MonthT%1").arg(i + 1), data_.MonthNames.value(i));
  SetReportVariable(QStringLiteral("TotalBk"), data_.TotalBk);
  SetReportVariable(QStringLiteral("TotalStu"), data_.TotalStu);
  SetReportVariable(QStringLiteral("BkFrac"), data_.BkFrac);
}

// ---- TrepRkRwLs

TrepRkRwLs::TrepRkRwLs(TdmMain& main, bool byStudent, const QString& formName, const QString& caption, QWidget* owner)
    : TrepReadRep(main,
                  [&] {
                    TReadRepDef d = ReportDef(formName, caption, false);
                    if (byStudent) d.Orders = TRkRwStuData::Orders();
                    return d;
                  }(),
                  owner) {
  spnSMon = AddSpin(QStringLiteral("spnSMon"), QString(), 1, 12, 1);
  spnSMon->hide();
  spnEMon = AddSpin(QStringLiteral("spnEMon"), QStringLiteral("Until Month"), 1, 12, 12, true);
  spnYear = AddSpin(QStringLiteral("spnYear"), QStringLiteral("Year"), 1997, 2050, WorkDate().year(), true);
  if (byStudent) {
    stu_ = std::make_unique<TRkRwStuData>(this);
    chkQualify = new QCheckBox(QStringLiteral("View qualify student only"), gbCriteria);
    chkQualify->setObjectName(QStringLiteral("chkQualify"));
    QGridLayout* g = CriteriaLayout();
    // rowCount() is the index just below the last row, so the box gets a row of its own across
    // four columns.
    g->addWidget(chkQualify, g->rowCount(), 0, 1, 4);
    plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), stu_->Master());
  } else {
    std_ = std::make_unique<TRkRwStdData>(this);
    plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), std_->Master());
    // Declared only by standard; SetOwnVariables() fills these three under the matching test on
    // std_.
    AddReportVariable(QStringLiteral("EndDate"), FieldType::Date);
    AddReportVariable(QStringLiteral("TotalStu"), FieldType::Integer);
    AddReportVariable(QStringLiteral("TotalNlm"), FieldType::Integer);
  }
  AddPipeline(plMaster_.get());
  // Seven characters instead of the four used elsewhere, as the text comes from RkRwYearText() and
  // not from the bare year.
  AddReportVariable(QStringLiteral("Year"), FieldType::String, 7);
  CreateCriteria();
}

TrepRkRwLs::~TrepRkRwLs() = default;

TRkRwCriteria TrepRkRwLs::Criteria() const {
  TRkRwCriteria c;
  c.FromClass = FromClass();
  c.ToClass = ToClass();
  c.Year = spnYear->value();
  c.EndMonth = spnEMon->value();
  // chkQualify exists only by student, so reading it outside this test would go through a null
  // pointer.
  if (stu_) {
    // A combo without a selection reports index -1, which max() turns into 0; a missing combo
    // gives 0 as well.
    c.Order = cboOrderBy ? std::max(0, cboOrderBy->currentIndex()) : 0;
    c.QualifyOnly = chkQualify->isChecked();
  }
  return c;
}

bool TrepRkRwLs::BuildData() {
  const TRkRwCriteria c = Criteria();
  return stu_ ? stu_->Build(*Main().db, c) : std_->Build(*Main().db, c);
}

void TrepRkRwLs::SetOwnVariables() {
  SetReportVariable(QStringLiteral("Year"), RkRwYearText(Criteria()));
  if (std_) {
    SetReportVariable(QStringLiteral("EndDate"), std_->EndDate);
    SetReportVariable(QStringLiteral("TotalStu"), std_->TotalStu);
    SetReportVariable(QStringLiteral("TotalNlm"), std_->TotalNlm);
  }
}

TrepRkRwStuLs::TrepRkRwStuLs(TdmMain& main, QWidget* owner)
    : TrepRkRwLs(main, true, QStringLiteral("repRkRwStuLs"), QStringLiteral("Reading Reward By Student (Rakan Pembaca)"), owner) {}

TrepRkRwStdLs::TrepRkRwStdLs(TdmMain& main, QWidget* owner)
    : TrepRkRwLs(main, false, QStringLiteral("repRkRwStdLs"), QStringLiteral("Reading Reward By Standard (Rakan Pembaca)"), owner) {}
