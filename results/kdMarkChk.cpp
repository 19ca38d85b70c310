/*
 * Prints the mark sheet checking report for a range of classes and subjects in one test of a year.
 * ChkDef describes the standard criteria to the base window, and the constructor adds the year and
 * test boxes and registers the data's master table and the report variables. On print, the
 * controls are read once into a criteria value, which is checked, used to build the data and then
 * quoted in the report's range texts before the base class prints.
 */
#include "kdMarkChk.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Translatable.h"

namespace {

// Describes the criteria box: two ranges and an order, with no student range, status or print
// date.
TRepCritDef ChkDef() {
  TRepCritDef d;
  d.FormName = QStringLiteral("repMarkChk");
  d.Caption = QStringLiteral("Mark Sheet Checking Report");
  TRepCritRange cls = TRepCritRange::Class(QStringLiteral("ClassStd = ?"));
  cls.DefaultParams = {QStringLiteral("1")};
  TRepCritRange subject;
  subject.Caption = QStringLiteral("Subject");
  subject.Table = QStringLiteral("Subject");
  // The table is looked up from the main module handed in when the lookup is called, so the
  // definition holds no dataset pointer of its own.
  subject.Lookup = [](TdmMain& m) -> Dataset* { return m.tblSubject; };
  subject.Columns = {{QStringLiteral("Code"), 8, QStringLiteral("Code")},
                     {QStringLiteral("Description"), 35, QStringLiteral("Description")},
                     {QStringLiteral("CDesc"), 10, QStringLiteral("CDesc")}};
  subject.FromName = QStringLiteral("cboFromSubj");
  subject.ToName = QStringLiteral("cboToSubj");
  subject.MaxLength = 6;
  // Criteria() reads the edits by position, class as 0 and subject as 1, so this order must be
  // kept.
  d.Ranges = {cls, subject};
  d.StudentRange = false;
  d.MultiSelection = TRepCritDef::Multi::None;
  d.CheckDate = false;
  d.StatusBox = TRepCritDef::Status::None;
  d.PrintDate = false;
  d.Orders = TMarkChkData::Orders();
  d.KeyPolicy = TRepKeyPolicy::Base;
  return d;
}

QSpinBox* Spin(QWidget* parent, const char* name, int lo, int hi, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QLatin1String(name));
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

}  // namespace

TrepMarkChk::TrepMarkChk(TdmMain& main, QWidget* owner) : TrepCrit(main, ChkDef(), owner), data_(main.db) {
  QGridLayout* g = CriteriaLayout();
  int row = g->rowCount();
  spnFromYear = Spin(gbCriteria, "spnFromYear", 1900, 2900, main.Session.Today().year());
  spnFromTest = Spin(gbCriteria, "spnFromTest", 1, 6, 1);
  spnToTest = Spin(gbCriteria, "spnToTest", 1, 6, 6);
  // The box stays hidden but still exists, because Criteria() reads its value.
  spnToTest->setVisible(false);  // the test range is one test
  g->addWidget(new QLabel(QStringLiteral("Test Year"), gbCriteria), row, 0);
  g->addWidget(spnFromYear, row++, 1);
  g->addWidget(new QLabel(QStringLiteral("Test #"), gbCriteria), row, 0);
  g->addWidget(spnFromTest, row++, 1);
  // The row was already advanced after the test box, so row - 1 puts this box on the same line.
  // With a first free row of 4, the year is on 4 and both test boxes are on 5.
  g->addWidget(spnToTest, row - 1, 3);

  // The pipeline is tied to the dataset that data_ owns, the one Build is to fill, so it is
  // created once and not for each print.
  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_.Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Range_Class"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Range_Subject"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Range_Test"), FieldType::String, 100);
  CreateCriteria();
  // The school year's start, not the work date.
  if (DbConnection* db = main.db; db && db->Connected())
    qv::widgets::Guarded([&] {
      // MIN over an empty table gives null, which turns into an invalid date; the year of today
      // set above then remains.
      const QDate start = db->Scalar(QStringLiteral("SELECT MIN(StDate1) FROM SysConfig")).toDate();
      if (start.isValid()) spnFromYear->setValue(start.year());
    });
}

TrepMarkChk::~TrepMarkChk() = default;

TMarkChkCriteria TrepMarkChk::Criteria() const {
  TMarkChkCriteria c;
  c.FromClass = RangeEdits[0].first->Text().trimmed();
  c.ToClass = RangeEdits[0].second->Text().trimmed();
  c.FromSubj = RangeEdits[1].first->Text().trimmed();
  c.ToSubj = RangeEdits[1].second->Text().trimmed();
  c.Year = spnFromYear->value();
  c.FromTest = spnFromTest->value();
  c.ToTest = spnToTest->value();
  c.Order = cboOrderBy->currentIndex();
  return c;
}

// The order of the checks matters: the standard is tested first, then the base window's own
// criteria, and the data is read only after both pass. A gathering that fails and one that finds
// nothing both end here, but only the latter shows the no-record message.
void TrepMarkChk::btnPrintClick(QAbstractButton* sender) {
  const TMarkChkCriteria c = Criteria();
  if (const QString e = TMarkChkData::StandardError(c); !e.isEmpty()) {
    ShowWarning(e);
    return;
  }
  if (!CheckCriteria()) return;
  bool found = false;
  // The lambda writes found by reference, which holds because the gathering has finished when the
  // call returns.
  if (!GatherReportData([&] { found = data_.Build(c); }, nullptr)) return;
  if (!found) {
    ShowInfo(QStringLiteral("No record to print !"));
    return;
  }
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Rep_Order"), qv::widgets::CurrentDesignText(cboOrderBy));
  // The texts come from the same criteria value that built the data, so the heading matches the
  // rows, for example "Class: From 1A To 1C".
  SetReportVariable(QStringLiteral("Range_Class"), QStringLiteral("Class: From ") + c.FromClass + QStringLiteral(" To ") + c.ToClass);
  SetReportVariable(QStringLiteral("Range_Subject"), QStringLiteral("Subject: From ") + c.FromSubj + QStringLiteral(" To ") + c.ToSubj);
  SetReportVariable(QStringLiteral("Range_Test"), QStringLiteral("Year: %1; Test#: %2").arg(c.Year).arg(c.FromTest));
  SetPrintDialog(false);
  TrepRbRep::btnPrintClick(sender);
}
