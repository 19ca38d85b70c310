/*
 * Turns one TMarkAnalysisDef into a criteria window and prints the report it describes. CritDef
 * translates the definition for the TrepCrit frame, and the constructor then adds the subject
 * list, the test, year and optional status controls, and the pipeline over data_'s work table. On
 * print, Criteria takes one snapshot of the controls, which feeds both the build and the report
 * headings. Steps that need the database run only on a connected link.
 */
#include "kdMarkClass.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "framework/kvMainDm.h"
#include "platform/data/DatasetPipeline.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"
#include "platform/widgets/Translatable.h"

namespace {

// The position in Ranges is a contract: the constructor and Criteria read RangeEdits[0] as the
// subject and RangeEdits[1] as the class, so reordering the ranges here means changing the indexes
// there.
TRepCritDef CritDef(const TMarkAnalysisDef& def) {
  TRepCritDef d;
  d.FormName = def.FormName;
  d.Caption = def.Caption;
  TRepCritRange subject;
  subject.Caption = QStringLiteral("Subject");
  subject.Table = QStringLiteral("Subject");
  subject.DefaultWhere = def.SubjectCondition();
  subject.Columns = {{QStringLiteral("Code"), 8, QStringLiteral("Code")},
                     {QStringLiteral("Description"), 35, QStringLiteral("Description")},
                     {QStringLiteral("CDesc"), 10, QStringLiteral("CDesc")}};
  subject.FromName = QStringLiteral("cboFromSubj");
  subject.ToName = QStringLiteral("cboToSubj");
  subject.MaxLength = 6;
  // The subject range is checked before the class range.
  d.Ranges = {subject, TRepCritRange::Class()};
  d.StudentRange = false;
  d.MultiSelection = TRepCritDef::Multi::None;
  d.CheckDate = false;
  d.StatusBox = TRepCritDef::Status::None;
  d.PrintDate = false;
  d.Orders = {def.OrderItem};
  d.KeyPolicy = TRepKeyPolicy::ByOrder;
  return d;
}

QSpinBox* Spin(QWidget* parent, const char* name, int lo, int hi, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QLatin1String(name));
  // The range goes in before the value, since a new QSpinBox accepts 0 to 99 and would clamp a
  // year such as 2024 to 99.
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

}  // namespace

TrepMarkClass::TrepMarkClass(TdmMain& main, const TMarkAnalysisDef& def, QWidget* owner)
    : TrepCrit(main, CritDef(def), owner), subjects_(std::make_unique<SqlQuery>()) {
  DbConnection* db = main.db;
  // source_ must exist before data_, which is constructed on it; the member order in the header
  // also destroys data_ first.
  source_ = std::make_unique<TMarkAnalysisDb>(db);
  data_ = std::make_unique<TMarkAnalysisData>(def, *source_);

  // The member's subjects, the window's own list: the shared subject table is left unfiltered.
  subjects_->Name = QStringLiteral("sqlSubject");
  subjects_->SetConnection(db);
  subjects_->SetSQL(QStringLiteral("SELECT Code, Description, CDesc FROM Subject WHERE ") + def.SubjectCondition() +
                    QStringLiteral(" ORDER BY Code"));
  RangeEdits[0].first->SetLookupTable(subjects_.get());
  RangeEdits[0].second->SetLookupTable(subjects_.get());

  QGridLayout* g = CriteriaLayout();
  // The extra controls go below the rows the frame has already laid out; row moves on with each
  // one, so Status lands under Test Year without a fixed number.
  int row = g->rowCount();
  spnFromTest = Spin(gbCriteria, "spnFromTest", 1, 6, 1);
  spnFromYear = Spin(gbCriteria, "spnFromYear", 1900, 2900, main.Session.Today().year());
  g->addWidget(new QLabel(QStringLiteral("Test #"), gbCriteria), row, 0);
  g->addWidget(spnFromTest, row++, 1);
  g->addWidget(new QLabel(QStringLiteral("Test Year"), gbCriteria), row, 0);
  g->addWidget(spnFromYear, row++, 1);
  // Without the option cboStatus stays null, which Criteria reads as "not all students".
  if (def.StatusOption) {
    cboStatus = new QComboBox(gbCriteria);
    cboStatus->setObjectName(QStringLiteral("cboStatus"));
    cboStatus->addItem(QStringLiteral("Current"), QStringLiteral("C"));
    cboStatus->addItem(QStringLiteral("ALL"), QStringLiteral("A"));
    qv::widgets::SetFixedItems(cboStatus);
    g->addWidget(new QLabel(QStringLiteral("Status"), gbCriteria), row, 0);
    g->addWidget(cboStatus, row++, 1);
  }

  plMaster_ = std::make_unique<qv::report::DatasetPipeline>(QStringLiteral("plMaster"), data_->Master());
  AddPipeline(plMaster_.get());
  AddReportVariable(QStringLiteral("Range_Class"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Range_Subject"), FieldType::String, 100);
  AddReportVariable(QStringLiteral("Range_Test"), FieldType::String, 100);
  if (db && db->Connected())
    qv::widgets::Guarded([&] { subjects_->Open(); });
  CreateCriteria();
  if (db && db->Connected())
    qv::widgets::Guarded([&] {
      // The earliest start date in SysConfig replaces today's year set above: a minimum of 1
      // September 2023 gives 2023 even during 2024. An empty table yields a null date, which is
      // invalid and leaves today's year in place.
      const QDate start = db->Scalar(QStringLiteral("SELECT MIN(StDate1) FROM SysConfig")).toDate();
      if (start.isValid()) spnFromYear->setValue(start.year());
      data_->LoadThresholds();
    });
}

// Defined here because the header only forward-declares SqlQuery and DatasetPipeline, and
// unique_ptr needs the complete types to delete them.
TrepMarkClass::~TrepMarkClass() = default;

TMarkAnalysisCriteria TrepMarkClass::Criteria() const {
  TMarkAnalysisCriteria c;
  c.FromSubj = RangeEdits[0].first->Text().trimmed();
  c.ToSubj = RangeEdits[0].second->Text().trimmed();
  c.FromClass = RangeEdits[1].first->Text().trimmed();
  c.ToClass = RangeEdits[1].second->Text().trimmed();
  c.Year = spnFromYear->value();
  c.Test = spnFromTest->value();
  // Compares the item's design text, not its data "A", so this literal must stay equal to the
  // caption added in the constructor.
  c.AllStudents = cboStatus && qv::widgets::CurrentDesignText(cboStatus) == u"ALL";
  return c;
}

void TrepMarkClass::btnPrintClick(QAbstractButton* sender) {
  if (!CheckCriteria()) return;
  const TMarkAnalysisCriteria c = Criteria();
  bool found = false;
  // found is filled by the lambda and tells an empty result from a gathering that did not go
  // through: the latter leaves silently here, the former gets its own message below.
  if (!GatherReportData([&] { found = data_->Build(c); }, nullptr)) return;
  if (!found) {
    ShowInfo(QStringLiteral("No record to print !"));
    return;
  }
  // Read after Build, as it reports on that run. The message does not end the print; the rows
  // gathered are still printed.
  if (const QString m = data_->StoppedMessage(); !m.isEmpty()) ShowInfo(m);
  SetReportVariable(QStringLiteral("Rep_Title"), windowTitle());
  SetReportVariable(QStringLiteral("Range_Class"), QStringLiteral("Class: From ") + c.FromClass + QStringLiteral(" To ") + c.ToClass);
  // With two codes of 6 characters this text takes 14 + 6 + 4 + 6 = 30 of the variable's 100.
  SetReportVariable(QStringLiteral("Range_Subject"), QStringLiteral("Subject: From ") + c.FromSubj + QStringLiteral(" To ") + c.ToSubj);
  SetReportVariable(QStringLiteral("Range_Test"), QStringLiteral("Year: %1; Test#: %2").arg(c.Year).arg(c.Test));
  SetPrintDialog(false);
  // Goes straight to TrepRbRep's handler and past TrepCrit, as the criteria check and the
  // gathering have already been done above.
  TrepRbRep::btnPrintClick(sender);
}
