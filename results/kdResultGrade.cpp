/*
 * Builds two report windows that analyse results by grade, one over class and subject ranges, the
 * other over a class range alone with a second, detail pipeline. Both take their criteria from
 * GradeDef and append year and period boxes. The constructors tie the pipelines to datasets inside
 * data_, so data_.Build has to run before the base class walks them. btnPrintClick therefore reads
 * the criteria, builds, sets the heading variables from those same criteria and then calls the
 * base print.
 */
#include "kdResultGrade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QSqlQuery>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "results/AnalysisRep.h"
#include "platform/widgets/Translatable.h"

namespace {

TRepCritRange SubjectRange() {
  TRepCritRange r;
  r.Caption = QStringLiteral("Subject");
  r.Table = QStringLiteral("Subject");
  // The lookup takes the main module as a parameter, so the subject dataset is fetched when the
  // lookup is called, not when this definition is made.
  r.Lookup = [](TdmMain& m) -> Dataset* { return m.tblSubject; };
  r.Columns = {{QStringLiteral("Code"), 8, QStringLiteral("Code")},
               {QStringLiteral("Description"), 35, QStringLiteral("Description")},
               {QStringLiteral("CDesc"), 10, QStringLiteral("CDesc")}};
  r.FromName = QStringLiteral("cboFromSubj");
  r.ToName = QStringLiteral("cboToSubj");
  r.MaxLength = 6;
  return r;
}

// The position in Ranges decides the index in RangeEdits. With subjects, the subject pair is
// RangeEdits[0] and the class pair RangeEdits[1]; without them the class pair is RangeEdits[0].
// The two Criteria methods rely on this.
TRepCritDef GradeDef(const QString& form, const QString& caption, bool subjects, const QStringList& orders) {
  TRepCritDef d;
  d.FormName = form;
  d.Caption = caption;
  TRepCritRange cls = TRepCritRange::Class(QStringLiteral("Code >= ? AND Code <= ?"));
  cls.DefaultParams = {QStringLiteral("1A"), QStringLiteral("6Z")};
  d.Ranges = {cls};
  if (subjects) d.Ranges.prepend(SubjectRange());  // the subjects are checked first
  d.StudentRange = false;
  d.MultiSelection = TRepCritDef::Multi::None;
  d.CheckDate = false;
  d.StatusBox = TRepCritDef::Status::None;
  d.PrintDate = false;
  d.Orders = orders;
  d.KeyPolicy = TRepKeyPolicy::ByOrder;
  return d;
}

// "Test Year" and "Period" below the frame's controls.
void AddYearAndPeriod(TrepCrit& rep, TdmMain& main, QSpinBox*& year, QComboBox*& period) {
  QGridLayout* g = rep.CriteriaLayout();
  // The row count is taken before anything is added, so both boxes land under the rows already in
  // the grid.
  int row = g->rowCount();
  year = new QSpinBox(rep.gbCriteria);
  year->setObjectName(QStringLiteral("spnFromYear"));
  // The range has to be set before the value: a new spin box stops at 99 and would cut a
  // four-digit year down to that.
  year->setRange(1900, 2900);
  year->setValue(WorkYear(main));
  period = new QComboBox(rep.gbCriteria);
  period->setObjectName(QStringLiteral("cboPeriod"));
  const QStringList periods = TResultGradeData::Periods();
  for (int i = 0; i < periods.size(); ++i) period->addItem(periods[i], i + 1);
  qv::widgets::SetFixedItems(period);
  g->addWidget(new QLabel(QStringLiteral("Test Year"), rep.gbCriteria), row, 0);
  g->addWidget(year, row++, 1);
  g->addWidget(new QLabel(QStringLiteral("Period"), rep.gbCriteria), row, 0);
  g->addWidget(period, row++, 1);
}

// A missing edit gives an empty code, the same as an edit left blank.
QString RangeCode(const TCritCodeEdit* e) { return e ? e->Text().trimmed() : QString(); }

}  // namespace

// ---- per class and subject

TrepResultGrade::TrepResultGrade(TdmMain& main, QWidget* owner)
    : TrepCrit(main, GradeDef(QStringLiteral("repResultGrade"), QStringLiteral("Result Analyse By Grade"), true,
                              TResultGradeData::Orders()),
               owner),
      data_(main.db) {
  AddYearAndPeriod(*this, main, spnFromYear, cboPeriod);
  QGridLayout* g = CriteriaLayout();
  int row = g->rowCount();
  chkPick = new QCheckBox(QStringLiteral("Multi Selection"), gbCriteria);
  chkPick->setObjectName(QStringLiteral("chkMultiSel"));
  g->addWidget(chkPick, row++, 1);
  clbSubject = new QListWidget(gbCriteria);
  clbSubject->setObjectName(QStringLiteral("clbSubject"));
  // Six columns, filled row by row.
  clbSubject->setFlow(QListView::LeftToRight);
  clbSubject->setWrapping(true);
  clbSubject->setResizeMode(QListView::Adjust);
  clbSubject->setUniformItemSizes(true);
  clbSubject->setGridSize(QSize(90, 22));
  // Six cells of 90 pixels plus both frame edges and 4 spare: with a frame of 1 pixel this is 540
  // + 2 + 4 = 546. A change to the grid width above must be made here too, or the list wraps at
  // another column count.
  clbSubject->setMinimumWidth(6 * 90 + 2 * clbSubject->frameWidth() + 4);
  clbSubject->setMaximumHeight(130);
  // Sorting places each subject by its text as it is inserted, whatever order the query returns.
  clbSubject->setSortingEnabled(true);
  clbSubject->setEnabled(false);
  g->addWidget(clbSubject, row++, 0, 1, 4);
  // The clicked signal comes from the user's click and not from setChecked, so code that ticks the
  // box must call chkMultiSelClick itself to load the list.
  connect(chkPick, &QCheckBox::clicked, this, &TrepResultGrade::chkMultiSelClick);

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Range_Class"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Range_Subject"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Range_Test"), FieldType::String, 100);
  CreateCriteria();
  connect(cboOrderBy, &QComboBox::currentIndexChanged, this, &TrepResultGrade::orderLayout);
  // The connection above answers later changes; this call selects the layout for the order shown
  // at opening.
  orderLayout();
}

// Defined here because the header only forward-declares DatasetPipeline, and the unique_ptr needs
// the complete type to delete it.
TrepResultGrade::~TrepResultGrade() = default;

// An order outside the list, such as -1 for no selection, gives an empty order text and so just
// "By ".
QString TrepResultGrade::LayoutName(int order) { return QStringLiteral("By ") + TResultGradeData::Orders().value(order); }

// Passes the key and layout of the chosen order together with the layout names of all orders.
void TrepResultGrade::orderLayout() {
  QStringList names;
  for (int i = 0; i < TResultGradeData::Orders().size(); ++i) names << LayoutName(i);
  const int order = cboOrderBy->currentIndex();
  KeyTypeLayout(*this, RepKeyFor(TRepKeyPolicy::ByOrder, objectName(), windowTitle(), qv::widgets::CurrentDesignText(cboOrderBy)), LayoutName(order),
                names);
}

void TrepResultGrade::chkMultiSelClick() {
  const bool multi = chkPick->isChecked();
  RangeEdits[0].first->setEnabled(!multi);
  RangeEdits[0].second->setEnabled(!multi);
  clbSubject->setEnabled(multi);
  // The list keeps its items and ticks while disabled; they are dropped when the box is ticked
  // again and the list is rebuilt.
  if (!multi) {
    RangeEdits[0].first->Edit()->setFocus();
    return;
  }
  clbSubject->setFocus();
  clbSubject->clear();
  DbConnection* db = Main().db;
  if (!db || !db->Connected()) return;
  // The standard is the first character of a class code, so the range 1A to 6Z asks for standards
  // 1 to 6. The class range is read at the moment of the click.
  qv::widgets::Guarded([&] {
    // The analysed subjects of the class range's standards, ticked when they count.
    QSqlQuery q = db->Execute(QStringLiteral("SELECT Subject, Calc FROM StdSubj WHERE Standard >= ? AND Standard <= ? AND "
                                             "NoAnlys = 0 ORDER BY Standard, Subject"),
                              {RangeCode(RangeEdits[1].first).left(1), RangeCode(RangeEdits[1].second).left(1)});
    QStringList seen;
    while (q.next()) {
      const QString subject = q.value(0).toString().trimmed();
      // A subject taught in several standards is listed once, and its lowest standard decides the
      // tick because the query is ordered by standard. With Calc 0 in standard 1 and 1 in standard
      // 2 it starts unticked.
      if (seen.contains(subject)) continue;
      seen << subject;
      auto* item = new QListWidgetItem(subject, clbSubject);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(q.value(1).toInt() == 1 ? Qt::Checked : Qt::Unchecked);
    }
  });
}

TResultGradeCriteria TrepResultGrade::Criteria() const {
  TResultGradeCriteria c;
  c.FromSubj = RangeCode(RangeEdits[0].first);
  c.ToSubj = RangeCode(RangeEdits[0].second);
  c.FromClass = RangeCode(RangeEdits[1].first);
  c.ToClass = RangeCode(RangeEdits[1].second);
  c.Year = spnFromYear->value();
  // The period is the index counted from 0, not the item data, which counts from 1.
  c.Period = cboPeriod->currentIndex();
  c.Order = cboOrderBy->currentIndex();
  c.MultiSel = chkPick->isChecked();
  // Ticked subjects are collected even when the range is in use; MultiSel tells which of the two
  // applies.
  for (int i = 0; i < clbSubject->count(); ++i)
    if (clbSubject->item(i)->checkState() == Qt::Checked) c.Subjects << clbSubject->item(i)->text();
  return c;
}

// Two results are kept apart: a gathering that fails or stops ends the print here without a
// further message, while a completed build without rows is reported as nothing to print.
void TrepResultGrade::btnPrintClick(QAbstractButton* sender) {
  const TResultGradeCriteria c = Criteria();
  bool found = false;
  if (!GatherReportData([&] { found = data_.Build(c); }, nullptr)) return;
  if (!found) {
    ShowInfo(QStringLiteral("No record to print !"));
    return;
  }
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Range_Class"), QStringLiteral("Class: From ") + c.FromClass + QStringLiteral(" To ") + c.ToClass);
  QStringList quoted;
  for (const QString& s : c.Subjects) quoted << u'\'' + s + u'\'';
  const QString subjects = c.MultiSel ? QStringLiteral("Subject: ") + quoted.join(u',')
                                      : QStringLiteral("Subject: From ") + c.FromSubj + QStringLiteral(" To ") + c.ToSubj;
  // The variable was declared with 100 characters. Ten picked codes of six letters take 9 + 80 + 9
  // commas = 98, so an eleventh would be cut. Just the heading is shortened; the build had the
  // whole list.
  SetReportVariable(QStringLiteral("Range_Subject"), subjects.left(100));
  SetReportVariable(QStringLiteral("Range_Test"), QStringLiteral("Year: %1 (%2)").arg(c.Year).arg(qv::widgets::CurrentDesignText(cboPeriod)));
  SetPrintDialog(false);
  // Calls TrepRbRep directly, passing over any print handling in TrepCrit: the rows are already in
  // data_, and BuildReportData is empty in this class.
  TrepRbRep::btnPrintClick(sender);
}

// ---- per student

TrepResultGradeD::TrepResultGradeD(TdmMain& main, QWidget* owner)
    : TrepCrit(main, GradeDef(QStringLiteral("repResultGradeD"), QStringLiteral("Result Analyse By Grade (Individual)"), false,
                              {QStringLiteral("Class,Subject"), QStringLiteral("Subject,Class")}),
               owner),
      data_(main.db) {
  AddYearAndPeriod(*this, main, spnFromYear, cboPeriod);
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  plDetail_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plDetail"), data_.Detail());
  AddPipeline(plMaster_.get());
  AddPipeline(plDetail_.get());
  AddReportVariable(QStringLiteral("Range_Class"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Range_Subject"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Range_Test"), FieldType::String, 100);
  CreateCriteria();
  // The order is not offered: the key keeps the first.
  cboOrderBy->setVisible(false);
  // Despite its name, row holds the index of the item in the layout; getItemPosition turns it into
  // the grid row r.
  const int row = CriteriaLayout()->indexOf(cboOrderBy);
  int r = 0, col = 0, rs = 0, cs = 0;
  CriteriaLayout()->getItemPosition(row, &r, &col, &rs, &cs);
  // Hides the caption in the first column of the same row. The cell may be empty or hold something
  // other than a widget, hence both tests.
  if (QLayoutItem* label = CriteriaLayout()->itemAtPosition(r, 0); label && label->widget()) label->widget()->setVisible(false);
}

TrepResultGradeD::~TrepResultGradeD() = default;

// The class pair is RangeEdits[0] here, as this window has no subject range. Order, subjects and
// MultiSel keep the defaults of the structure.
TResultGradeCriteria TrepResultGradeD::Criteria() const {
  TResultGradeCriteria c;
  c.FromClass = RangeCode(RangeEdits[0].first);
  c.ToClass = RangeCode(RangeEdits[0].second);
  c.Year = spnFromYear->value();
  c.Period = cboPeriod->currentIndex();
  return c;
}

void TrepResultGradeD::btnPrintClick(QAbstractButton* sender) {
  const TResultGradeCriteria c = Criteria();
  bool found = false;
  // Build has to fill both the master and the detail dataset before the base print below walks the
  // two pipelines.
  if (!GatherReportData([&] { found = data_.Build(c); }, nullptr)) return;
  if (!found) {
    ShowInfo(QStringLiteral("No record to print !"));
    return;
  }
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Range_Class"), QStringLiteral("Class: From ") + c.FromClass + QStringLiteral(" To ") + c.ToClass);
  SetReportVariable(QStringLiteral("Range_Test"), QStringLiteral("Year: %1 (%2)").arg(c.Year).arg(qv::widgets::CurrentDesignText(cboPeriod)));
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
