/*
 * Builds a result sheet with its summaries: the criteria select the students, and the rows and
 * summary rows go into two work tables that three pipelines read. The derived constructor makes
 * its chooser and calls Finish(), which creates the controls and tables that PrepareData() later
 * uses. PrepareData() checks the criteria, builds the sheet, writes grades back, fills both tables
 * and lastly sorts the rows in applyOrder(), which needs the filled table to mark where classes
 * and standards end.
 */
#include "kdMonResult.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlQuery>

#include "framework/CodeRange.h"
#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Translatable.h"

TrepResultSheet::TrepResultSheet(TdmMain& main, TSheetOptions::Kind kind, QWidget* owner)
    : TrepSheetRep(main, kind, owner) {
  chkSumStd = new QCheckBox(QStringLiteral("Summary by standard"), gbCriteria);
  chkSumStd->setObjectName(QStringLiteral("chkSumStd"));
}

TrepResultSheet::~TrepResultSheet() = default;

void TrepResultSheet::Finish(QWidget* chooser, const QString& caption) {
  QGridLayout* g = CriteriaLayout();
  crit_.MakeRanges(gbCriteria, main_, [this] { return Connection(); });
  cboOrderBy = new QComboBox(gbCriteria);
  cboOrderBy->setObjectName(QStringLiteral("cboOrderBy"));
  cboOrderBy->addItems({QStringLiteral("Seq No."), QStringLiteral("Class Rank"), QStringLiteral("Standard Rank"),
                        QStringLiteral("Standard GPI"), QStringLiteral("Result Grade")});
  qv::widgets::SetFixedItems(cboOrderBy);
  edtOrder = new QLineEdit(gbCriteria);
  edtOrder->setObjectName(QStringLiteral("edtOrder"));
  edtOrder->setPlaceholderText(QStringLiteral("(Class;SeqNo)"));
  int r = 0;
  g->addWidget(new QLabel(caption, gbCriteria), r, 0);
  g->addWidget(chooser, r, 1);
  g->addWidget(new QLabel(QStringLiteral("Type"), gbCriteria), r, 2);
  g->addWidget(crit_.RepType, r++, 3);
  g->addWidget(new QLabel(crit_.Class->Caption(), gbCriteria), r, 0);
  g->addWidget(crit_.Class, r++, 1, 1, 3);
  g->addWidget(new QLabel(crit_.Code->Caption(), gbCriteria), r, 0);
  g->addWidget(crit_.Code, r++, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Status"), gbCriteria), r, 0);
  g->addWidget(crit_.Status, r, 1);
  g->addWidget(new QLabel(QStringLiteral("Test Year"), gbCriteria), r, 2);
  g->addWidget(crit_.Year, r++, 3);
  g->addWidget(new QLabel(QStringLiteral("Order By"), gbCriteria), r, 0);
  g->addWidget(cboOrderBy, r, 1);
  g->addWidget(edtOrder, r++, 2, 1, 2);
  g->addWidget(crit_.Grade, r, 1);
  g->addWidget(chkSumStd, r, 2);
  g->addWidget(crit_.Calc, r, 3);

  tblMaster = new MemDataset(this);
  tblMaster->setObjectName(QStringLiteral("tblMaster"));
  DefineSheetFields(*tblMaster, kind_);
  tblMaster->CreateDataSet();
  tblSummary = new MemDataset(this);
  tblSummary->setObjectName(QStringLiteral("tblSummary"));
  DefineSheetSummaryFields(*tblSummary);
  tblSummary->CreateDataSet();
  using qv::report::DatasetPipeline;
  plMaster_ = std::make_unique<DatasetPipeline>(QStringLiteral("plMaster"), tblMaster);
  plSummary_ = std::make_unique<DatasetPipeline>(QStringLiteral("plSummary"), tblSummary);
  // Reads the same table as plSummary, so a single fill of tblSummary in PrepareData() serves
  // both.
  plSumStd_ = std::make_unique<DatasetPipeline>(QStringLiteral("plSumStd"), tblSummary);
  AddPipeline(plMaster_.get());
  AddPipeline(plSummary_.get());
  AddPipeline(plSumStd_.get());
  AddSheetVariables(cboOrderBy);

  FormCreate();

  LoadCodes();
  // Connected only after the set-up, so changes made while the controls were being filled don't
  // reach the handlers. The direct call below then selects the layout for the type first shown.
  connect(crit_.RepType, &QComboBox::currentIndexChanged, this, &TrepResultSheet::cboRepTypeChange);
  connect(cboOrderBy, &QComboBox::currentIndexChanged, this, &TrepResultSheet::cboOrderByChange);
  cboRepTypeChange();
}

void TrepResultSheet::cboRepTypeChange() { SelectTypeLayout(objectName() + u'-' + qv::widgets::CurrentDesignText(crit_.RepType)); }

// Standard Rank (index 2) and the entries after it tick the summary by standard; Seq No. (0) and
// Class Rank (1) clear it. The user can still change the tick afterwards, as it is read only when
// the sheet is prepared.
void TrepResultSheet::cboOrderByChange() { chkSumStd->setChecked(cboOrderBy->currentIndex() >= 2); }

// Sorts tblMaster by the typed order if there is one, else by the fields of the chosen entry, and
// by the index "ResultGrade" when that entry has no fields. Then it marks the group ends, which
// hold only for this order.
void TrepResultSheet::applyOrder() {
  const QString typed = edtOrder->text().trimmed();
  if (!typed.isEmpty()) {
    tblMaster->SetIndexFieldNames(CheckedSheetOrder(typed, tblMaster->FieldNames()));
  } else if (const QString fields = SheetOrderFields(cboOrderBy->currentIndex()); !fields.isEmpty()) {
    tblMaster->SetIndexFieldNames(fields);
  } else {
    tblMaster->SetIndexName(QStringLiteral("ResultGrade"));
  }
  // The last student of each class and standard in this order, where the summaries print.
  QList<QPair<QString, QString>> keys;
  // The keys are collected in a pass of their own because the marking below compares each row with
  // the one after it. Both passes must meet the rows in the same order, since i pairs the current
  // row with keys[i].
  for (tblMaster->First(); !tblMaster->Eof(); tblMaster->Next())
    keys.append({tblMaster->FieldByName(QStringLiteral("CLASS")).AsString(), tblMaster->FieldByName(QStringLiteral("Std")).AsString()});
  int i = 0;
  for (tblMaster->First(); !tblMaster->Eof(); tblMaster->Next(), ++i) {
    // The last row ends both groups, and testing it first keeps keys[i + 1] inside the list.
    // Classes 1A, 1A, 1B of standard 1 give ClsEnd 0, 1, 1 and StdEnd 0, 0, 1.
    const bool last = i + 1 >= keys.size();
    tblMaster->Edit();
    tblMaster->FieldByName(QStringLiteral("ClsEnd")).SetValue(last || keys[i + 1].first != keys[i].first ? 1 : 0);
    tblMaster->FieldByName(QStringLiteral("StdEnd")).SetValue(last || keys[i + 1].second != keys[i].second ? 1 : 0);
    tblMaster->Post();
  }
  tblMaster->First();
}

bool TrepResultSheet::PrepareData() {
  if (!qv::widgets::Guarded([&] {
        crit_.Validate();
        // Only the check matters here and the result is dropped: a wrong typed order stops the
        // print before anything is built or written.
        if (const QString typed = edtOrder->text().trimmed(); !typed.isEmpty()) CheckedSheetOrder(typed, tblMaster->FieldNames());
      }))
    return false;
  const TStudentSelection sel = crit_.Selection();
  TSheetOptions o;
  o.Sheet = kind_;
  crit_.Apply(o);
  o.WorkDate = main_.Session.WorkDate;
  o.SummaryByStandard = chkSumStd->isChecked();
  Choose(o);
  TSheetBuild build;
  const bool ok = GatherReportData(
      [&] {
        // Drops the order left by an earlier printing before the table is filled again;
        // applyOrder() sets the new one.
        tblMaster->SetIndexFieldNames({});
        build = BuildResultSheet(*Connection(), sel, o, main_.Session.DataPath);
        WriteBackGrades(*Connection(), build.GradeWrites);
        FillWorkTable(*tblMaster, build.Rows);
        FillWorkTable(*tblSummary, build.Summary);
        tblSummary->SetIndexFieldNames(QStringLiteral("Std;CLASS"));
        applyOrder();
      },
      tblMaster);
  return SheetBuilt(ok, build, o.Year);
}

TrepMonResult::TrepMonResult(TdmMain& main, QWidget* owner) : TrepResultSheet(main, TSheetOptions::Monthly, owner) {
  // The name must be set before Finish(), which ends by building the layout key from it:
  // "repMonResult-" and the type.
  setObjectName(QStringLiteral("repMonResult"));
  setWindowTitle(QStringLiteral("Monthly Result Sheet"));
  cboTestNo = MakeTestBox();
  Finish(cboTestNo, QStringLiteral("Test"));
}

void TrepMonResult::Choose(TSheetOptions& o) const { o.Test = cboTestNo->currentIndex() + 1; }
