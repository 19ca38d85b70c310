/*
 * Translates a short report description into the criteria frame's definition, adds spins and month
 * boxes to the criteria grid, and runs the print sequence. A derived window adds its controls in
 * its constructor and supplies BuildData and, where needed, SetOwnVariables. PrepareReport calls
 * those two in that order, and printing goes on only when it returns true.
 */
#include "kdReadRep.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/widgets/MsgDlg.h"

namespace {
TRepCritDef ReadDef(const TReadRepDef& r) {
  TRepCritDef d;
  d.FormName = r.FormName;
  d.Caption = r.Caption;
  // Without a class range the frame gets no range boxes, and FromClass and ToClass answer with
  // empty text.
  if (r.ClassRange) {
    TRepCritRange cls = TRepCritRange::Class();
    cls.Column.clear();
    cls.Checked = false;
    d.Ranges = {cls};
  }
  d.StudentRange = false;
  d.MultiSelection = TRepCritDef::Multi::None;
  d.CheckDate = false;
  d.StatusBox = TRepCritDef::Status::None;
  d.PrintDate = false;
  d.Orders = r.Orders;
  d.KeyPolicy = r.Orders.isEmpty() ? TRepKeyPolicy::Base : TRepKeyPolicy::ByOrder;
  return d;
}
}  // namespace

TrepReadRep::TrepReadRep(TdmMain& main, const TReadRepDef& def, QWidget* owner)
    : TrepCrit(main, ReadDef(def), owner), rdef_(def) {
  if (def.OneClass && !RangeEdits.isEmpty()) {
    RangeEdits[0].second->hide();
    // the "To" label beside it
    QGridLayout* g = CriteriaLayout();
    // The label sits in row 0, column 2 of the criteria grid; the tests cover a layout with
    // nothing there.
    if (QLayoutItem* item = g->itemAtPosition(0, 2); item && item->widget()) item->widget()->hide();
  }
}

TrepReadRep::~TrepReadRep() = default;

QString TrepReadRep::FromClass() const { return RangeEdits.isEmpty() ? QString() : RangeEdits[0].first->Text().trimmed(); }

QString TrepReadRep::ToClass() const {
  if (RangeEdits.isEmpty()) return {};
  // For one class the hidden box is ignored and the range closes on the "From" class, so a value
  // left in that box cannot widen it.
  return rdef_.OneClass ? FromClass() : RangeEdits[0].second->Text().trimmed();
}

QDate TrepReadRep::WorkDate() const {
  return Main().Session.Today();
}

QSpinBox* TrepReadRep::AddSpin(const QString& name, const QString& caption, int low, int high, int value, bool sameRow) {
  QGridLayout* g = CriteriaLayout();
  // The first spin opens a row even when sameRow is asked, as there is none to join. Each spin
  // takes two columns, label then box: three on one row use columns 0-1, 2-3 and 4-5.
  if (!sameRow || spinRow_ < 0) {
    spinRow_ = g->rowCount();
    spinCol_ = 0;
  }
  auto* s = new QSpinBox(gbCriteria);
  s->setObjectName(name);
  s->setRange(low, high);
  s->setValue(value);
  auto* l = new QLabel(caption, gbCriteria);
  // The label's name drops the three-letter prefix: "spnYear" gives "lblYear". AddMonthRun finds
  // its labels by this rule.
  l->setObjectName(QStringLiteral("lbl") + name.mid(3));
  l->setBuddy(s);
  g->addWidget(l, spinRow_, spinCol_);
  g->addWidget(s, spinRow_, spinCol_ + 1);
  spinCol_ += 2;
  return s;
}

void TrepReadRep::AddHalfYear() {
  QGridLayout* g = CriteriaLayout();
  const int row = g->rowCount();
  cboMonth = new QComboBox(gbCriteria);
  cboMonth->setObjectName(QStringLiteral("cboMonth"));
  cboMonth->addItems({QStringLiteral("1-6"), QStringLiteral("7-12")});
  g->addWidget(new QLabel(QStringLiteral("Month"), gbCriteria), row, 0);
  g->addWidget(cboMonth, row, 1);
}

void TrepReadRep::AddMonthRun() {
  const QDate work = WorkDate();
  spnYearFrom = AddSpin(QStringLiteral("spnYearFrom"), QStringLiteral("Year/Mon."), 1997, 2050, work.year());
  spnMonFrom = AddSpin(QStringLiteral("spnMonFrom"), QString(), 1, 12, work.month(), true);
  SpnYearTo = AddSpin(QStringLiteral("SpnYearTo"), QStringLiteral("To"), 1997, 2050, work.year(), true);
  spnMonTo = AddSpin(QStringLiteral("spnMonTo"), QString(), 1, 12, work.month(), true);
  lblFromYM = gbCriteria->findChild<QLabel*>(QStringLiteral("lblYearFrom"));
  lblToYM = gbCriteria->findChild<QLabel*>(QStringLiteral("lblYearTo"));
  if (lblFromYM) lblFromYM->setObjectName(QStringLiteral("lblFromYM"));
  if (lblToYM) lblToYM->setObjectName(QStringLiteral("lblToYM"));
}

bool TrepReadRep::PrepareReport() {
  // Set inside the gathering callback, so it can tell a build that failed (GatherReportData
  // returns false) from one that ran and found nothing.
  bool found = false;
  if (!GatherReportData([&] { found = BuildData(); }, nullptr)) return false;
  if (!found) {
    ShowInfo(QStringLiteral("No record to print !"));
    return false;
  }
  SetReportVariable(QStringLiteral("Rep_Title"), rdef_.Title.isEmpty() ? windowTitle() : rdef_.Title);
  SetOwnVariables();
  return true;
}

void TrepReadRep::btnPrintClick(QAbstractButton* sender) {
  if (!PrepareReport()) return;
  SetPrintDialog(false);
  // Calls TrepRbRep's version by name, past the one of TrepCrit, since the data has already been
  // gathered by PrepareReport.
  TrepRbRep::btnPrintClick(sender);
}
