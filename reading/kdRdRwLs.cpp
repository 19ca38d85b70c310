/*
 * Prints the reading rewards of two schemes, by student or by standard, in one window class. The
 * constructor's byStudent flag makes either stu_ or std_, and later methods ask which one exists
 * to choose their data. Criteria collects the boxes, BuildData builds the work table and plMaster_
 * feeds it to the report, cut off after PrintCount rows when it is by student. Some boxes are made
 * in one branch only and may be read only there.
 */
#include "kdRdRwLs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include <QSqlQuery>

#include "platform/db/Connection.h"
#include "framework/kvMainDm.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetPipeline.h"

namespace {
TReadRepDef RdRwReportDef(const QString& formName, const QString& caption, bool byStudent) {
  TReadRepDef d;
  d.FormName = formName;
  d.Caption = caption;
  d.Title = QStringLiteral("Laporan Maklumat Bacaan Murid (Program Nilam - Jauhari)");
  if (byStudent) d.Orders = TRdRwStuData::Orders();
  return d;
}

// The work table read down to a number of rows.
class TCountedPipeline : public qv::report::DatasetPipeline {
 public:
  TCountedPipeline(QString name, Dataset* dataset, std::function<int()> limit)
      : DatasetPipeline(std::move(name), dataset), limit_(std::move(limit)) {}
  void reset() override {
    DatasetPipeline::reset();
    read_ = 0;
  }
  bool next() override {
    // The limit is asked for at each row, so a later change of PrintCount takes effect. With a
    // limit of 10 the eleventh call ends the run even if the table has 14 rows; a limit of 0 gives
    // none.
    if (read_ >= limit_()) return false;
    if (!DatasetPipeline::next()) return false;
    ++read_;
    return true;
  }

 private:
  std::function<int()> limit_;
  int read_ = 0;
};
}  // namespace

TrepRdRwLs::TrepRdRwLs(TdmMain& main, TRewardScheme scheme, bool byStudent, const QString& formName, const QString& caption,
                       QWidget* owner)
    : TrepReadRep(main, RdRwReportDef(formName, caption, byStudent), owner), scheme_(scheme) {
  const QDate work = WorkDate();
  spnSMon = AddSpin(QStringLiteral("spnSMon"), QString(), 1, 12, 1);
  spnSMon->hide();
  spnEMon = AddSpin(QStringLiteral("spnEMon"), QStringLiteral("Until Month"), 1, 12, 12, true);
  spnYear = AddSpin(QStringLiteral("spnYear"), QStringLiteral("Year"), 1997, 2050, work.year(), true);
  QGridLayout* g = CriteriaLayout();
  if (byStudent) {
    stu_ = std::make_unique<TRdRwStuData>(scheme, this);
    spnTop = AddSpin(QStringLiteral("spnTop"), QStringLiteral("Top"), 1, 999, 10);
    chkQualify = new QCheckBox(QStringLiteral("View qualify student only"), gbCriteria);
    chkQualify->setObjectName(QStringLiteral("chkQualify"));
    chkCurrent = new QCheckBox(QStringLiteral("For current year"), gbCriteria);
    chkCurrent->setObjectName(scheme == TRewardScheme::Jauhari ? QStringLiteral("chkCurrent") : QStringLiteral("chkCurrentYear"));
    // Read once for both boxes: after the first is added the row count grows, and the second would
    // land a row lower.
    const int row = g->rowCount();
    g->addWidget(chkQualify, row, 0, 1, 2);
    g->addWidget(chkCurrent, row, 2, 1, 2);
    if (scheme == TRewardScheme::Nilam2020) {
      AddMonthRun();
      // The run's start: the second semester once it began, else the school year's start.
      qv::widgets::Guarded([&] {
        QDate start1, start2;
        // Without a connection or a SysConfig row both dates stay invalid, the tests below fail
        // and the year stays at 2004.
        if (main.db && main.db->Connected()) {
          QSqlQuery q = main.db->Execute(QStringLiteral("SELECT StDate1, StDate2 FROM SysConfig"));
          if (q.next()) {
            start1 = q.value(0).toDate();
            start2 = q.value(1).toDate();
          }
        }
        const QDate today = Main().Session.Today();
        spnYearFrom->setValue(2004);
        // With the second start in June and today in July, the run begins in June of that start's
        // year. With today in March, the first start's month is taken, and its year too once that
        // start has been reached.
        if (start2.isValid() && today >= start2) {
          spnYearFrom->setValue(start2.year());
          spnMonFrom->setValue(start2.month());
        } else if (start1.isValid()) {
          spnMonFrom->setValue(start1.month());
          if (today >= start1) spnYearFrom->setValue(start1.year());
        }
      });
      connect(chkCurrent, &QCheckBox::toggled, this, [this] { chkCurrentYearClick(); });
      // A new check box is unticked and sends no signal for that, so this call hides the month run
      // at the start.
      chkCurrentYearClick();
    }
    plMaster_ = std::make_unique<TCountedPipeline>(QStringLiteral("plMaster"), stu_->Master(), [this] { return stu_->PrintCount; });
  } else {
    std_ = std::make_unique<TRdRwStdData>(scheme, this);
    plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), std_->Master());
    // These three exist by standard only, which is why SetOwnVariables sets them under the same
    // condition.
    AddReportVariable(QStringLiteral("EndDate"), FieldType::Date);
    AddReportVariable(QStringLiteral("TotalStu"), FieldType::Integer);
    AddReportVariable(QStringLiteral("TotalNlm"), FieldType::Integer);
  }
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Year"), FieldType::String, 7);
  CreateCriteria();
}

TrepRdRwLs::~TrepRdRwLs() = default;

void TrepRdRwLs::chkCurrentYearClick() {
  if (!spnYearFrom) return;
  const bool on = chkCurrent->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{spnYearFrom, spnMonFrom, SpnYearTo, spnMonTo, lblFromYM, lblToYM})
    if (w) w->setVisible(on);
}

TRdRwCriteria TrepRdRwLs::Criteria() const {
  TRdRwCriteria c;
  c.FromClass = FromClass();
  c.ToClass = ToClass();
  c.Year = spnYear->value();
  c.EndMonth = spnEMon->value();
  if (stu_) {
    c.Order = cboOrderBy ? std::max(0, cboOrderBy->currentIndex()) : 0;
    c.Top = spnTop->value();
    c.QualifyOnly = chkQualify->isChecked();
    c.CurrentYear = chkCurrent->isChecked();
    // Only the 2020 scheme has the month run; under the other the four fields keep their defaults.
    // The values are read even while the boxes are hidden, with CurrentYear telling whether
    // chkCurrent is ticked.
    if (spnYearFrom) {
      c.FromYear = spnYearFrom->value();
      c.FromMonth = spnMonFrom->value();
      c.ToYear = SpnYearTo->value();
      c.ToMonth = spnMonTo->value();
    }
  }
  return c;
}

bool TrepRdRwLs::BuildData() {
  const TRdRwCriteria c = Criteria();
  // The constructor made exactly one of the two, so std_ is set whenever stu_ is null.
  return stu_ ? stu_->Build(*Main().db, c) : std_->Build(*Main().db, c);
}

// Counts by running the pipeline itself, so the PrintCount cut is included: 14 rows and a limit of
// 10 give 10. It moves the shared table, hence the second reset, and would upset a print under
// way.
int TrepRdRwLs::PrintedRows() {
  int n = 0;
  plMaster_->reset();
  while (plMaster_->next()) ++n;
  plMaster_->reset();
  return n;
}

void TrepRdRwLs::SetOwnVariables() {
  const TRdRwCriteria c = Criteria();
  SetReportVariable(QStringLiteral("Year"), RewardYearText(c));
  if (std_) {
    SetReportVariable(QStringLiteral("EndDate"), std_->EndDate);
    SetReportVariable(QStringLiteral("TotalStu"), std_->TotalStu);
    SetReportVariable(QStringLiteral("TotalNlm"), std_->TotalNlm);
  }
}

TrepRdRwStdLs::TrepRdRwStdLs(TdmMain& main, QWidget* owner)
    : TrepRdRwLs(main, TRewardScheme::Jauhari, false, QStringLiteral("repRdRwStdLs"),
                 QStringLiteral("Reading Reward By Standard (Jauhari)"), owner) {}

TrepRdRwStuLs::TrepRdRwStuLs(TdmMain& main, QWidget* owner)
    : TrepRdRwLs(main, TRewardScheme::Jauhari, true, QStringLiteral("repRdRwStuLs"),
                 QStringLiteral("Reading Reward By Student (Jauhari)"), owner) {}

TrepPNRdRwStdLs::TrepPNRdRwStdLs(TdmMain& main, QWidget* owner)
    : TrepRdRwLs(main, TRewardScheme::Nilam2020, false, QStringLiteral("repPNRdRwStdLs"),
                 QStringLiteral("Reading Reward By Standard (2020 Format)"), owner) {}

// The one combination with a month run, being by student under the 2020 scheme.
TrepPNRdRwStuLs::TrepPNRdRwStuLs(TdmMain& main, QWidget* owner)
    : TrepRdRwLs(main, TRewardScheme::Nilam2020, true, QStringLiteral("repPNRdRwStuLs"),
                 QStringLiteral("Reading Reward By Student (2020 Format)"), owner) {}
