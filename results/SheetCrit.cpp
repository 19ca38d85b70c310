/*
 * Builds the controls by which a result-sheet window is asked for its print, and turns their state
 * into a student selection and sheet options. The window base makes the check boxes in its
 * constructor. The ranges and boxes of MakeRanges must exist before LoadCodes, Validate, Selection
 * or Apply is called, since these use the pointers without a test. Printing starts in
 * btnPrintClick, which calls the window's own PrepareData. SheetBuilt then reports what the build
 * left out and hands the layout its variables.
 */
#include "SheetCrit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <algorithm>

#include "framework/CodeRange.h"
#include "framework/SqlFuc.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "results/AnalysisRep.h"
#include "platform/widgets/Translatable.h"

namespace {
// The parent owns the box. The object name is set apart from the caption, so the box can be found
// by name whatever its caption says.
QCheckBox* Check(QWidget* parent, const char* name, const QString& caption, bool on) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(QLatin1String(name));
  c->setChecked(on);
  return c;
}
}  // namespace

void TSheetCriteria::MakeChecks(QWidget* parent) {
  Grade = Check(parent, "chkGrade", QStringLiteral("Print not calculate as grade"), false);
  Calc = Check(parent, "chkCalc", QStringLiteral("Re-Calculate"), true);
}

void TSheetCriteria::MakeRanges(QWidget* parent, const TdmMain& main, std::function<DbConnection*()> connection) {
  Class = new TCodeRange(QStringLiteral("Class"), parent, 2, QStringLiteral("cboFromClass"), QStringLiteral("cboToClass"));
  Code = new TCodeRange(QStringLiteral("Student ID"), parent, 10);
  Class->SetExistsCheck(QStringLiteral("Code"));
  // The connection is asked for at each check, not kept from the time the window was made. Without
  // an open connection the code is accepted, so that typing is not blocked; with one, a count of 0
  // rejects it.
  Code->SetExistsCheck(QStringLiteral("Code"), [connection = std::move(connection)](const QString& code) {
    DbConnection* db = connection();
    return !db || !db->Connected() || db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE Code = ?"), {code}).toInt() > 0;
  });
  Status = new QComboBox(parent);
  Status->setObjectName(QStringLiteral("cboStatus"));
  // The letter kept as item data is what Selection passes on, so the shown caption can change
  // without touching the query.
  Status->addItem(QStringLiteral("Current"), QStringLiteral("C"));
  Status->addItem(QStringLiteral("Quit"), QStringLiteral("Q"));
  Status->addItem(QStringLiteral("ALL"), QStringLiteral("A"));
  qv::widgets::SetFixedItems(Status);
  RepType = new QComboBox(parent);
  RepType->setObjectName(QStringLiteral("cboRepType"));
  RepType->addItems({QStringLiteral("Listing"), QStringLiteral("Form")});
  qv::widgets::SetFixedItems(RepType);
  Year = new QSpinBox(parent);
  Year->setObjectName(QStringLiteral("spnYear"));
  // The range comes before the value: a spin box starts with a maximum of 99 and would cut a work
  // year down to that.
  Year->setRange(1900, 2900);
  Year->setValue(WorkYear(main));
}

void TSheetCriteria::LoadCodes(DbConnection& db) const {
  Class->SetCodes(TableCodes(db, QStringLiteral("Class")));
  // The preset is the lowest and highest class on file between 1A and 6Z. If the classes run from
  // 1B to 5C, the range starts as 1B to 5C. An empty answer leaves both ends empty.
  const QVariantList cls = GetMinMaxKey(db, QStringLiteral("Class"), QStringLiteral("Code"), QStringLiteral("Code >= ? AND Code <= ?"),
                                        {QStringLiteral("1A"), QStringLiteral("6Z")});
  Class->SetRange(cls.value(0).toString(), cls.value(1).toString());
  // The offered students have GYear 0, in line with the NotGraduated flag that Selection sets.
  Code->SetCodes(TableCodes(db, QStringLiteral("Student"), QStringLiteral("GYear = 0")));
}

// The class range is checked first, so when both are wrong the class fault is the one shown.
void TSheetCriteria::Validate() const {
  Class->Validate();
  Code->Validate();
}

TStudentSelection TSheetCriteria::Selection() const {
  TStudentSelection sel;
  sel.FromCode = Code->From();
  sel.ToCode = Code->To();
  sel.FromClass = Class->From();
  sel.ToClass = Class->To();
  sel.Status = Status->currentData().toString();
  sel.NotGraduated = true;
  return sel;
}

void TSheetCriteria::Apply(TSheetOptions& o) const {
  o.Year = Year->value();
  // A window that dropped the box has a null Calc and recalculates. Grade is never dropped here
  // and needs no such test.
  o.Recalc = !Calc || Calc->isChecked();
  o.GradeForNotCalc = Grade->isChecked();
}

void TSheetCriteria::DropUnused(bool repType, bool calc) {
  if (repType) {
    // Deleting the widget also takes it out of its parent. The pointer is cleared because it is
    // tested or read later.
    delete RepType;
    RepType = nullptr;
  }
  if (calc) {
    delete Calc;
    Calc = nullptr;
  }
}

void ShowMissingResultDefaults(const QStringList& standards) {
  if (standards.isEmpty()) return;
  ShowInfo(QStringLiteral("No Result Default for Standard ") + standards.join(QStringLiteral(", ")) +
           QStringLiteral(" ! Its students are not printed."));
}

void ShowUndatedSemesters(const QList<int>& semesters) {
  if (semesters.isEmpty()) return;
  // A sorted copy keeps the message in semester order: 2 and 1 give "Semester 1 and 2 have".
  QList<int> sorted = semesters;
  std::sort(sorted.begin(), sorted.end());
  QStringList names;
  for (const int s : sorted) names.append(QString::number(s));
  const bool both = names.size() > 1;
  ShowInfo(QStringLiteral("Semester ") + names.join(QStringLiteral(" and ")) + (both ? QStringLiteral(" have") : QStringLiteral(" has")) +
           QStringLiteral(" no dates in the System Settings ! ") + (both ? QStringLiteral("Their") : QStringLiteral("Its")) +
           QStringLiteral(" attendance is not printed."));
}

TrepSheetRep::TrepSheetRep(TdmMain& main, TSheetOptions::Kind kind, QWidget* owner)
    : TrepRbRep(owner), main_(main), kind_(kind) {
  SetConnection(main.db);
  crit_.MakeChecks(gbCriteria);
}

QComboBox* TrepSheetRep::MakeTestBox() {
  auto* c = new QComboBox(gbCriteria);
  c->setObjectName(QStringLiteral("cboTestNo"));
  for (int n = 1; n <= 6; ++n) c->addItem(QString::number(n));
  return c;
}

QComboBox* TrepSheetRep::MakePeriodBox() {
  auto* c = new QComboBox(gbCriteria);
  c->setObjectName(QStringLiteral("cboPeriod"));
  c->addItems({QStringLiteral("Semester 1"), QStringLiteral("Semester 2"), QStringLiteral("Yearly")});
  qv::widgets::SetFixedItems(c);
  return c;
}

void TrepSheetRep::AddSheetVariables(const QComboBox* order) {
  // The box is kept, not owned, and read again after each build, so Rep_Order follows the choice
  // made at that time. A null order leaves the variable out altogether.
  order_ = order;
  if (order_) AddReportVariable(QStringLiteral("Rep_Order"), FieldType::String, 20);
  AddReportVariable(QStringLiteral("Company_State"), FieldType::String, 35);
  AddReportVariable(QStringLiteral("Print_Year"), FieldType::Smallint);
}

void TrepSheetRep::LoadCodes() {
  if (DbConnection* db = Connection(); db && db->Connected()) {
    qv::widgets::Guarded([&] { crit_.LoadCodes(*db); });
  }
}

void TrepSheetRep::SelectTypeLayout(const QString& id) {
  const QString key = windowTitle() + QStringLiteral(" - ") + qv::widgets::CurrentDesignText(crit_.RepType);
  SetReportID(id);
  DbConnection* db = Connection();
  if (!db || !db->Connected()) return;
  // A leading star marks a factory layout: the type "Listing" gives the star, the window title and
  // " - Listing". A loaded layout whose name has no star is the user's choice and stays.
  const QString factory = u'*' + key;
  if (ppReport.TemplateName != factory && (ppReport.TemplateName.isEmpty() || ppReport.TemplateName.startsWith(u'*')))
    SelectReportFormat(factory, false);
}

bool TrepSheetRep::SheetBuilt(bool ok, const TSheetBuild& build, int year) {
  // Left-out standards are reported also when the build failed, since they may be why there is
  // nothing to print. The semester message makes sense only for a sheet that will be printed.
  ShowMissingResultDefaults(build.MissingStandards);
  if (ok) ShowUndatedSemesters(build.UndatedSemesters);
  if (!ok) return false;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  if (order_) SetReportVariable(QStringLiteral("Rep_Order"), qv::widgets::CurrentDesignText(order_));
  SetReportVariable(QStringLiteral("Company_State"), SysMem ? SysMem->CompanyInfo.State : QString());
  SetReportVariable(QStringLiteral("Print_Year"), year);
  return true;
}

void TrepSheetRep::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareData()) return;
  // The dialog setting must be in place before the base class starts the print.
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
