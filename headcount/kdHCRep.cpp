/*
 * Supplies the criteria, the run and the range texts that the head-count report windows share. The
 * constructor describes the ranges and orders to the criteria frame and adds a year box; a derived
 * window then adds its pipelines and can hide rows it does not offer. A run checks the criteria,
 * takes one copy of them, lets the derived class build its tables and sets the report variables.
 * Hidden controls still count, because the criteria are read from them as from the visible ones.
 */
#include "kdHCRep.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "headcount/HCountLsData.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Translatable.h"

namespace {
TRepCritDef HCDef(const QString& formName, const QString& caption, const THCRepOptions& options) {
  TRepCritDef d;
  d.FormName = formName;
  d.Caption = caption;
  TRepCritRange cls = TRepCritRange::Class(QStringLiteral("Code >= ? AND Code <= ?"));
  cls.DefaultParams = {QStringLiteral("1A"), QStringLiteral("6Z")};
  cls.Column.clear();
  TRepCritRange subj;
  subj.Caption = QStringLiteral("Subject");
  subj.Table = QStringLiteral("Subject");
  subj.DefaultWhere = QStringLiteral("UPSRSub = 1");
  subj.Lookup = [](TdmMain& m) -> Dataset* { return m.tblSubject; };
  subj.Columns = {{QStringLiteral("Code"), 8, QStringLiteral("Code")},
                  {QStringLiteral("Description"), 35, QStringLiteral("Description")},
                  {QStringLiteral("CDesc"), 10, QStringLiteral("CDesc")}};
  subj.FromName = QStringLiteral("cboFromSubj");
  subj.ToName = QStringLiteral("cboToSubj");
  subj.MaxLength = 6;
  // The order here fixes the index used elsewhere: RangeEdits[0] is the class range and
  // RangeEdits[1] the subject range.
  d.Ranges = {cls, subj};
  d.StudentRange = options.StudentRange;
  d.OrderAtShow = options.OrderAtShow;
  d.MultiSelection = TRepCritDef::Multi::None;
  d.CheckDate = false;
  d.StatusBox = TRepCritDef::Status::None;
  // OrderAtShow is an index into this list, so 0 chooses Class and 1 Standard.
  d.Orders = {QStringLiteral("Class"), QStringLiteral("Standard")};
  d.KeyPolicy = options.Keys;
  return d;
}
}  // namespace

TrepHCRep::TrepHCRep(TdmMain& main, const QString& formName, const QString& caption, QWidget* owner, TRepKeyPolicy keys)
    : TrepHCRep(main, formName, caption, owner, THCRepOptions{keys, false, 0}) {}

TrepHCRep::TrepHCRep(TdmMain& main, const QString& formName, const QString& caption, QWidget* owner, const THCRepOptions& options)
    : TrepCrit(main, HCDef(formName, caption, options), owner) {
  spnFromYear = new QSpinBox(gbCriteria);
  spnFromYear->setObjectName(QStringLiteral("spnFromYear"));
  spnFromYear->setRange(1900, 2900);
  spnFromYear->setValue(main.Session.Today().year());
  QGridLayout* g = CriteriaLayout();
  const int row = g->rowCount();
  g->addWidget(new QLabel(QStringLiteral("Year"), gbCriteria), row, 0);
  g->addWidget(spnFromYear, row, 1);
  cboOrderBy->setCurrentIndex(-1);  // no order until the window shows
  for (const char* v : {"Range_Class", "Range_Subject", "Range_Test"}) AddReportVariable(QLatin1String(v), FieldType::String, 100);
}

TrepHCRep::~TrepHCRep() = default;

QString TrepHCRep::MissingMessage(const QStringList& standards) {
  return QStringLiteral("No Head Count or Result Default setting for Standard ") + standards.join(QStringLiteral(", ")) +
         QStringLiteral(" ! Its students are not printed.");
}

// The student code fields stay empty in a window without a student range, where the two code boxes
// are null.
THCRepCriteria TrepHCRep::Criteria() const {
  THCRepCriteria c;
  c.FromClass = RangeEdits[0].first->Text().trimmed();
  c.ToClass = RangeEdits[0].second->Text().trimmed();
  c.FromSubject = RangeEdits[1].first->Text().trimmed();
  c.ToSubject = RangeEdits[1].second->Text().trimmed();
  if (cboFromCode) c.FromCode = cboFromCode->Text().trimmed();
  if (cboToCode) c.ToCode = cboToCode->Text().trimmed();
  c.Year = spnFromYear->value();
  c.Order = qv::widgets::CurrentDesignText(cboOrderBy);
  return c;
}

// An empty class or subject, or a year of 0 or less, leaves that criterion as it is: "6A", an
// empty subject and 0 change only the class range, to 6A at both ends. The spin box pulls a year
// outside 1900 to 2900 to the nearer limit.
void TrepHCRep::PresetSheet(const QString& cls, const QString& subject, int year) {
  if (!cls.isEmpty()) {
    RangeEdits[0].first->Edit()->setText(cls);
    RangeEdits[0].second->Edit()->setText(cls);
  }
  if (!subject.isEmpty()) {
    RangeEdits[1].first->Edit()->setText(subject);
    RangeEdits[1].second->Edit()->setText(subject);
  }
  if (year > 0) spnFromYear->setValue(year);
}

bool TrepHCRep::PrepareReport() {
  if (!CheckCriteria()) return false;
  // One copy serves the build and the range texts, so the range printed is the range that was
  // built.
  const THCRepCriteria c = Criteria();
  QStringList missing;
  const bool ok = GatherReportData([&] { missing = BuildHeadCount(c); }, MasterTable());
  // Shown before the result is tested, so the standards left out are named even when there is
  // nothing to print.
  if (!missing.isEmpty()) ShowInfo(MissingMessage(missing));
  if (!ok) return false;
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Order"), c.Order);
  SetRangeVariables(c);
  return true;
}

void TrepHCRep::SetRangeVariables(const THCRepCriteria& c) {
  SetReportVariable(QStringLiteral("Range_Class"), QStringLiteral("Class: From ") + c.FromClass + QStringLiteral(" To ") + c.ToClass);
  SetReportVariable(QStringLiteral("Range_Subject"),
                    QStringLiteral("Subject: From ") + c.FromSubject + QStringLiteral(" To ") + c.ToSubject);
  SetReportVariable(QStringLiteral("Range_Test"), QStringLiteral("Year: ") + QString::number(c.Year));
}

// Empty cells and cells without a widget are skipped. Hiding leaves the values alone, so Criteria
// still returns them.
void TrepHCRep::HideCriteriaRow(int row, int fromCol) {
  QGridLayout* g = CriteriaLayout();
  for (int col = fromCol; col < g->columnCount(); ++col)
    if (QLayoutItem* item = g->itemAtPosition(row, col); item && item->widget()) item->widget()->hide();
}

void TrepHCRep::OneSubject() {
  HideCriteriaRow(1, 2);
  QLineEdit* from = RangeEdits[1].first->Edit();
  QLineEdit* to = RangeEdits[1].second->Edit();
  // The signal reports later changes only, so the present text is copied once by hand.
  to->setText(from->text());
  connect(from, &QLineEdit::textChanged, to, &QLineEdit::setText);
}

// Answers the first row the control covers, or -1 when it is not in the grid.
int TrepHCRep::CriteriaRowOf(QWidget* control) {
  QGridLayout* g = CriteriaLayout();
  const int index = g->indexOf(control);
  if (index < 0) return -1;
  int row = 0, col = 0, rowSpan = 0, colSpan = 0;
  g->getItemPosition(index, &row, &col, &rowSpan, &colSpan);
  return row;
}

void TrepHCRep::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareReport()) return;
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}

// Drops the student codes; a report that filters by them copies the criteria itself, as TrepHCSubj
// does.
THCountCriteria CountCriteria(const THCRepCriteria& c) {
  THCountCriteria hc;
  hc.FromClass = c.FromClass;
  hc.ToClass = c.ToClass;
  hc.FromSubject = c.FromSubject;
  hc.ToSubject = c.ToSubject;
  hc.Year = c.Year;
  hc.Order = c.Order;
  return hc;
}
